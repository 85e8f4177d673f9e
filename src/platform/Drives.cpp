/*
 * Lists the volumes a drive row offers and says whether one can be entered. VolumesFromMountTable
 * walks the mount table once, keeps local volumes that QStorageInfo finds ready, names network
 * shares from their source text, then adds the GVFS mounts from GvfsShares. It stores the share
 * names in shareNames, which VolumeShownName reads, so shown names follow the latest listing.
 * DriveReady finds a path's root with DriveRoot and, for a network volume, asks for it on a
 * detached thread that the caller waits on only up to a timeout.
 */
#include "platform/Drives.h"

#include "base/FileNames.h"
#include "text/ShownText.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStorageInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

bool IsSystemFileSystem(const QByteArray& type)
{
    // Types are compared whole; fuse.gvfsd-fuse is here so the desktop's GVFS mount never shows as
    // one volume, its shares being added one by one from GvfsShares instead.
    static const char* const types[] = { "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup", "cgroup2",
        "securityfs", "pstore", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "bpf",
        "autofs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "ramfs", "squashfs", "overlay", "fuse.portal",
        "fuse.gvfsd-fuse" };
    return std::any_of(std::begin(types), std::end(types), [&](const char* t) { return type == t; });
}

bool IsSystemFolder(const QString& root)
{
    static const char* const prefixes[] = { "/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib" };
    // Removable media are mounted under /run/media on some desktops.
    if (root.startsWith(QLatin1String("/run/media/")))
        return false;
    return std::any_of(std::begin(prefixes), std::end(prefixes), [&](const char* p) {
        const QString prefix = QString::fromLatin1(p);
        // A prefix matches only whole path parts: /dev and /dev/shm are system folders, /devices
        // is not.
        return root == prefix || root.startsWith(prefix + QLatin1Char('/'));
    });
}

// What the last listing named: the mount point of each network share and its shown name.
std::mutex namesLock;
// Replaced as a whole by each VolumesFromMountTable and read by VolumeShownName, both under
// namesLock.
QHash<QString, QString> shareNames;

} // namespace

QStringList GvfsShares(const QString& runtimeFolder, int timeoutMs)
{
    // An empty or relative runtime folder (XDG_RUNTIME_DIR unset) gives no shares.
    if (!runtimeFolder.startsWith(QLatin1Char('/')))
        return {};
    struct Listing {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        QList<QByteArray> names;
    };
    const QByteArray folder = base::NativeName(runtimeFolder + QStringLiteral("/gvfs"));
    // While a listing still waits for a daemon that stopped answering, the
    // next ones leave the folder out at once instead of waiting again.
    static std::mutex waitingLock;
    // Only the last listing that timed out is marked, for its folder alone; the weak pointer
    // expires once that thread drops its copy of the listing, so the folder is read again after
    // the stuck read returns.
    static std::weak_ptr<Listing> waiting;
    static QByteArray waitingFolder;
    const auto listing = std::make_shared<Listing>();
    {
        const std::lock_guard<std::mutex> hold(waitingLock);
        if (!waiting.expired() && waitingFolder == folder)
            return {};
    }
    // Only the names are read, never an entry's attributes: those would be
    // asked of the server behind it.
    std::thread([listing, folder] {
        QList<QByteArray> names;
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), ::closedir);
        // An unreadable folder gives an empty listing that is still marked done, so the caller
        // gets no shares without waiting out the timeout.
        if (dir)
            while (const dirent* entry = ::readdir(dir.get()))
                if (entry->d_name[0] != '.')
                    names << QByteArray(entry->d_name);
        const std::lock_guard<std::mutex> hold(listing->lock);
        listing->names = std::move(names);
        listing->done = true;
        listing->finished.notify_all();
    }).detach();
    std::unique_lock<std::mutex> wait(listing->lock);
    // The predicate covers a thread that finished before the wait began and any spurious wakeup.
    if (!listing->finished.wait_for(wait, std::chrono::milliseconds(timeoutMs), [&] { return listing->done; })) {
        // The thread holds the listing, and with it this mark, until it ends.
        const std::lock_guard<std::mutex> hold(waitingLock);
        waiting = listing;
        waitingFolder = folder;
        return {};
    }
    QStringList shares;
    for (const QByteArray& name : std::as_const(listing->names))
        if (!GvfsShareName(name).isEmpty())
            shares << base::NameFromNative(folder + '/' + name);
    return shares;
}

