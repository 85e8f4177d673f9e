#pragma once
#include <QString>
#include <QStringList>

// The mounted volumes stand in for drive letters: "/" first, then the other
// volumes a user keeps media on (no kernel or memory file systems).
QStringList MountedVolumes();

// The mount point of the volume that holds path ("/" for most paths).
QString DriveRoot(const QString& path);

// Whether the volume of path can be entered. On success the process's
// current folder is that volume's root, as callers of the folder browser
// expect.
bool DriveReady(const QString& path);
