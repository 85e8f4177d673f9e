#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

// What the mount table and the desktop's GVFS folder tell about a volume,
// read as text alone: nothing here asks a file system anything.

// One line of /proc/self/mounts, its octal escapes (\040 for a space)
// undone; nothing for a line that is not one.
struct MountEntry {
    QByteArray source;
    QByteArray mountPoint;
    QByteArray type;
};
std::optional<MountEntry> ParseMountLine(const QByteArray& line);

// File systems whose answers come over the network.
bool IsNetworkFileSystem(const QByteArray& type);

// "music (nas)" for an SMB/CIFS source "//nas/music" or an NFS source
// "nas:/export/music"; empty for anything else.
QString NetworkShareName(const MountEntry& entry);

// The same for a GVFS mount's folder name, "smb-share:server=nas,share=music";
// empty for a folder that is no network mount.
QString GvfsShareName(const QByteArray& folderName);

// Whether path lies on a network volume, judged from the mount table's text
// and the user's runtime folder alone (GVFS mounts live under its gvfs).
bool OnNetworkVolume(const QString& path, const QByteArray& table, const QString& runtimeFolder);
