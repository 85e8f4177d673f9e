#pragma once
#include <QByteArray>
#include <QString>

// Files the program hands to others on this machine (the cover for the
// desktop's media controls) live in its private runtime folder, the one
// the single-instance lock uses: no other user can plant a link there.
// Even so each is made as a new file that no link can stand in for, and
// put in place by a rename, so a reader never sees half of one.

// A name nobody can guess: prefix, random letters, suffix.
QString RandomFileName(const QString& prefix, const QString& suffix);

// Writes bytes to a new file (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600) of
// a random name in folder, then renames it onto folder/name. False when the
// folder is missing or any step fails; nothing is left behind then.
bool ReplacePrivateFile(const QString& folder, const QString& name, const QByteArray& bytes);
