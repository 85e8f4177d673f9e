#pragma once
#include <QString>

// Which subtitle file beside a video belongs to it. Files copied from
// Windows differ from the video's name in letter case (Movie.SMI beside
// Movie.avi), and downloaded ones carry a language (Movie.ko.srt).
namespace video {

// How well a file name fits as the subtitle of a video with this name (its
// extension removed): lower is better, -1 when it is no subtitle of it.
// Without a language part first, then Korean, then English, then others;
// within each, .smi, .srt, .ass, .ssa, .vtt. Letter case is ignored.
int SubtitleRank(const QString& videoStem, const QString& fileName);

// The best subtitle file in the video's folder (full path), empty when none.
// A name that differs from the video's only in case comes after the exact one.
QString SubtitleBeside(const QString& videoPath);

// Whether the subtitle is SAMI by its name (.smi, any case).
bool IsSamiName(const QString& path);

} // namespace video
