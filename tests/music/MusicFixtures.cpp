/*
 * Builds the test songs with the ffmpeg tool and reads captured PCM back into pitches. WriteSong
 * assembles one ffmpeg command: a lavfi sine source, an optional cover as a second input, tags as
 * metadata options, then the codec's encoder and container. The output goes to a side file that is
 * read back, given a hand-built ID3v2 tag in front when it is an MP3, and written to the requested
 * path. PictureBlock serves the Ogg cover and ImageBytes makes cover bytes. TonesIn cuts captured
 * sound into loud stretches of 10 ms windows and names each one by its median zero-crossing rate.
 */
#include "MusicFixtures.h"

#include "FfmpegTool.h"
#include "Id3v2Writer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace musictest {

// False for WAV, WMA and WavPack; WriteSong attaches or embeds a cover only for the other codecs.
bool CarriesCover(Codec codec)
{
    return codec != Codec::Wave && codec != Codec::Wma && codec != Codec::WavPack;
}

namespace {

// A FLAC PICTURE block (a front cover), which Ogg files carry base64-coded
// in their METADATA_BLOCK_PICTURE comment.
QByteArray PictureBlock(const QByteArray& mime, const QByteArray& picture)
{
    // The picture is decoded only to learn the width and height the block records; a picture Qt
    // cannot decode gives a null image, so both come out as 0.
    const QImage image = QImage::fromData(picture);
    QByteArray b;
    // Appends a 32-bit value big-endian, high byte first: 300 becomes 00 00 01 2C.
    const auto be32 = [&](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xff));
    };
    // Fields in FLAC picture order: picture type 3, MIME length and text, description length,
    // width, height, colour depth 24, indexed colour count 0, then data length and data.
    be32(3);
    be32(quint32(mime.size()));
    b.append(mime);
    be32(0); // no description
    be32(quint32(image.width()));
    be32(quint32(image.height()));
    be32(24);
    be32(0);
    be32(quint32(picture.size()));
    b.append(picture);
    return b;
}

// Vorbis and Opus are both written as Ogg and take their cover as a comment rather than as a video
// stream.
bool InOgg(Codec codec) { return codec == Codec::Vorbis || codec == Codec::Opus; }

} // namespace

