/*
 * Exercises the mount-table helpers. They parse lines of a mount table and undo their octal
 * escapes. They name network shares from kernel mounts and from GVFS folders, and they list
 * volumes. They also decide whether a path lies on a network volume and check whether a drive is
 * ready. The helpers take the table text and the runtime folder as arguments, so most cases run on
 * made-up tables without touching the system. The two tests that need a daemon which never answers
 * mount one through SilentFuseMount, and they skip when that mount fails, as it does without root.
 */
#include "platform/Drives.h"

#include "SilentFuseMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <future>

namespace {

// Builds expected names from UTF-8 literals so the non-ASCII cases compare as text with the
// QString results.
QString U(const char* text) { return QString::fromUtf8(text); }

TEST(MountTable, LinesGiveTheirFieldsWithEscapesUndone)
{
    // Each case gives a raw table line, whether it should parse, and the three fields expected
    // once octal escapes such as space, tab and backslash are turned back into bytes.
    struct Case {
        const char* line;
        bool parsed;
        const char* source;
        const char* mountPoint;
        const char* type;
    };
    // An escape cut short, like the trailing backslash-zero-four, stays literal; leading and
    // repeated spaces only separate fields; an empty line or one with only two fields gives no
    // entry.
    const Case cases[] = {
        { "//nas/music /mnt/music cifs rw,relatime,vers=3.1.1 0 0", true, "//nas/music", "/mnt/music", "cifs" },
        { "//nas/my\\040music /mnt/my\\040music\\011tab cifs rw 0 0", true, "//nas/my music", "/mnt/my music\ttab", "cifs" },
        { "nas:/export/a\\134b /media/a\\134b nfs4 rw 0 0", true, "nas:/export/a\\b", "/media/a\\b", "nfs4" },
        { "/dev/sdb1 /media/usb\\04 ext4 rw 0 0", true, "/dev/sdb1", "/media/usb\\04", "ext4" },   // cut escape kept as it is
        { "//nas/\xec\x9d\x8c\xec\x95\x85 /mnt/\\354\\235\\214 cifs rw 0 0", true, "//nas/음악", "/mnt/\xec\x9d\x8c", "cifs" },
        { "  sysfs   /sys sysfs rw 0 0", true, "sysfs", "/sys", "sysfs" },
        { "", false, "", "", "" },
        { "only two", false, "", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<MountEntry> entry = ParseMountLine(c.line);
        // ASSERT ends the whole test on a mismatch, so the field checks never run on an entry
        // whose presence was wrong.
        ASSERT_EQ(entry.has_value(), c.parsed);
        if (!entry)
            continue;
        // Fields are compared as raw bytes, so an unescaped multibyte path must match byte for
        // byte.
        EXPECT_EQ(entry->source, QByteArray(c.source));
        EXPECT_EQ(entry->mountPoint, QByteArray(c.mountPoint));
        EXPECT_EQ(entry->type, QByteArray(c.type));
    }
}

TEST(MountTable, NetworkSharesAreNamedByShareAndServer)
{
    struct Case {
        const char* line;
        const char* name; // "" for no share name
    };
    // SMB sources give the path after the server, with forward or back slashes, and the server in
    // brackets. NFS sources give the last component of host:/path, dropping a trailing slash and
    // an IPv6 host's brackets, or / for the export root. A source without a share path, a local
    // disk and a fuse.sshfs mount get an empty name, even when the source looks like SMB.
    const Case cases[] = {
        { "//nas/music /mnt/m cifs rw 0 0", "music (nas)" },
        { "//nas/music/jazz /mnt/m smb3 rw 0 0", "music/jazz (nas)" },
        { "\\\\\\\\pc\\\\사진 /mnt/p cifs rw 0 0", "사진 (pc)" },
        { "//192.168.0.10/my\\040films /mnt/f cifs rw 0 0", "my films (192.168.0.10)" },
        { "//nas /mnt/n cifs rw 0 0", "" },
        { "nas:/export/music /mnt/n nfs rw 0 0", "music (nas)" },
        { "nas.local:/volume1/video/ /mnt/v nfs4 rw 0 0", "video (nas.local)" },
        { "[fe80::1]:/srv/photos /mnt/p nfs4 rw 0 0", "photos (fe80::1)" },
        { "nas:/ /mnt/root nfs4 rw 0 0", "/ (nas)" },
        { "nas-without-path /mnt/x nfs rw 0 0", "" },
        { "/dev/sdb1 /media/usb ext4 rw 0 0", "" },
        { "//nas/music /mnt/m fuse.sshfs rw 0 0", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<MountEntry> entry = ParseMountLine(c.line);
        // Every line here is well formed, so parsing must succeed before the name is checked.
        ASSERT_TRUE(entry);
        EXPECT_EQ(NetworkShareName(*entry), U(c.name));
    }
}

TEST(MountTable, GvfsFoldersAreNamedByShareAndServer)
{
    struct Case {
        const char* folder;
        const char* name;
    };
    // GVFS folder names are a scheme, a colon and comma-separated key=value pairs with
    // percent-encoded values. Shares show share or volume with server or host in brackets.
    // smb-server, sftp and dav show the host alone, dav even with a root prefix, and nfs shows the
    // last component of its decoded prefix. A share without a server, an MTP device, the trash and
    // a name without a colon give no name.
    const Case cases[] = {
        { "smb-share:server=nas,share=music", "music (nas)" },
        { "smb-share:domain=HOME,server=nas.local,share=%ec%9d%8c%ec%95%85,user=kim", "음악 (nas.local)" },
        { "smb-share:server=nas,share=a%2cb", "a,b (nas)" },
        { "smb-server:server=nas", "nas" },
        { "nfs:host=nas,prefix=%2Fexport%2Fvideo", "video (nas)" },
        { "sftp:host=pc.local,user=kim", "pc.local" },
        { "dav:host=cloud,port=8080,prefix=%2F", "cloud" },
        { "afp-volume:host=mac,user=kim,volume=Media", "Media (mac)" },
        { "smb-share:share=music", "" },
        { "mtp:host=%5Busb%3A001%2C004%5D", "" },
        { "trash:", "" },
        { "no-colon-at-all", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(GvfsShareName(c.folder), U(c.name));
    }
}

TEST(MountTable, NetworkSharesAreListedAfterTheDisksWithoutBeingAskedAnything)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Of these folders only the SMB share and the SFTP host are expected in the list; the trash
    // folder has no server and the dot folder is not listed.
    for (const char* folder : { "smb-share:server=nas,share=photos", "sftp:host=pc", "trash:", ".hidden" })
        ASSERT_TRUE(QDir(runtime.path()).mkpath(QStringLiteral("gvfs/") + QString::fromUtf8(folder)));
    // Mount points that do not exist: a disk there is no volume, while a
    // share is listed from the table as it stands (its server may be gone,
    // and asking it would hang).
    const QByteArray table = "/dev/sda1 / ext4 rw 0 0\n"
                             "proc /proc proc rw 0 0\n"
                             "/dev/sdb1 /nowhere/usb ext4 rw 0 0\n"
                             "nas:/export/music /nowhere/nfs\\040music nfs4 rw 0 0\n"
                             "//10.255.255.1/video /nowhere/video cifs rw 0 0\n"
                             "//nas/films /run/user/0/secret cifs rw 0 0\n"
                             "gvfsd-fuse " + runtime.path().toUtf8() + "/gvfs fuse.gvfsd-fuse rw 0 0\n"
                             "tmpfs " + runtime.path().toUtf8() + " tmpfs rw 0 0\n";
    // The one-second limit shows the list is built from the table and folder names alone, without
    // waiting on any server.
    const auto started = std::chrono::steady_clock::now();
    const QStringList volumes = VolumesFromMountTable(table, runtime.path());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    const QString gvfs = runtime.path() + QStringLiteral("/gvfs/");
    // The disk at / comes first. proc, the tmpfs, the gvfsd-fuse mount itself, the missing USB
    // mount point and the share under /run/user/0 are left out. The shares follow in the order of
    // their shown names: music, pc, photos, video.
    EXPECT_EQ(volumes, (QStringList { QStringLiteral("/"), U("/nowhere/nfs music"), gvfs + QStringLiteral("sftp:host=pc"),
                                      gvfs + QStringLiteral("smb-share:server=nas,share=photos"),
                                      QStringLiteral("/nowhere/video") }));
    // VolumeShownName gives each share its share-and-server name and leaves a plain disk as its
    // path.
    EXPECT_EQ(VolumeShownName(U("/nowhere/nfs music")), U("music (nas)"));
    EXPECT_EQ(VolumeShownName(gvfs + QStringLiteral("smb-share:server=nas,share=photos")), U("photos (nas)"));
    EXPECT_EQ(VolumeShownName(QStringLiteral("/nowhere/video")), U("video (10.255.255.1)"));
    EXPECT_EQ(VolumeShownName(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(MountTable, ARuntimeFolderWithoutGvfsAddsNothing)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // A runtime folder with no gvfs entry, an empty path and a relative path all give no shares.
    EXPECT_TRUE(GvfsShares(runtime.path()).isEmpty());
    EXPECT_TRUE(GvfsShares(QString()).isEmpty());
    EXPECT_TRUE(GvfsShares(QStringLiteral("relative")).isEmpty());
}

TEST(MountTable, AGvfsDaemonThatDoesNotAnswerIsNotWaitedFor)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QDir(runtime.path()).mkdir(QStringLiteral("gvfs")));
    const QString gvfs = runtime.path() + QStringLiteral("/gvfs");
    SilentFuseMount stuck(gvfs, "fuse.gvfsd-fuse"); // as the desktop's own
    if (!stuck.Mounted())
        GTEST_SKIP() << "mounting a FUSE file system needs root: " << stuck.Error();

    // The mount does hang a plain look into it.
    auto direct = std::async(std::launch::async, [&] {
        DIR* dir = ::opendir(QFile::encodeName(gvfs).constData());
        if (dir)
            ::closedir(dir);
    });
    // The 500 ms timeout proves the mount really blocks opendir, which gives the fast listing
    // below its meaning.
    EXPECT_EQ(direct.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);

    const auto started = std::chrono::steady_clock::now();
    auto listed = std::async(std::launch::async, [&] {
        return VolumesFromMountTable("/dev/sda1 / ext4 rw 0 0\n", runtime.path());
    });
    // Running the listing on its own thread turns a hang into a failed wait instead of a stuck
    // test.
    const bool answered = listed.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    const auto took = std::chrono::steady_clock::now() - started;
    // The next listing, while the first look still waits, does not wait again.
    const auto againStarted = std::chrono::steady_clock::now();
    // A second look while the first is still blocked must come back within 150 ms and empty.
    auto again = std::async(std::launch::async, [&] { return GvfsShares(runtime.path()); });
    const bool againAnswered = again.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    const auto againTook = std::chrono::steady_clock::now() - againStarted;
    // Release must come before the ASSERTs: a std::async future blocks in its destructor until its
    // task ends, so leaving early with a look still stuck would hang the test.
    stuck.Release(); // frees every look still waiting, ours and the listings'
    ASSERT_TRUE(answered) << "the drive list waited for the silent daemon";
    EXPECT_LT(took, std::chrono::seconds(2));
    // With the gvfs folder unreadable, only the disk from the table is listed.
    EXPECT_EQ(listed.get(), QStringList { QStringLiteral("/") });
    ASSERT_TRUE(againAnswered);
    EXPECT_LT(againTook, std::chrono::milliseconds(150));
    EXPECT_TRUE(again.get().isEmpty());
    direct.wait();
}

TEST(MountTable, APathIsOnTheNetworkWhenTheLongestMountPointAboveItIs)
{
    const QByteArray table = "/dev/sda1 / ext4 rw 0 0\n"
                             "//nas/music /mnt/nas cifs rw 0 0\n"
                             "/dev/sdb1 /mnt/nas/usb ext4 rw 0 0\n"
                             "nas:/video /mnt/my\\040films nfs4 rw 0 0\n"
                             "/dev/sdc1 /media/disk ext4 rw 0 0\n"
                             "nas:/over /media/disk nfs rw 0 0\n"
                             "pc:/ /mnt/ssh fuse.sshfs rw 0 0\n";
    struct Case {
        const char* path;
        bool network;
    };
    // A path belongs to the mount point that is its longest whole-component prefix, matched after
    // escapes are undone. So /mnt/nasty misses /mnt/nas, and /mnt/nas/usb/photos falls under the
    // ext4 mount nested in the share. Where two lines share /media/disk, the later nfs line
    // decides. fuse.sshfs counts as network here though it gets no share name, as does anything
    // under the given runtime directory's gvfs folder, but not a sibling like gvfsx.
    const Case cases[] = {
        { "/home/kim/음악", false },
        { "/mnt/nas", true },
        { "/mnt/nas/jazz/", true },
        { "/mnt/nas/usb/photos", false },
        { "/mnt/nasty", false },
        { "/mnt/my films/가족", true },
        { "/media/disk/a", true }, // mounted over the disk
        { "/mnt/ssh/x", true },
        { "/run/user/1000/gvfs/smb-share:server=nas,share=music/a", true },
        { "/run/user/1000/gvfsx", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OnNetworkVolume(U(c.path), table, QStringLiteral("/run/user/1000")), c.network);
    }
}

TEST(MountTable, AShareWhoseServerDoesNotAnswerIsNotReadyAfterTheTimeOut)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString share = folder.path() + QStringLiteral("/nas");
    ASSERT_TRUE(QDir().mkpath(share));
    // The table shows it as a network file system, as an SSH share does.
    SilentFuseMount stuck(share, "fuse.sshfs");
    if (!stuck.Mounted())
        GTEST_SKIP() << "mounting a FUSE file system needs root: " << stuck.Error();

    const auto started = std::chrono::steady_clock::now();
    auto ready = std::async(std::launch::async, [&] { return DriveReady(share + QStringLiteral("/music")); });
    // The wait allows three seconds past the time-out before calling the check hung, so a slow but
    // correct result is not mistaken for a hang.
    const bool answered = ready.wait_for(std::chrono::milliseconds(NetworkVolumeTimeoutMs + 3000)) == std::future_status::ready;
    const auto took = std::chrono::steady_clock::now() - started;
    stuck.Release();
    ASSERT_TRUE(answered) << "entering the share waited for its server";
    EXPECT_FALSE(ready.get());
    // The answer comes no earlier than the time-out and within a second after it, so the check
    // waits the full time-out rather than failing at once.
    EXPECT_GE(took, std::chrono::milliseconds(NetworkVolumeTimeoutMs));
    EXPECT_LT(took, std::chrono::milliseconds(NetworkVolumeTimeoutMs + 1000));
    // A local folder is entered as before.
    const QString before = QDir::currentPath();
    // The working directory saved before is restored after, since the check enters the folder it
    // is given.
    EXPECT_TRUE(DriveReady(folder.path()));
    QDir::setCurrent(before);
}

} // namespace
