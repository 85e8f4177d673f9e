/*
 * Exercises the home-network file, which lives in the USER folder apart from the settings record.
 * It holds a server-discovery switch and optional music, photos and video server folders, each
 * with a udn, ordered container ids and a name. Each fixture test works in a fresh temporary
 * directory. The tests cover the round trip through WriteHomeNetwork and ReadHomeNetwork,
 * ParseHomeNetwork on damaged text, rewrites that keep unknown lines in place, oversized files,
 * FIFOs and read-only files, and the Changed notifier driven by LoadHomeNetwork and
 * SetCurrentHomeNetwork.
 */
#include "config/HomeNetwork.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using config::HomeNetwork;
using config::ServerFolder;

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives empty bytes, so comparisons need no separate open check.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed ASSERT here returns only from this helper; the calling test goes on and fails on
    // its later checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

ServerFolder Jazz()
{
    // Several container ids in order and a name with spaces and slashes, which the writer must
    // keep as plain UTF-8 text.
    return { QStringLiteral("uuid:4d696e69-444c-164e-9d41-b827eb000001"),
             { QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1$4") },
             QString::fromUtf8("거실 NAS / 음악 / 재즈") };
}

class HomeNetworkFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // USER does not exist until a write makes it, so tests that put bytes there themselves call
    // mkpath first.
    QString Folder() const { return dir_.path() + QStringLiteral("/USER"); }
    QString File() const { return Folder() + QLatin1Char('/') + QLatin1String(config::HomeNetworkFileName); }
    QTemporaryDir dir_;
};

// Neither the folder nor the file exists, and reading gives the defaults: discovery off and no
// folders.
TEST_F(HomeNetworkFile, MissingFileGivesDiscoveryOffAndNoServerFolders)
{
    const HomeNetwork read = config::ReadHomeNetwork(Folder());
    EXPECT_FALSE(read.discoverServers);
    EXPECT_FALSE(read.music || read.photos || read.video);
}

TEST_F(HomeNetworkFile, WhatIsWrittenReadsBackTheSame)
{
    HomeNetwork network;
    network.discoverServers = true;
    network.music = Jazz();
    // Bytes a line cannot carry as they are, and blanks at the ends.
    network.video = ServerFolder { QStringLiteral("uuid:x"), { QStringLiteral("0"), QStringLiteral(" 100%\n$2 ") },
                                   QStringLiteral("\t영화=#1\r ") };
    ASSERT_TRUE(config::WriteHomeNetwork(Folder(), network)); // the USER folder is made
    EXPECT_EQ(config::ReadHomeNetwork(Folder()), network);
    // A name that needs no escaping is written as it stands, on its own music.name line.
    EXPECT_TRUE(ReadFile(File()).contains(QString::fromUtf8("music.name=거실 NAS / 음악 / 재즈\n").toUtf8()));

    network.discoverServers = false;
    network.music.reset();
    ASSERT_TRUE(config::WriteHomeNetwork(Folder(), network));
    EXPECT_EQ(config::ReadHomeNetwork(Folder()), network);
    // Dropping a folder drops every line with its prefix, not only its values.
    EXPECT_FALSE(ReadFile(File()).contains("music."));
}