bool WriteSong(const QString& path, const Song& song)
{
    // Silence until t passes 0.1 s, then a half-amplitude sine. The commas are escaped for
    // ffmpeg's filter syntax, and giving the expression twice, split by |, makes two channels.
    const QString expr = QString("if(gt(t\\,0.1)\\,0.5*sin(2*PI*%1*t)\\,0)").arg(song.hertz);
    QStringList args { "-f", "lavfi", "-i",
                       QString("aevalsrc=exprs=%1|%1:s=44100:d=%2").arg(expr).arg(song.seconds) };
    // ffmpeg writes to a side file so that an MP3's tag can be put in front before anything
    // appears under the song's own name.
    const QString encoded = path + ".part";
    const QString coverFile = path + ".cover";
    // A cover goes in as a second input only for FLAC, AAC and ALAC. MP3 gets its cover in the ID3
    // tag, Ogg as a comment, and WAV, WMA and WavPack get none.
    const bool attachCover = song.codec != Codec::Mp3 && !InOgg(song.codec) && CarriesCover(song.codec)
        && !song.cover.isEmpty();
    if (attachCover) {
        QFile cover(coverFile);
        if (!cover.open(QIODevice::WriteOnly) || cover.write(song.cover) != song.cover.size())
            return false;
        args << "-i" << coverFile << "-map" << "0:a" << "-map" << "1:v" << "-c:v" << "copy"
             << "-disposition:v" << "attached_pic";
    }
    // MP3 tags are built by hand below and WAV gets none. Album is passed only here, so MP3 songs
    // carry no album.
    if (song.codec != Codec::Mp3 && song.codec != Codec::Wave) {
        if (!song.title.isEmpty())
            args << "-metadata" << "title=" + song.title;
        if (!song.artist.isEmpty())
            args << "-metadata" << "artist=" + song.artist;
        if (!song.album.isEmpty())
            args << "-metadata" << "album=" + song.album;
    }
    if (InOgg(song.codec) && !song.cover.isEmpty())
        args << "-metadata"
             << "METADATA_BLOCK_PICTURE=" + QString::fromLatin1(PictureBlock(song.coverMime, song.cover).toBase64());
    switch (song.codec) {
    // -id3v2_version 0 keeps ffmpeg from writing a tag of its own, so the one prepended below is
    // the only one.
    case Codec::Mp3: args << "-c:a" << "libmp3lame" << "-b:a" << "128k" << "-id3v2_version" << "0" << "-f" << "mp3"; break;
    case Codec::Wave: args << "-c:a" << "pcm_s16le" << "-f" << "wav"; break;
    case Codec::Wma: args << "-c:a" << "wmav2" << "-b:a" << "128k" << "-f" << "asf"; break;
    case Codec::Flac: args << "-c:a" << "flac" << "-f" << "flac"; break;
    case Codec::Vorbis: args << "-c:a" << "libvorbis" << "-f" << "ogg"; break;
    case Codec::Opus: args << "-c:a" << "libopus" << "-f" << "ogg"; break;
    case Codec::Aac: args << "-c:a" << "aac" << "-b:a" << "128k" << "-f" << "ipod"; break;
    case Codec::Alac: args << "-c:a" << "alac" << "-f" << "ipod"; break;
    case Codec::WavPack: args << "-c:a" << "wavpack" << "-f" << "wv"; break;
    }
    args << encoded;
    const bool made = RunFfmpegTool(args);
    // The cover file is removed whether or not ffmpeg succeeded.
    if (attachCover)
        QFile::remove(coverFile);
    if (!made)
        return false;
    QFile in(encoded);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    in.close();
    in.remove();
    // An MP3 with no title, artist or cover stays untagged.
    if (song.codec == Codec::Mp3 && (!song.title.isEmpty() || !song.artist.isEmpty() || !song.cover.isEmpty())) {
        testsupport::Id3v2Writer tag(3);
        if (!song.title.isEmpty())
            tag.Text("TIT2", song.title, 1);
        if (!song.artist.isEmpty())
            tag.Text("TPE1", song.artist, 1);
        if (!song.cover.isEmpty())
            tag.Frame("APIC", testsupport::ApicData(song.coverMime, 3, QString(), 0, song.cover));
        bytes.prepend(tag.Build());
    }
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

QByteArray ImageBytes(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

std::vector<int> TonesIn(const QByteArray& pcm, int channels, int rate, const std::vector<int>& pitches)
{
    // Only the first channel is read: frame f's channel-0 sample sits at index f * channels. The
    // byte count is divided into whole frames of 2 bytes per channel, so a trailing partial frame
    // is ignored.
    const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.constData());
    const std::size_t frames = std::size_t(pcm.size()) / (2 * std::size_t(channels));
    // At 44100 Hz a window is 441 frames; a final window shorter than that is never examined.
    const std::size_t window = std::size_t(rate) / 100; // 10 ms
    std::vector<int> tones;
    std::vector<double> estimates; // one per loud window of the current stretch
    const auto close = [&] {
        // Shorter stretches are the ends of songs cut by a key, too short
        // to name, or clicks.
        if (estimates.size() >= 8) {
            // The median of the window estimates names the stretch. nth_element reorders the
            // vector, which is cleared right after anyway.
            std::nth_element(estimates.begin(), estimates.begin() + estimates.size() / 2, estimates.end());
            const double hertz = estimates[estimates.size() / 2];
            // The nearest pitch wins, and on a tie the earlier entry of pitches stays. Example: a
            // median of 950 among 500, 1000, 1500, 2000 gives 1000.
            int best = pitches.front();
            for (int p : pitches)
                if (std::abs(p - hertz) < std::abs(best - hertz))
                    best = p;
            tones.push_back(best);
        }
        estimates.clear();
    };
    for (std::size_t start = 0; start + window <= frames; start += window) {
        double energy = 0;
        long crossings = 0;
        for (std::size_t f = start; f < start + window; ++f) {
            const int s = samples[f * channels];
            energy += double(s) * s;
            // Crossings are counted only between samples of the same window, so a crossing at a
            // window boundary is lost.
            if (f > start && ((samples[(f - 1) * channels] < 0) != (s < 0)))
                ++crossings;
        }
        // An RMS above 2000 counts as sound. A half-scale sine has an RMS near 11600, while each
        // song's leading 0.1 s of silence is far below the limit and ends the previous stretch.
        if (std::sqrt(energy / double(window)) > 2000)
            estimates.push_back(double(crossings) / 2.0 * 100.0);
        else
            close();
    }
    // A stretch still sounding at the end of the data is closed too, so a song cut off mid-play
    // still counts if it reached 8 windows.
    close();
    return tones;
}

} // namespace musictest
