#pragma once
#include <QByteArray>

#include <cstdint>

// MPEG Layer-3 data found in a wave file is turned into 16-bit PCM in one
// pass, before playing, with FFmpeg's MP3 decoder.
namespace audio::ffmpeg {

// Decodes the whole data chunk and returns a PCM wave image (a RIFF/WAVE
// header, a 16-byte "fmt " chunk and a "data" chunk); empty when nothing
// could be decoded.
QByteArray ConvertMpegToWaveImage(const QByteArray& mpegData);

// The 44-byte header of a 16-byte-format PCM wave image.
QByteArray PcmWaveHeader(int channels, int rate, int bits, std::uint32_t dataBytes);

} // namespace audio::ffmpeg
