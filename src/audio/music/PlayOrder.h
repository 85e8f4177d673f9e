#pragma once
#include <QString>
#include <functional>

// The play list's rules: which row comes next in each repeat mode, which
// input decodes a row, and what the strip says about the song.
namespace music {

// 1 this song, 2 all in order, 3 all shuffled.
enum class Repeat { One = 1, AllInOrder = 2, Shuffle = 3 };

// Two draws over the rows 0..lastTrack, row 0 only when both hit the top
// row: rows 1..L come with (n + 1) / n^2 each, row 0 with 1 / n^2. The
// generator is reseeded before, between and after the draws; tests pass a
// reseed that does nothing, to get a fixed sequence.
int ShuffleDraw(int lastTrack, const std::function<void()>& reseed);
int ShuffleDraw(int lastTrack);

// The row after (step +1) or before (step -1) current by the repeat mode:
// mode 2 steps and wraps, mode 3 draws, mode 1 and unknown modes stay.
int StepTrack(int current, int lastTrack, int repeatMode, int step);

// The row to try after one that cannot be played: its neighbour in the
// direction of travel, wrapping, whatever the mode (replaying or redrawing
// would only meet it again).
int SkipTrack(int failed, int lastTrack, int step);

// Ffmpeg: the songs of today's players (FLAC, Ogg, Opus, M4A, WavPack, APE),
// decoded like WMA but tagged in their own ways, FFmpeg reading the tags.
enum class TrackInput { None, Mp3, Wave, WindowsMedia, Ffmpeg };
// By the lower-case extension without its dot, compared exactly.
TrackInput InputFor(const QString& extension);

// title " | " artist, trimmed, also when the artist is empty; the file name
// when there is no title.
QString NowPlayingText(const QString& title, const QString& artist, const QString& fileName);

// The background row for the next song: with one image that image, with
// more one of rows 1..count-1 (the draw skips row 0), uniformly.
int BackgroundDraw(int count, const std::function<void()>& reseed);

} // namespace music
