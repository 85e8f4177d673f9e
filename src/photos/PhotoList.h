#pragma once
#include <QString>

#include <vector>

namespace photos {

struct TPhotoEntry {
    QString FullPath;
    QString Folder;   // with its trailing separator; empty for a single file
    QString FileName;
};

// A picture file by its name: the upper-case extension contains BMP, JPG,
// GIF or PNG (so "x.jpeg" is not one).
bool IsPhotoFileName(const QString& name);

// The pictures of a folder in the order the file system lists them, hidden
// files included, sub-folders, FIFOs and devices not; empty when the folder
// does not exist.
std::vector<TPhotoEntry> ListFolderPhotos(const QString& folder);
TPhotoEntry SinglePhoto(const QString& path);

// Stepping through the list in order, wrapping at both ends.
inline int NextInOrder(int index, int last) { return index + 1 > last ? 0 : index + 1; }
inline int PreviousInOrder(int index, int last) { return index - 1 < 0 ? last : index - 1; }
// The shuffled step for a draw r in 0..last-1: photos 1..count-1, so photo 0
// shows only at the start and a single photo stays photo 0.
inline int ShuffledIndex(int r, int count) { return r + 1 > count - 1 ? 0 : r + 1; }

} // namespace photos