QStringList MountedVolumes()
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    return VolumesFromMountTable(table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray(),
                                 qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

QStringList VolumesFromMountTable(const QByteArray& table, const QString& runtimeFolder)
{
    // "/" is always first; the sort below starts after it.
    QStringList volumes { QStringLiteral("/") };
    std::vector<std::pair<QString, QString>> shares; // shown name, mount point
    for (const QByteArray& line : table.split('\n')) {
        const std::optional<MountEntry> entry = ParseMountLine(line);
        if (!entry)
            continue;
        const QString root = base::NameFromNative(entry->mountPoint);
        if (root == QLatin1String("/") || volumes.contains(root) || IsSystemFolder(root))
            continue;
        // Network file systems are sorted out before the system-type test and before QStorageInfo,
        // which would ask the server.
        if (IsNetworkFileSystem(entry->type)) {
            const QString name = NetworkShareName(*entry);
            // A source NetworkShareName cannot read is shown by its mount point.
            shares.emplace_back(name.isEmpty() ? text::ShownText(root) : name, root);
            continue;
        }
        if (IsSystemFileSystem(entry->type))
            continue;
        const QStorageInfo volume(root);
        // Example: with "/dev/sda2 /home ext4" and "//nas/music /mnt/m cifs", /home is kept when
        // it answers, and /mnt/m waits in shares as "music (nas)".
        if (volume.isValid() && volume.isReady())
            volumes << root;
    }
    std::sort(volumes.begin() + 1, volumes.end());
    for (const QString& share : GvfsShares(runtimeFolder))
        shares.emplace_back(GvfsShareName(base::NativeName(QFileInfo(share).fileName())), share);
    // Shares come after the local volumes, ordered by shown name regardless of case; the stable
    // sort keeps table order for equal names.
    std::stable_sort(shares.begin(), shares.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    QHash<QString, QString> names;
    for (const auto& [name, root] : shares) {
        // The first share in sorted order keeps the place and its name.
        if (volumes.contains(root))
            continue; // mounted twice at one place
        volumes << root;
        names.insert(root, name);
    }
    const std::lock_guard<std::mutex> hold(namesLock);
    // The previous listing's names are gone after this, so VolumeShownName answers for this
    // listing only.
    shareNames = std::move(names);
    return volumes;
}

QString VolumeShownName(const QString& volume)
{
    {
        const std::lock_guard<std::mutex> hold(namesLock);
        const auto found = shareNames.constFind(volume);
        if (found != shareNames.constEnd())
            return *found;
    }
    // A volume that no listing named as a share shows as its path text.
    return text::ShownText(volume);
}

QString DriveRoot(const QString& path)
{
    if (path.isEmpty())
        return {};
    // A path that does not exist (yet) belongs to the volume of its nearest existing folder.
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    // Relative paths are taken from the current folder. Example: for /media/usb/new/a.txt where
    // only /media/usb exists, the walk stops there; it ends at "/" at the latest.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    const QStorageInfo volume(existing);
    return volume.isValid() ? volume.rootPath() : QString();
}


namespace {

// The volume's root when it answers, else empty.
QString ReadyRoot(const QString& path)
{
    const QString root = DriveRoot(path);
    return !root.isEmpty() && QStorageInfo(root).isReady() ? root : QString();
}

QString ReadyRootWithin(const QString& path, int timeoutMs)
{
    struct Probe {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        QString root;
    };
    // Shared with the thread, so a probe left behind on timeout lives until its thread ends; each
    // call starts a thread of its own.
    const auto probe = std::make_shared<Probe>();
    std::thread([probe, path] {
        QString root = ReadyRoot(path);
        const std::lock_guard<std::mutex> hold(probe->lock);
        probe->root = std::move(root);
        probe->done = true;
        probe->finished.notify_all();
    }).detach();
    std::unique_lock<std::mutex> wait(probe->lock);
    if (!probe->finished.wait_for(wait, std::chrono::milliseconds(timeoutMs), [&] { return probe->done; }))
        return {};
    return probe->root;
}

} // namespace

bool OnNetworkVolume(const QString& path)
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    // With no readable table the path is taken as local and asked directly.
    return table.open(QIODevice::ReadOnly)
        && OnNetworkVolume(path, table.readAll(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

bool DriveReady(const QString& path)
{
    if (path.isEmpty())
        return false;
    // A share whose server has gone hangs whoever asks it, for minutes.
    const QString root = OnNetworkVolume(path) ? ReadyRootWithin(path, NetworkVolumeTimeoutMs) : ReadyRoot(path);
    // Entering the root is part of success: a root that cannot be made the current folder gives
    // false.
    return !root.isEmpty() && QDir::setCurrent(root);
}
