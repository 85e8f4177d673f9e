/*
 * Tests the fixed-size binary settings record TSettings. LoadSettings reads the settings file or
 * creates it, and WriteSettings replaces it through a temporary file beside the target. TShortText
 * holds text in code page 949 as a length byte followed by the characters. The expected bytes are
 * built offset by offset in DefaultFileImage, so any change to the layout shows up here. The tests
 * may run as root, so the permission cases fork a child through RunUnprivileged that drops to
 * UnprivilegedId, and GiveAway hands the files to that id. The fixture gives each test a fresh
 * folder with path_ inside it.
 */
#include "settings/AppPaths.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Copies the record's raw memory, all sizeof TSettings bytes, so comparisons also cover stale text
// tails inside the record.
QByteArray Bytes(const TSettings& s) { return QByteArray(reinterpret_cast<const char*>(&s), sizeof s); }

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing file and an empty file
    // compare the same.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr uid_t UnprivilegedId = 65534;

// Files and folders the unprivileged child works on belong to it.
void GiveAway(const QString& path)
{
    // Only root can hand files to another user. When not running as root, the files already belong
    // to the user who runs the child, and the chown result is ignored.
    if (::geteuid() == 0)
        (void)::chown(QFile::encodeName(path).constData(), UnprivilegedId, UnprivilegedId);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    GiveAway(path);
}

mode_t FileMode(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Keeps the permission bits together with the setuid, setgid and sticky bits, and drops the
    // file-type bits.
    return st.st_mode & 07777;
}

// The defaults as they must appear in the file, built from the documented
// layout rather than from the record type.
QByteArray DefaultFileImage()
{
    // The record is 1732 bytes. Every byte not set below stays zero, and every integer is a
    // little-endian 32-bit value.
    QByteArray image(1732, '\0');
    const auto put = [&](int offset, const QByteArray& bytes) { image.replace(offset, bytes.size(), bytes); };
    const auto putInt = [&](int offset, std::uint32_t v) {
        // The lowest byte is written first, so 0xFFFFFF is stored as FF FF FF 00.
        const char b[4] = { char(v), char(v >> 8), char(v >> 16), char(v >> 24) };
        put(offset, QByteArray(b, 4));
    };
    // Writes a length byte and then the text. For example, "seoul" at offset 1181 takes byte 1181
    // for its length of 5 and bytes 1182 to 1186 for the letters.
    const auto putText = [&](int offset, const QByteArray& cp949) { put(offset, char(cp949.size()) + cp949); };
    putInt(0, 1);                        // Language
    putInt(4, 1);                        // StartScreen
    putText(8, "\xB4\xD9\xC0\xBD_Regular"); // FontName
    putInt(52, 30);                      // FontSize
    putInt(56, 0);                       // MenuColor
    putInt(60, 0xFFFFFF);                // FontColor
    putInt(64, 0xFFFFFFFF);              // Transparency
    putInt(68, 0xFFFFFFFF);              // ShowAdditionalIcons
    putInt(72, 1);                       // BackgroundImageMode
    putInt(832, 0xFFFFFFFF);             // StopScreenSaver
    putInt(836, 0xFFFFFFFF);             // CheckVersionAtStart
    putInt(840, 1);                      // VideoScreen
    putInt(844, 0xFFFFFFFF);             // ShowAlbumArt
    putInt(848, 1);                      // AlbumArtMode
    putInt(1112, 2);                     // AudioRepeatMode
    putInt(1116, 1);                     // PhotoScreen
    putInt(1120, 5);                     // PhotoInterval
    putInt(1124, 2);                     // PhotoRepeatMode
    putInt(1128, 0xFFFFFFFF);            // PhotoSlideEffect
    putInt(1136, 1);                     // InfoScreen
    putText(1140, "\xBC\xAD\xBF\xEF");   // CityLabel "서울"
    putText(1181, "seoul");              // CityName
    putText(1222, DefaultNewsUrl);       // NewsUrl
    putInt(1476, 30);                    // InfoReloadMinutes
    return image;
}

// A record that differs from the defaults in every kind of field.
TSettings CustomRecord()
{
    TSettings s {};
    SetDefaultSettings(s);
    s.StartScreen = 2;
    s.FontSize = 44;
    s.MenuColor = 0x00336699;
    // Transparency defaults to 0xFFFFFFFF, so 1 differs from the default while still counting as
    // on. The child checks this with IsOn.
    s.Transparency = 1; // written by hand: any non-zero value is on
    s.AudioFolder.Set(QString::fromUtf8("/home/user/음악"));
    s.CityLabel.Set(QString::fromUtf8("부산"));
    s.InfoReloadMinutes = 50;
    return s;
}