TEST_F(HomeNetworkFile, DamagedTextReadsWhatItCanAndDefaultsTheRest)
{
    struct Case {
        const char* why;
        QByteArray text;
        bool discover;
        bool music;
    };
    // A valid music folder placed after the switch line shows that a bad line spoils only itself.
    const QByteArray folder = "music.udn=uuid:a\nmusic.container=0\n";
    // These cases expect the following: keys match only in lower case, while switch words ignore
    // case; blanks around key and value and a CRLF ending are allowed; a leading byte-order mark
    // is skipped; a later line overrides an earlier one; values are percent-decoded, and a cut-off
    // escape or bytes that are not UTF-8 drop that value; a folder needs a udn and a non-empty
    // container; lines opening with # or ; are comments.
    const Case cases[] = {
        { "empty", "", false, false },
        { "binary junk", QByteArray("\x00\xff\xfe=\x01\n\x80", 7), false, false },
        { "no equals sign", "discover-servers on\n" + folder, false, true },
        { "unknown switch word", "discover-servers=maybe\n" + folder, false, true },
        { "switch in capitals, CRLF, blanks", "  DISCOVER-SERVERS = ON\r\n", false, false },
        { "switch word in capitals", "discover-servers = ON\r\n" + folder, true, true },
        { "byte-order mark", "\xEF\xBB\xBF" "discover-servers=yes\n", true, false },
        { "last value wins", "discover-servers=on\ndiscover-servers=0\n", false, false },
        { "cut-off escape", "discover-servers=o%6\n" + folder, false, true },
        { "escape spelling the word", "discover-servers=o%6e\n", true, false },
        { "value not UTF-8", "discover-servers=on\nmusic.udn=\xC0\xAF\nmusic.container=0\n", true, false },
        { "folder without containers", "music.udn=uuid:a\nmusic.name=x\n", false, false },
        { "folder without udn", "music.container=0\n", false, false },
        { "empty container skipped", "music.udn=uuid:a\nmusic.container=\n", false, false },
        { "comments and no final newline", "# on\n;discover-servers=off\ndiscover-servers=on", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Parsing works on the bytes alone, with no file involved.
        const HomeNetwork read = config::ParseHomeNetwork(c.text);
        EXPECT_EQ(read.discoverServers, c.discover);
        EXPECT_EQ(read.music.has_value(), c.music);
        EXPECT_FALSE(read.photos || read.video);
    }
}

TEST_F(HomeNetworkFile, ContainerIdsKeepTheirOrderAcrossOtherLines)
{
    // The udn may come after the first container, and unknown lines may lie between; the
    // containers keep their file order.
    const HomeNetwork read = config::ParseHomeNetwork(
        "photos.container=0\nphotos.udn=uuid:b\nsomething=else\nphotos.container=3$7\nphotos.container=3$7$9\n");
    ASSERT_TRUE(read.photos);
    EXPECT_EQ(read.photos->containerIds, (QStringList { "0", "3$7", "3$7$9" }));
    EXPECT_EQ(read.photos->udn, QStringLiteral("uuid:b"));
}

TEST_F(HomeNetworkFile, RewritingKeepsEveryLineItDoesNotKnowInItsPlace)
{
    ASSERT_TRUE(QDir().mkpath(Folder()));
    const QByteArray old = "# 손으로 쓴 줄\n"
                           "later-version.key=1\n"
                           "discover-servers=off\n"
                           "music.udn=uuid:old\n"
                           "music.container=0\n"
                           "not a setting at all\r\n"
                           "photos.extra=kept\n"
                           "\xff\xfe raw bytes\n";
    WriteFile(File(), old);
    HomeNetwork network;
    network.discoverServers = true;
    network.photos = Jazz();
    ASSERT_TRUE(config::WriteHomeNetwork(Folder(), network));
    // The new switch and folder lines take the place of the first known line, switch first, and
    // the old music lines go. Every other line stays byte for byte where it was, including the
    // CRLF line, the raw bytes and "photos.extra", which only shares a folder's prefix.
    const QByteArray expected = "# 손으로 쓴 줄\n"
                                "later-version.key=1\n"
                                "discover-servers=on\n"
                                "photos.udn=uuid:4d696e69-444c-164e-9d41-b827eb000001\n"
                                "photos.container=0\n"
                                "photos.container=1\n"
                                "photos.container=1$4\n"
                                "photos.name=" + QString::fromUtf8("거실 NAS / 음악 / 재즈").toUtf8() + "\n"
                                "not a setting at all\r\n"
                                "photos.extra=kept\n"
                                "\xff\xfe raw bytes\n";
    EXPECT_EQ(ReadFile(File()), expected);
    // The rewritten file reads back as exactly what was written, despite the unknown lines around
    // it.
    EXPECT_EQ(config::ReadHomeNetwork(Folder()), network);
}

TEST_F(HomeNetworkFile, OversizedFileReadsAsDefaultsAndIsKeptAsideWhenWritten)
{
    ASSERT_TRUE(QDir().mkpath(Folder()));
    // The file is twenty bytes past the limit, with a valid switch line first that must still be
    // ignored.
    const QByteArray big = "discover-servers=on\n" + QByteArray(config::MaxHomeNetworkFileBytes, '#');
    WriteFile(File(), big);
    EXPECT_FALSE(config::ReadHomeNetwork(Folder()).discoverServers);

    HomeNetwork network;
    network.discoverServers = true;
    ASSERT_TRUE(config::WriteHomeNetwork(Folder(), network));
    // The rejected file is moved aside unchanged under the .damaged suffix, and a fresh file holds
    // the new values.
    EXPECT_EQ(ReadFile(File() + QStringLiteral(".damaged")), big);
    EXPECT_EQ(config::ReadHomeNetwork(Folder()), network);
}

TEST_F(HomeNetworkFile, WhatCannotBeReplacedSafelyIsLeftAlone)
{
    ASSERT_TRUE(QDir().mkpath(Folder()));
    HomeNetwork network;
    network.discoverServers = true;

    // A FIFO: opening it would wait for ever; it is neither read nor replaced.
    ASSERT_EQ(::mkfifo(QFile::encodeName(File()).constData(), 0600), 0);
    EXPECT_FALSE(config::ReadHomeNetwork(Folder()).discoverServers);
    QString error;
    EXPECT_FALSE(config::WriteHomeNetwork(Folder(), network, &error));
    // A failed write fills in the optional error text.
    EXPECT_FALSE(error.isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_TRUE(QFile::remove(File()));

    // A file the user made read-only keeps its lines.
    WriteFile(File(), "discover-servers=off\n");
    ASSERT_TRUE(QFile::setPermissions(File(), QFileDevice::ReadOwner));
    EXPECT_FALSE(config::WriteHomeNetwork(Folder(), network));
    EXPECT_EQ(ReadFile(File()), QByteArray("discover-servers=off\n"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(HomeNetworkFile, TheSettingsRecordIsNotTouched)
{
    // InitAppPaths points SettingsFile and UserFolder into the temporary directory, so nothing
    // outside it is written.
    InitAppPaths(dir_.path());
    TSettings record {};
    SetDefaultSettings(record);
    ASSERT_TRUE(WriteSettings(record, SettingsFile));
    const QByteArray before = ReadFile(SettingsFile);
    HomeNetwork network;
    network.discoverServers = true;
    network.music = Jazz();
    ASSERT_TRUE(config::WriteHomeNetwork(UserFolder, network));
    EXPECT_EQ(ReadFile(SettingsFile), before);
    // The record keeps its fixed size, so the home-network values cannot have been added to it.
    EXPECT_EQ(before.size(), qsizetype(SettingsRecordSize));
}

TEST_F(HomeNetworkFile, LoadingAtStartTellsTheListeners)
{
    InitAppPaths(dir_.path());
    HomeNetwork network;
    network.discoverServers = true;
    ASSERT_TRUE(config::WriteHomeNetwork(UserFolder, network));
    std::vector<bool> heard;
    QObject listener;
    // The listener is the connection's context object, so the connection ends when the listener is
    // destroyed at the end of the test.
    QObject::connect(config::HomeNetworkEvents(), &config::HomeNetworkNotifier::Changed, &listener,
                     [&](const HomeNetwork& now) { heard.push_back(now.discoverServers); });
    config::LoadHomeNetwork();
    EXPECT_TRUE(config::CurrentHomeNetwork().discoverServers);
    config::SetCurrentHomeNetwork({});
    EXPECT_FALSE(config::CurrentHomeNetwork().discoverServers);
    // The load and the later set each emit Changed once, in that order.
    EXPECT_EQ(heard, (std::vector<bool> { true, false }));
}

} // namespace
