#pragma once
#include <QString>

// The user's own media folders, as the desktop names them (the XDG user
// directories: "Videos", "Music", "Pictures" or their translations).
enum class UserFolderKind { Videos, Music, Pictures };

// That folder when it exists, else the home folder.
QString UserMediaFolder(UserFolderKind kind);

// Where a folder browser starts: `current` (a folder the settings name)
// when it exists, else `fallback`.
QString StartFolderFor(const QString& current, const QString& fallback);