// Runs fn in a child process that cannot override file permissions (the
// tests may run as root, for whom read-only means nothing). Returns fn's
// exit code, or -1 when the child did not exit normally.
int RunUnprivileged(const std::function<int()>& fn)
{
    // The child drops its supplementary groups, then its gid, then its uid. This order is needed
    // because after setuid it could no longer change its groups. Exit code 90 marks a failed drop
    // and is kept apart from fn's own codes. The child leaves through _exit so the parent's
    // cleanup code does not run in it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0) {
            const gid_t group = UnprivilegedId;
            if (::setgroups(1, &group) != 0 || ::setgid(UnprivilegedId) != 0 || ::setuid(UnprivilegedId) != 0)
                ::_exit(90);
        }
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which never matches an expected exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The id of a process that has ended.
pid_t DeadProcessId()
{
    // The child exits at once and is reaped, so the returned pid names a process that has ended.
    // The save test uses it to build the name of a temporary file left by a dead process.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The unprivileged child must be able to enter the folder.
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
        GiveAway(dir_.path());
        path_ = dir_.filePath(QStringLiteral("Kivora.ini"));
    }
    // Some tests set the folder to 0555. Restoring 0755 lets QTemporaryDir delete its contents.
    void TearDown() override { ::chmod(QFile::encodeName(dir_.path()).constData(), 0755); }

    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
    // would still show up.
    QStringList FolderEntries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir_;
    QString path_;
};

} // namespace

TEST_F(SettingsFileTest, MissingFileWritesTheDefaultsByteForByte)
{
    TSettings record {};
    LoadSettings(record, path_);

    const QByteArray expected = DefaultFileImage();
    EXPECT_EQ(ReadFile(path_).toHex(' '), expected.toHex(' '));
    EXPECT_EQ(Bytes(record), expected);
    EXPECT_EQ(record.CityLabel.Get(), QString::fromUtf8("서울"));
    EXPECT_EQ(record.FontName.Get(), QString::fromUtf8("다음_Regular"));
    EXPECT_EQ(FolderEntries(), QStringList { QStringLiteral("Kivora.ini") });
    // umask can only be read by setting it, so the value is read with a call to umask(0) and then
    // put back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this expects 0644.
    EXPECT_EQ(FileMode(path_), 0666 & ~mask) << "a new file gets the mode of a plain create";
}

TEST_F(SettingsFileTest, FileSizesAndPermissions)
{
    const TSettings custom = CustomRecord();
    const QByteArray customBytes = Bytes(custom);
    struct Case {
        const char* name;
        QByteArray content;
        bool readOnly;
        bool expectCustom;     // read as written, else the defaults
        qsizetype sizeAfterLoad;
    };
    // A file shorter than 1732 bytes gives the defaults and is rewritten to 1732 bytes. A longer
    // file is read from its first 1732 bytes and left at 2000 (1732 + 268). A read-only file is
    // read but not rewritten.
    const Case cases[] = {
        { "one byte short", customBytes.left(1731), false, false, 1732 },
        { "empty", QByteArray(), false, false, 1732 },
        { "exact record", customBytes, false, true, 1732 },
        { "longer than a record", customBytes + QByteArray(268, 'x'), false, true, 2000 },
        { "read-only", customBytes, true, true, 1732 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path_);
        WriteFile(path_, c.content);
        ::chmod(QFile::encodeName(path_).constData(), c.readOnly ? 0444 : 0644);

        // Loading happens without the power to ignore permissions.
        const int rc = RunUnprivileged([&] {
            TSettings record {};
            LoadSettings(record, path_);
            TSettings expected {};
            if (c.expectCustom)
                expected = custom;
            else
                SetDefaultSettings(expected);
            if (std::memcmp(&record, &expected, sizeof record) != 0)
                return 1;
            return IsOn(record.Transparency) ? 0 : 2;
        });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(QFileInfo(path_).size(), c.sizeAfterLoad);
        if (c.readOnly) {
            EXPECT_EQ(ReadFile(path_), c.content) << "a read-only file is left alone";
        }
    }
}

