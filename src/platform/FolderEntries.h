#pragma once
#include <QByteArray>

#include <functional>
#include <string_view>

// One pass over a folder's entries, as the directory delivers them.
enum class EntryType { Folder, File };

// Calls visit for each entry of a native folder path, "." and ".." left out.
// Links count as what they point to. Entries that are neither folders nor
// plain files (devices, pipes: opening one could block), and entries that
// cannot be examined (a link pointing nowhere or at itself, an entry removed
// meanwhile) are passed over. False when the folder cannot be read, also
// when reading fails part way; the entries visited until then stay visited.
bool ForEachFolderEntry(const QByteArray& folder, const std::function<void(std::string_view name, EntryType type)>& visit);
