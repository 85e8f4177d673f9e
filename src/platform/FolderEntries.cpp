/*
 * Lists a folder's subfolders and plain files through readdir, resolving links and entries of
 * unknown type with fstatat.
 */
#include "platform/FolderEntries.h"

#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

bool ForEachFolderEntry(const QByteArray& folder, const std::function<void(std::string_view, EntryType)>& visit)
{
    // An empty path reads the current folder.
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.isEmpty() ? "." : folder.constData()));
    if (!dir)
        return false;
    const int fd = dirfd(dir.get());
    for (;;) {
        // errno is cleared so that a null from readdir can tell the end of the folder from a
        // failure.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry)
            return errno == 0;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        unsigned char type = entry->d_type;
        // fstatat relative to the open folder follows the link (flags 0); an entry it cannot
        // examine is skipped.
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(fd, name, &st, 0) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            visit(name, EntryType::Folder);
        else if (type == DT_REG)
            visit(name, EntryType::File);
    }
}