TEST_F(SettingsFileTest, SaveShortensALongerFileAndKeepsNoTemporaryFile)
{
    // Loading reads the first 1732 bytes of this longer file, so Language is 0x07070707. The save
    // must then shorten the file to exactly 1732 bytes.
    WriteFile(path_, QByteArray(2000, '\x07'));
    // What a save killed halfway leaves behind, and a user's own copy.
    WriteFile(path_ + QStringLiteral(".saving-Ab12Cd"), QByteArray(900, '\x01'));
    // A temporary file whose name carries the pid of a dead process. Like the one without a pid
    // above, it is expected to be cleared away by the save, while .backup and the file of the live
    // pid 1 stay untouched.
    WriteFile(path_ + QStringLiteral(".saving-%1-0-Ab12Cd").arg(DeadProcessId()), QByteArray(900, '\x01'));
    WriteFile(path_ + QStringLiteral(".backup"), QByteArray(1732, '\x02'));
    // A save in progress in another process that is alive (init always is).
    const QString running = QStringLiteral("Kivora.ini.saving-1-7-Xy34Zw");
    WriteFile(dir_.filePath(running), QByteArray(900, '\x03'));
    ::chmod(QFile::encodeName(path_).constData(), 0600);
    TSettings record {};
    LoadSettings(record, path_);
    EXPECT_EQ(record.Language, 0x07070707);
    ASSERT_TRUE(WriteSettings(record, path_));
    EXPECT_EQ(ReadFile(path_), QByteArray(1732, '\x07'));
    EXPECT_EQ(FolderEntries(), (QStringList { QStringLiteral("Kivora.ini"), QStringLiteral("Kivora.ini.backup"), running }));
    // The replacement file must take over the old file's mode rather than the mode a fresh create
    // would give.
    EXPECT_EQ(FileMode(path_), 0600u) << "the replaced file keeps its mode";
}

TEST_F(SettingsFileTest, FailedSavesLeaveTheOldFileWhole)
{
    const TSettings old = CustomRecord();
    ASSERT_TRUE(WriteSettings(old, path_));
    GiveAway(path_);
    TSettings changed = old;
    changed.FontSize = 12;
    changed.NewsUrl.Set(QStringLiteral("http://example.invalid/rss"));

    {
        SCOPED_TRACE("the disk fills up halfway through the record");
        // Limits files to 1000 bytes, which is below the 1732-byte record, so the write fails
        // partway. SIGXFSZ is ignored so the write returns an error instead of the signal ending
        // the process. Both the limit and the handler are restored before any checks, so a failed
        // check cannot leave them in place.
        rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 1000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool written = WriteSettings(changed, path_, &error);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_FALSE(written);
        EXPECT_FALSE(error.isEmpty());
        // The old file is still whole and no temporary file is left behind.
        EXPECT_EQ(ReadFile(path_), Bytes(old));
        EXPECT_EQ(FolderEntries(), QStringList { QStringLiteral("Kivora.ini") });
        EXPECT_EQ(changed.FontSize, 12) << "the record in memory keeps its values";
    }
    {
        SCOPED_TRACE("the folder is read-only");
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0555);
        // The child returns 1 if the save succeeded, so an exit code of 0 means the save was
        // refused.
        EXPECT_EQ(RunUnprivileged([&] { return WriteSettings(changed, path_) ? 1 : 0; }), 0);
        EXPECT_EQ(ReadFile(path_), Bytes(old));
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
    }
    {
        SCOPED_TRACE("the file is read-only");
        ::chmod(QFile::encodeName(path_).constData(), 0444);
        EXPECT_EQ(RunUnprivileged([&] { return WriteSettings(changed, path_) ? 1 : 0; }), 0);
        EXPECT_EQ(ReadFile(path_), Bytes(old));
        ::chmod(QFile::encodeName(path_).constData(), 0644);
    }
    {
        SCOPED_TRACE("the file is read-only, saved by a user who may write anything (root)");
        ::chmod(QFile::encodeName(path_).constData(), 0444);
        // Runs in the test process itself, which may be root. A read-only file is still not
        // replaced.
        EXPECT_FALSE(WriteSettings(changed, path_));
        EXPECT_EQ(ReadFile(path_), Bytes(old));
        // A short read-only file gives the defaults and stays as it is.
        WriteFile(path_, Bytes(old).left(100));
        ::chmod(QFile::encodeName(path_).constData(), 0444);
        TSettings record {};
        EXPECT_EQ(LoadSettings(record, path_), SettingsSource::Defaults);
        EXPECT_EQ(ReadFile(path_), Bytes(old).left(100));
        ::chmod(QFile::encodeName(path_).constData(), 0644);
    }
    {
        SCOPED_TRACE("a missing file in a read-only folder still gives the defaults in memory");
        QFile::remove(path_);
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0555);
        // Settings are checked by two default values: CityName and AudioRepeatMode 2.
        EXPECT_EQ(RunUnprivileged([&] {
            TSettings record {};
            LoadSettings(record, path_);
            return record.CityName.Get() == QLatin1String("seoul") && record.AudioRepeatMode == 2 ? 0 : 1;
        }), 0);
        EXPECT_FALSE(QFile::exists(path_));
    }
}

