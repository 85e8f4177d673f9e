#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const TSettings& s) { return QByteArray(reinterpret_cast<const char*>(&s), sizeof s); }

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr uid_t UnprivilegedId = 65534;

// Files and folders the unprivileged child works on belong to it.
void GiveAway(const QString& path)
{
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
    return st.st_mode & 07777;
}

// The defaults as they must appear in the file, built from the documented
// layout rather than from the record type.
QByteArray DefaultFileImage()
{
    QByteArray image(1732, '\0');
    const auto put = [&](int offset, const QByteArray& bytes) { image.replace(offset, bytes.size(), bytes); };
    const auto putInt = [&](int offset, std::uint32_t v) {
        const char b[4] = { char(v), char(v >> 8), char(v >> 16), char(v >> 24) };
        put(offset, QByteArray(b, 4));
    };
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
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    void TearDown() override { ::chmod(QFile::encodeName(dir_.path()).constData(), 0755); }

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
    const mode_t mask = ::umask(0);
    ::umask(mask);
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
    WriteFile(path_, QByteArray(2000, '\x07'));
    // What a save killed halfway leaves behind, and a user's own copy.
    WriteFile(path_ + QStringLiteral(".saving-Ab12Cd"), QByteArray(900, '\x01'));
    WriteFile(path_ + QStringLiteral(".backup"), QByteArray(1732, '\x02'));
    ::chmod(QFile::encodeName(path_).constData(), 0600);
    TSettings record {};
    LoadSettings(record, path_);
    EXPECT_EQ(record.Language, 0x07070707);
    ASSERT_TRUE(WriteSettings(record, path_));
    EXPECT_EQ(ReadFile(path_), QByteArray(1732, '\x07'));
    EXPECT_EQ(FolderEntries(), (QStringList { QStringLiteral("Kivora.ini"), QStringLiteral("Kivora.ini.backup") }));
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
        EXPECT_EQ(ReadFile(path_), Bytes(old));
        EXPECT_EQ(FolderEntries(), QStringList { QStringLiteral("Kivora.ini") });
        EXPECT_EQ(changed.FontSize, 12) << "the record in memory keeps its values";
    }
    {
        SCOPED_TRACE("the folder is read-only");
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0555);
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
        SCOPED_TRACE("a missing file in a read-only folder still gives the defaults in memory");
        QFile::remove(path_);
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0555);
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
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&record.CityName), 9), QByteArray("\x05ulsannam"));
    EXPECT_EQ(record.CityName.Get(), QStringLiteral("ulsan"));

    // The same through the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kivora.ini"));
    ASSERT_TRUE(WriteSettings(record, path));
    TSettings back {};
    LoadSettings(back, path);
    EXPECT_EQ(back.CityName.Get(), QStringLiteral("ulsan"));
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

TEST(ShortText, DamagedLengthByteReadsAtMostTheCapacity)
{
    TShortText<40> t {};
    t.Length = 255;
    std::memset(t.Chars, 'z', sizeof t.Chars);
    EXPECT_EQ(t.Get(), QString(40, QLatin1Char('z')));
}
