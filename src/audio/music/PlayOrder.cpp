/*
 * Picks the next play-list row and chooses a track's input and strip text, holding no state.
 * Randomness comes from base::Random, and the reseed callback controls when the generator is
 * reseeded.
 */
#include "audio/music/PlayOrder.h"

#include "base/MediaExtensions.h"
#include "base/Random.h"

namespace music {

int ShuffleDraw(int lastTrack, const std::function<void()>& reseed)
{
    const int rows = lastTrack + 1;
    reseed();
    int r = base::Random(rows) + 1;
    // A draw past lastTrack gets one redraw; a second miss falls to row 0.
    if (r > lastTrack) {
        reseed();
        r = base::Random(rows) + 1;
        if (r > lastTrack)
            r = 0;
    }
    reseed();
    return r;
}

int ShuffleDraw(int lastTrack) { return ShuffleDraw(lastTrack, base::Reseed); }

int StepTrack(int current, int lastTrack, int repeatMode, int step)
{
    switch (static_cast<Repeat>(repeatMode)) {
    case Repeat::AllInOrder: return SkipTrack(current, lastTrack, step);
    case Repeat::Shuffle: return ShuffleDraw(lastTrack);
    default: return current;
    }
}

int SkipTrack(int failed, int lastTrack, int step)
{
    // With lastTrack 9, failed 9 and step +1 give 0, and failed 0 and step -1 give 9.
    const int next = failed + step;
    if (next > lastTrack)
        return 0;
    if (next < 0)
        return lastTrack;
    return next;
}

TrackInput InputFor(const QString& extension)
{
    if (extension == QLatin1String("mp3"))
        return TrackInput::Mp3;
    if (extension == QLatin1String("wav"))
        return TrackInput::Wave;
    if (extension == QLatin1String("wma"))
        return TrackInput::WindowsMedia;
    for (const char* newer : base::NewerMusicExtensions)
        if (extension == QLatin1String(newer))
            return TrackInput::Ffmpeg;
    return TrackInput::None;
}

QString NowPlayingText(const QString& title, const QString& artist, const QString& fileName)
{
    const QString t = title.trimmed();
    if (t.isEmpty())
        return fileName;
    // Title " Song " with an empty artist gives "Song | ".
    return t + QStringLiteral(" | ") + artist.trimmed();
}

int BackgroundDraw(int count, const std::function<void()>& reseed)
{
    if (count <= 0)
        return -1;
    int r = base::Random(count - 1) + 1;
    reseed();
    // A draw above count - 1 is folded to row 0. Unlike ShuffleDraw, the generator is reseeded
    // only after the draw.
    if (r > count - 1)
        r = 0;
    return r;
}

} // namespace music