TEST(ShortText, ShorterTextOverALongerOneKeepsTheTail)
{
    TSettings record {};
    record.CityName.Set(QStringLiteral("seongnam"));
    record.CityName.Set(QStringLiteral("ulsan"));
    // Setting "seongnam" (8 bytes) and then "ulsan" (5 bytes) rewrites only the length byte and
    // the first 5 characters. The record then holds 05 ulsan followed by the old tail "nam", and
    // Get reads only up to the length.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&record.CityName), 9), QByteArray("\x05ulsannam"));
    EXPECT_EQ(record.CityName.Get(), QStringLiteral("ulsan"));

    // The same through the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kivora.ini"));
    ASSERT_TRUE(WriteSettings(record, path));
    TSettings back {};
    LoadSettings(back, path);
    EXPECT_EQ(back.CityName.Get(), QStringLiteral("ulsan"));
    // Offset 1181 + 6 skips the length byte and "ulsan", so it lands on the leftover tail in the
    // saved file.
    EXPECT_EQ(ReadFile(path).mid(1181 + 6, 3), QByteArray("nam"));
}

TEST(ShortText, CapacityCountsBytesAndNeverSplitsACharacter)
{
    struct Case {
        const char* name;
        QString value;
        QString stored;
        int length;
    };
    const QString hangul25 = QString(25, QChar(0xAC00)); // 가 x 25 = 50 bytes
    // 25 two-byte syllables are cut to 20 (40 bytes). With a leading 'a', 1 + 19 × 2 = 39, because
    // a 20th syllable would need 41 bytes. A character missing from the code page becomes '?'.
    const Case cases[] = {
        { "fits", QString::fromUtf8("서울"), QString::fromUtf8("서울"), 4 },
        { "double-byte text cut at a character", hangul25, QString(20, QChar(0xAC00)), 40 },
        { "odd byte left over", QLatin1Char('a') + hangul25, QLatin1Char('a') + QString(19, QChar(0xAC00)), 39 },
        { "outside the code page", QString::fromUtf8("a😀b"), QStringLiteral("a?b"), 3 },
        { "empty", QString(), QString(), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShortText<40> t {};
        t.Set(c.value);
        EXPECT_EQ(t.Length, c.length);
        EXPECT_EQ(t.Get(), c.stored);
    }
}

TEST(ShortText, HoldsOnlyWhatItStoresUnchanged)
{
    struct Case {
        const char* name;
        QString value;
        bool held;
    };
    // 125 syllables are exactly 250 bytes and fit; 126 do not. A literal '?' counts as held, so
    // Holds must tell a real question mark apart from a replacement.
    const Case cases[] = {
        { "a Hangul path", QString::fromUtf8("/home/나리/음악/"), true },
        { "an accent code page 949 lacks", QString::fromUtf8("/music/Beyoncé/"), false },
        { "an emoji", QString::fromUtf8("/a😀"), false },
        { "125 syllables fill the 250 bytes", QString(125, QChar(0xC0AC)), true },
        { "126 syllables are 252 bytes", QString(126, QChar(0xC0AC)), false },
        { "250 ASCII characters", QString(250, QLatin1Char('a')), true },
        { "251 ASCII characters", QString(251, QLatin1Char('a')), false },
        { "a real question mark", QStringLiteral("/what?/"), true },
        { "empty", QString(), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TShortText<250>::Holds(c.value), c.held);
        TShortText<250> t {};
        t.Set(c.value);
        EXPECT_EQ(t.Get() == c.value, c.held) << "Holds says whether Set keeps the text";
    }
}

TEST(ShortText, DamagedLengthByteReadsAtMostTheCapacity)
{
    TShortText<40> t {};
    // A length byte of 255 is larger than the 40-byte capacity, and Get stops at 40 characters.
    t.Length = 255;
    std::memset(t.Chars, 'z', sizeof t.Chars);
    EXPECT_EQ(t.Get(), QString(40, QLatin1Char('z')));
}

namespace {

// Opens, reads and changes of a path show here; a stat does not.
class AccessWatch {
public:
    // The watch is non-blocking, so Touched returns at once. It reports the open, access, modify,
    // attribute, delete and move events on the watched path.
    explicit AccessWatch(const QString& path)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(fd_, QFile::encodeName(path).constData(),
                            IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
    }
    ~AccessWatch() { ::close(fd_); }
    bool Touched() const
    {
        char buf[4096];
        // read returns a positive count only when at least one event is queued. Otherwise it
        // returns -1 at once because of IN_NONBLOCK.
        return ::read(fd_, buf, sizeof buf) > 0;
    }

private:
    int fd_;
};

QString TypeOf(const QString& path)
{
    struct stat st {};
    // lstat reports a link as a link without following it, so the check after the save can tell
    // whether the link itself was replaced.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    switch (st.st_mode & S_IFMT) {
    case S_IFIFO: return QStringLiteral("fifo");
    case S_IFSOCK: return QStringLiteral("socket");
    case S_IFDIR: return QStringLiteral("folder");
    case S_IFLNK: return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    case S_IFREG: return QStringLiteral("file");
    default: return QStringLiteral("other");
    }
}

} // namespace

