#pragma once
#include <QString>

#include <string_view>
#include <vector>

// Which files count as which media, for folder scanning and the direct pick.
namespace shell {

// MediaKind: 0 all files, 1 video, 2 audio, 3 photo; other values take nothing.
// A file is taken when its extension, upper case and with its dot, contains
// one of the kind's words: ".MP3" and ".MP3X" both contain "MP3". The name
// is given as the file system holds it (UTF-8).
bool TakenForMediaKind(std::string_view fileName, int kind);

enum class PickedKind { Video, Music, Photo, Unsupported };

// The direct pick by the chosen file's extension (with its dot, as written),
// letter case ignored, the first matching rule winning.
PickedKind ClassifyPickedFile(const QString& ext);

// The files of one folder (no sub-folders) that a kind takes, in
// alphabetical order with case ignored. readable tells whether the folder
// could be read to its end.
std::vector<QString> MediaFilesIn(const QString& folder, int kind, bool* readable = nullptr);

// Whether a file is a JPEG picture by its name (.jpg or .jpeg, any case).
bool IsJpegName(const QString& fileName);

} // namespace shell
