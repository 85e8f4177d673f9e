#include "platform/Drives.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>

namespace {

bool IsSystemFileSystem(const QByteArray& type)
{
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
        return root == prefix || root.startsWith(prefix + QLatin1Char('/'));
    });
}

} // namespace

QStringList MountedVolumes()
{
    QStringList volumes { QStringLiteral("/") };
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (root == QLatin1String("/") || !volume.isValid() || !volume.isReady() || volumes.contains(root))
            continue;
        if (IsSystemFileSystem(volume.fileSystemType()) || IsSystemFolder(root))
            continue;
        volumes << root;
    }
    std::sort(volumes.begin() + 1, volumes.end());
    return volumes;
}

QString DriveRoot(const QString& path)
{
    if (path.isEmpty())
        return {};
    // A path that does not exist (yet) belongs to the volume of its nearest existing folder.
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    const QStorageInfo volume(existing);
    return volume.isValid() ? volume.rootPath() : QString();
}

bool DriveReady(const QString& path)
{
    const QString root = DriveRoot(path);
    if (root.isEmpty())
        return false;
    const QStorageInfo volume(root);
    return volume.isReady() && QDir::setCurrent(root);
}
