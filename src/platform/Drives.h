#pragma once
#include "platform/MountTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The mounted volumes stand in for drive letters: "/" first, then the other
// volumes a user keeps media on (no kernel or memory file systems), then the
// network shares the system has mounted (SMB/CIFS, NFS) and those the
// desktop has mounted for the user (GVFS, under $XDG_RUNTIME_DIR/gvfs).
// A network share is listed from the mount table alone, never asked
// anything: one whose server is gone would hang the caller.
QStringList MountedVolumes();
// The same from a mount table's text and the user's runtime folder.
QStringList VolumesFromMountTable(const QByteArray& table, const QString& runtimeFolder);

// The text a drive row shows for a volume of the last MountedVolumes():
// a network share by its share and server, "music (nas)" (the share first,
// as a Korean listing of shared folders shows them), else the path.
QString VolumeShownName(const QString& volume);

// The mount point of the volume that holds path ("/" for most paths).
QString DriveRoot(const QString& path);

// Whether the volume of path can be entered. On success the process's
// current folder is that volume's root, as callers of the folder browser
// expect. A network volume is asked on a thread of its own: one whose
// server does not answer within NetworkVolumeTimeoutMs is not ready.
bool DriveReady(const QString& path);
inline constexpr int NetworkVolumeTimeoutMs = 2000;

// Whether path lies on a network volume now, from this process's mount
// table and $XDG_RUNTIME_DIR alone.
bool OnNetworkVolume(const QString& path);

// The GVFS network mounts under runtimeFolder/gvfs, as full paths. The
// folder is read on a thread of its own: when its daemon does not answer
// within timeoutMs, the mounts are left out rather than waited for.
QStringList GvfsShares(const QString& runtimeFolder, int timeoutMs = 300);
