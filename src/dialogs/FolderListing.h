#pragma once
#include <QByteArray>
#include <QString>

#include <array>
#include <string_view>
#include <vector>

// The rows of the folder and file browser, read from the file system without
// any widget, so that listing and ordering can be checked on real folders.
namespace dialogs {

// A row keeps what it stands for: its text alone cannot tell a folder from a
// file whose name happens to look like "[ Live ] Song.mp3".
enum class RowKind { Back, Drive, Folder, File, Channel };

struct FolderRow {
    RowKind Kind = RowKind::File;
    QString Text;    // what the row shows (text::ShownText)
    QString Column2; // folder with trailing separator; mount point; channel URL
    // A file's, folder's or volume's name as the file system holds it: a
    // name that is not valid UTF-8 shows repaired but still opens.
    QByteArray NativeName;
    // A drive row that stands for a media server of the home network: its UDN.
    QString Server = {};
};

// The back entry's text.
QString BackEntryText();
// "[ " + name + " ]".
QString BracketedText(const QString& name);

// Whether the browser lists a file with this name for a filter (0 all,
// 1 video, 2 audio, 3 image, anything else none); the extension is compared
// in lower case. The name as the file system holds it (UTF-8).
bool PassesFileFilter(std::string_view fileName, int fileFilter);

struct ListingOptions {
    bool ShowFolders = true;
    bool ListFiles = true; // file mode only
    bool BackEntry = true; // not at the root of a volume
    int FileFilter = 0;
};

// Reads one folder (a native path ending in '/') into rows, unordered.
// False when the folder cannot be read; rows are then empty. Entries whose
// names start with a dot are hidden, as file managers here do, and so are
// entries that cannot be examined (a link pointing nowhere or at itself).
bool ReadFolderRows(const QByteArray& folder, const ListingOptions& options, std::vector<FolderRow>& rows);

// Back entry first, then drives, folders, files and channels, each group in
// Korean alphabetical order (가나다, then Latin letters; case-sensitive,
// punctuation before digits and letters).
void SortRows(std::vector<FolderRow>& rows);

// The rows of a channel list file: one per line, its text the line's
// "channel" tag (as text::ShownText shows it) and its second column the
// "url" tag (empty when missing). The file is UTF-8 when it is valid
// UTF-8, code page 949 otherwise.
std::vector<FolderRow> ParseChannelList(const QByteArray& bytes);

// The parent of a native folder path, with its trailing '/'; "/" is its own parent.
QByteArray NativeParent(const QByteArray& folder);

} // namespace dialogs
