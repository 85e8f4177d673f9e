/*
 * Writes a 44-byte RIFF/WAVE header for uncompressed PCM, then zero-valued samples, so the file
 * plays as silence; returns false on any open or write failure.
 */
#include "SilentWave.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <cstring>

bool WriteSilentWave(const QString& path, int seconds)
{
    // Each second is 44100 frames of 4 bytes (two 16-bit channels): 5 seconds give 882,000 data
    // bytes.
    const quint32 rate = 44100, bytes = rate * 4 * quint32(seconds);
    QByteArray h(44, '\0');
    std::memcpy(h.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
    qToLittleEndian<quint32>(36 + bytes, h.data() + 4);
    qToLittleEndian<quint32>(16, h.data() + 16);
    qToLittleEndian<quint16>(1, h.data() + 20);
    qToLittleEndian<quint16>(2, h.data() + 22);
    qToLittleEndian<quint32>(rate, h.data() + 24);
    qToLittleEndian<quint32>(rate * 4, h.data() + 28);
    qToLittleEndian<quint16>(4, h.data() + 32);
    qToLittleEndian<quint16>(16, h.data() + 34);
    std::memcpy(h.data() + 36, "data", 4);
    qToLittleEndian<quint32>(bytes, h.data() + 40);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(h) == h.size() && f.write(QByteArray(int(bytes), '\0')) == bytes;
}