TEST_F(SettingsFileTest, SomethingOtherThanAPlainFileIsNeitherOpenedNorReplaced)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        bool watch; // /dev/null is opened by everyone all the time
    };
    const Case cases[] = {
        { "fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0); }, true },
        { "socket",
          [](const QString& p) {
              const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
              sockaddr_un addr {};
              addr.sun_family = AF_UNIX;
              const QByteArray name = QFile::encodeName(p);
              ASSERT_LT(size_t(name.size()), sizeof addr.sun_path);
              std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
              ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
              ::close(fd);
          },
          true },
        { "folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, true },
        { "device", [](const QString& p) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), p)); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes both a folder and a file left by the previous case, because either kind may be
        // there.
        QDir(path_).removeRecursively();
        QFile::remove(path_);
        c.make(path_);
        const QString type = TypeOf(path_);
        AccessWatch watch(path_);

        // A FIFO opened for reading would wait for a writer for ever.
        auto load = std::async(std::launch::async, [&] {
            TSettings record {};
            const SettingsSource source = LoadSettings(record, path_);
            TSettings defaults {};
            SetDefaultSettings(defaults);
            return source == SettingsSource::NotAFile && std::memcmp(&record, &defaults, sizeof record) == 0;
        });
        if (load.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
            ADD_FAILURE() << "loading blocked";
            // Opening the FIFO for writing, without blocking, releases a reader stuck in open.
            // Waiting afterwards keeps the future's destructor from blocking.
            const int writer = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK);
            load.wait();
            ::close(writer);
            continue;
        }
        EXPECT_TRUE(load.get()) << "the defaults, and the path reported as no plain file";

        QString error;
        // A failed save must leave the path's type unchanged, cause no watched event, and leave no
        // temporary file.
        EXPECT_FALSE(WriteSettings(CustomRecord(), path_, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(TypeOf(path_), type);
        if (c.watch) {
            EXPECT_FALSE(watch.Touched());
        }
        EXPECT_EQ(FolderEntries().filter(QStringLiteral(".saving-")), QStringList {}) << "no temporary file left";
    }
    QDir(path_).removeRecursively();
}

TEST_F(SettingsFileTest, UserIsToldOnceWhenTheSettingsCannotBeKept)
{
    // InitAppPaths puts SettingsFile in the test folder. A FIFO there makes the no-argument
    // LoadSettings fall back to the defaults and mark the settings as held in memory only, and
    // WriteSettings is then refused. Once the FIFO is removed and the settings are loaded again,
    // the flag is cleared and no notice is queued.
    InitAppPaths(dir_.path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(SettingsFile).constData(), 0644), 0);
    LoadSettings();
    EXPECT_TRUE(SettingsInMemoryOnly());
    EXPECT_EQ(Settings.CityName.Get(), QStringLiteral("seoul"));
    EXPECT_EQ(TakeSettingsNotice(), QString::fromUtf8("Kivora.ini가 일반 파일이 아니어서 설정을 저장할 수 없습니다!"));
    EXPECT_EQ(TakeSettingsNotice(), QString()) << "told once";
    EXPECT_FALSE(WriteSettings());

    QFile::remove(SettingsFile);
    LoadSettings();
    EXPECT_FALSE(SettingsInMemoryOnly());
    EXPECT_EQ(TakeSettingsNotice(), QString());
    EXPECT_TRUE(WriteSettings());
}

