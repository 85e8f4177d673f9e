#pragma once
// Songs for the music tests: short tones, one pitch per song, so that the
// capture device's bytes tell which song played; and the reading of those
// bytes back into a sequence of pitches.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace musictest {

enum class Codec { Mp3, Wave, Wma, Flac, Vorbis, Opus, Aac, Alac, WavPack };

// A song of `seconds`: 0.1 s of silence, then a sine of `hertz`, 44.1 kHz
// stereo. MP3 songs get an ID3v2.3 tag with the given title, artist and
// cover (each left out when empty); the other compressed songs get the tags
// in their own format from ffmpeg, FLAC and M4A the cover as their attached
// picture, Ogg Vorbis and Opus as a METADATA_BLOCK_PICTURE comment. Returns
// false when ffmpeg failed.
struct Song {
    // A constructor rather than an aggregate, so a song can leave out its
    // trailing tag fields.
    Song(Codec codec_ = Codec::Wave, int hertz_ = 500, double seconds_ = 0.4, QString title_ = {},
         QString artist_ = {}, QByteArray coverMime_ = {}, QByteArray cover_ = {}, QString album_ = {})
        : codec(codec_), hertz(hertz_), seconds(seconds_), title(std::move(title_)),
          artist(std::move(artist_)), coverMime(std::move(coverMime_)), cover(std::move(cover_)),
          album(std::move(album_)) {}
    Codec codec;
    int hertz;
    double seconds;
    QString title;
    QString artist;
    QByteArray coverMime;
    QByteArray cover;
    QString album;
};
// Whether ffmpeg can give this codec's songs a cover.
bool CarriesCover(Codec codec);
bool WriteSong(const QString& path, const Song& song);

// An image's bytes in a format ("JPEG", "PNG").
QByteArray ImageBytes(const QImage& image, const char* format);

// The tones found in 16-bit interleaved PCM: one entry per stretch of sound
// at least 80 ms long, its pitch rounded to the nearest of `pitches`.
std::vector<int> TonesIn(const QByteArray& pcm, int channels, int rate, const std::vector<int>& pitches);

} // namespace musictest
