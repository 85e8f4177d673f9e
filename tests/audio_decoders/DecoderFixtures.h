#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace audio { class TAuInput; }

// Fixture makers and readers for the decoder tests: files encoded by the
// ffmpeg tool, hand-built wave images, and FFmpeg's own decoders as oracle.
namespace fixtures {

// A folder for this test run's files, removed at exit.
QString TempPath(const QString& name);
// Runs the ffmpeg tool quietly; true on success.
bool RunFfmpeg(const QStringList& args);
// Encodes `seconds` of a test signal (lavfi expression per channel) into path.
// Returns the path, or empty when ffmpeg failed.
QString Encode(const QString& name, int channels, int rate, double seconds, const QStringList& encoderArgs);

// FFmpeg's decode of a file as interleaved 16-bit samples (float decoders'
// output rounded to nearest, as libswresample does).
QByteArray OracleDecodeS16(const QString& path);

// Everything an input hands out in one read cycle, through GetData.
// Largest difference between two 16-bit sample runs of the same length.
int MaxSampleDifference(const QByteArray& a, const QByteArray& b);

QByteArray ReadAll(audio::TAuInput& input, std::uint32_t blockBytes = 4096);

// Hand-built RIFF/WAVE images.
struct Chunk {
    QByteArray Id;
    QByteArray Data;
    bool Pad = true;              // write the pad byte of an odd-sized chunk
    std::int64_t SizeOverride = -1; // a declared size other than Data's
};
QByteArray RiffWave(const std::vector<Chunk>& chunks, const QByteArray& riff = "RIFF", const QByteArray& wave = "WAVE");
QByteArray FormatChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t blockAlign,
                       std::uint16_t bits, const QByteArray& extra = {});
QByteArray Le16(std::uint16_t v);
QByteArray Le32(std::uint32_t v);
QByteArray FloatBytes(const std::vector<float>& v);
QByteArray DoubleBytes(const std::vector<double>& v);

} // namespace fixtures