TEST_F(SettingsFileTest, SavesAtTheSameTimeEachSucceed)
{
    // Threads of one process and two processes save into the same folder.
    constexpr int Threads = 4;
    constexpr int SavesEach = 60;
    const auto record = [](int writer, int save) {
        TSettings s = CustomRecord();
        // FontSize holds writer × 1000 + save. For example, 5059 means writer 5, save 59, so the
        // final file can name the record it should hold.
        s.FontSize = writer * 1000 + save;
        return s;
    };
    const auto saveMany = [&](int firstWriter, int writers) {
        std::atomic<int> failures { 0 };
        std::vector<std::thread> threads;
        for (int w = firstWriter; w < firstWriter + writers; ++w) {
            threads.emplace_back([&, w] {
                for (int i = 0; i < SavesEach; ++i) {
                    QString error;
                    if (!WriteSettings(record(w, i), path_, &error)) {
                        ++failures;
                        std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
                    }
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        return failures.load();
    };
    // The fork happens before this process starts any threads. The child runs writers 4 to 7 and
    // reports through its exit code.
    const pid_t other = ::fork();
    if (other == 0)
        ::_exit(saveMany(Threads, Threads) == 0 ? 0 : 1);
    EXPECT_EQ(saveMany(0, Threads), 0);
    int status = 0;
    ::waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's saves";

    const QByteArray last = ReadFile(path_);
    ASSERT_EQ(last.size(), qsizetype(SettingsRecordSize));
    TSettings read {};
    std::memcpy(&read, last.constData(), sizeof read);
    // Rebuilding the named record and comparing all its bytes shows that the file holds one save
    // whole, not a mix of two saves.
    EXPECT_EQ(Bytes(record(read.FontSize / 1000, read.FontSize % 1000)), last) << "one whole record";
    EXPECT_EQ(FolderEntries(), QStringList { QStringLiteral("Kivora.ini") });
}

// A settings file kept elsewhere through a link (a synced folder, say) is
// saved where the link leads; the link stays a link.
TEST_F(SettingsFileTest, ASaveThroughALinkWritesWhereItLeads)
{
    const QString real = dir_.filePath(QStringLiteral("synced/kivora.bin"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(real).path()));
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> links; // link, what it points at
        bool targetExists;
    };
    const Case cases[] = {
        { "a relative link", { { path_, QStringLiteral("synced/kivora.bin") } }, true },
        { "an absolute link", { { path_, real } }, true },
        { "a link to a link", { { path_, QStringLiteral("middle") }, { dir_.filePath("middle"), real } }, true },
        { "a link to nothing yet", { { path_, real } }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(real);
        QFile::remove(dir_.filePath("middle"));
        QFile::remove(path_);
        if (c.targetExists)
            WriteFile(real, DefaultFileImage());
        for (const auto& [link, target] : c.links)
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);

        QString error;
        ASSERT_TRUE(WriteSettings(CustomRecord(), path_, &error)) << error.toStdString();
        for (const auto& [link, target] : c.links)
            EXPECT_EQ(QFile::symLinkTarget(link), QFileInfo(QFileInfo(link).path(), target).absoluteFilePath());
        EXPECT_EQ(ReadFile(real), Bytes(CustomRecord()));
        // No temporary file may stay behind in the target's folder.
        EXPECT_EQ(QDir(QFileInfo(real).path()).entryList(QDir::Files | QDir::Hidden), QStringList { "kivora.bin" });
        TSettings loaded {};
        EXPECT_EQ(LoadSettings(loaded, path_), SettingsSource::File);
        EXPECT_EQ(Bytes(loaded), Bytes(CustomRecord()));
    }

    // Links that go round in a circle are left as they are.
    QFile::remove(path_);
    // A link that points at its own name can never be resolved, so the save must fail and leave
    // the link as it was.
    ASSERT_EQ(::symlink("Kivora.ini", QFile::encodeName(path_).constData()), 0);
    QString error;
    EXPECT_FALSE(WriteSettings(CustomRecord(), path_, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QFile::symLinkTarget(path_), path_);
}
