// The media server list and browsing against a real MiniDLNA on 127.0.0.1.
#include "ServerFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>

namespace {

// Uses the shared server and the Connect helper from ServerSuite; the fixture adds nothing of its
// own.
class MediaServersTest : public ServerSuite {};

// Returns the first entry whose Title matches, or null if there is none. The pointer points into
// entries, so it is valid only while that vector lives.
const upnp::ServerEntry* Titled(const std::vector<upnp::ServerEntry>& entries, const QString& title)
{
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const upnp::ServerEntry& e) { return e.Title == title; });
    return it == entries.end() ? nullptr : &*it;
}

TEST_F(MediaServersTest, ServerAtItsAddressIsFoundUnderItsOwnName)
{
    upnp::MediaServers servers;
    int changes = 0;
    // Counts ServersChanged emissions; adding the single server must emit exactly one.
    QObject::connect(&servers, &upnp::MediaServers::ServersChanged, [&] { ++changes; });
    Connect(servers);
    ASSERT_EQ(servers.Servers().size(), 1u);
    EXPECT_EQ(servers.Servers()[0].Udn, MiniDlna::Udn);
    EXPECT_EQ(servers.Servers()[0].FriendlyName, QString::fromUtf8("거실 NAS"));
    EXPECT_EQ(changes, 1);
    // Connecting to a known address leaves the multicast search off.
    EXPECT_FALSE(servers.Discovery());
}

TEST_F(MediaServersTest, BrowsesFolderByFolderDownToTheSongsAndTheirTags)
{
    upnp::MediaServers servers;
    Connect(servers);
    // "0" is the id of the server's root container.
    const upnp::BrowseResult root = upnp::BrowseAndWait(servers, MiniDlna::Udn, "0");
    ASSERT_TRUE(root.Ok) << root.Error.toStdString();
    const upnp::ServerEntry* folders = Titled(root.Entries, "Browse Folders");
    ASSERT_NE(folders, nullptr);
    EXPECT_TRUE(folders->Container);

    // ContainerPath returns the root id followed by one id per title. For example, three titles
    // give four ids, with the folder's own id last.
    const QStringList jazz = ContainerPath(servers, { "Browse Folders", "Music", QString::fromUtf8("재즈") });
    ASSERT_EQ(jazz.size(), 4);
    const upnp::BrowseResult songs = upnp::BrowseAndWait(servers, MiniDlna::Udn, jazz.last());
    ASSERT_TRUE(songs.Ok) << songs.Error.toStdString();
    ASSERT_EQ(songs.Entries.size(), 2u);
    const upnp::ServerEntry* love = Titled(songs.Entries, QString::fromUtf8("사랑"));
    ASSERT_NE(love, nullptr);
    EXPECT_FALSE(love->Container);
    EXPECT_EQ(love->Artist, QString::fromUtf8("가수"));
    EXPECT_EQ(love->MimeType, "audio/mpeg");
    // An item's address is served by the same server, on the port it was started on.
    EXPECT_TRUE(love->Url.startsWith(QString("http://127.0.0.1:%1/").arg(server_->Port()))) << love->Url.toStdString();
    const upnp::ServerEntry* sea = Titled(songs.Entries, QString::fromUtf8("바다"));
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(sea->Artist, QString::fromUtf8("물결"));
    EXPECT_EQ(sea->Album, QString::fromUtf8("파도"));
    // ExtensionOf yields "wav" for this entry, given without a leading dot.
    EXPECT_EQ(upnp::ExtensionOf(*sea), "wav");

    const QStringList video = ContainerPath(servers, { "Browse Folders", "Video" });
    // For two titles the path holds three ids, so value(2) is the Video folder. If the path is
    // shorter, value gives an empty id, the browse fails, and the assertion reports it.
    const upnp::BrowseResult clips = upnp::BrowseAndWait(servers, MiniDlna::Udn, video.value(2));
    ASSERT_TRUE(clips.Ok);
    ASSERT_EQ(clips.Entries.size(), 1u);
    EXPECT_TRUE(clips.Entries[0].MimeType.startsWith("video/")) << clips.Entries[0].MimeType.toStdString();
    // The clip must carry a subtitle resource served from loopback.
    EXPECT_TRUE(clips.Entries[0].SubtitleUrl.startsWith("http://127.0.0.1")) << "no subtitle resource";
}

TEST_F(MediaServersTest, UnknownServerOrFolderIsAFailureNotAnEmptyFolder)
{
    upnp::MediaServers servers;
    Connect(servers);
    // An unknown UDN is a failure, and so is an unknown container id, which also yields no
    // entries. This keeps a failed browse apart from an empty folder.
    const upnp::BrowseResult unknownServer = upnp::BrowseAndWait(servers, "uuid:nobody", "0");
    EXPECT_FALSE(unknownServer.Ok);
    const upnp::BrowseResult unknownFolder = upnp::BrowseAndWait(servers, MiniDlna::Udn, "no-such-id");
    EXPECT_FALSE(unknownFolder.Ok);
    EXPECT_TRUE(unknownFolder.Entries.empty());
}

TEST(MediaServerLongFolder, FirstPageComesFirstThenTheWholeFolder)
{
    ASSERT_EQ(OwnNetworkFailure(), "");
    MiniDlna server;
    ASSERT_TRUE(MakeLibrary(server.MediaDir()));
    // A folder holding more items than one answer carries, which forces the browse to arrive in
    // pages.
    const QString many = server.MediaDir() + "/Many";
    ASSERT_TRUE(QDir().mkpath(many));
    const QString first = server.MediaDir() + QString::fromUtf8("/Music/재즈/1.mp3");
    constexpr int kSongs = 250;
    for (int i = 0; i < kSongs; ++i)
        ASSERT_TRUE(QFile::link(first, many + QString("/%1.mp3").arg(i, 3, 10, QLatin1Char('0'))));
    ASSERT_TRUE(server.Start());
    upnp::MediaServers servers;
    // Adds the server by its description address, without any search.
    servers.AddServerAt(server.DescriptionUrl());
    ASSERT_TRUE(PumpUntil([&] { return servers.Find(MiniDlna::Udn).has_value(); }));
    const QStringList path = ContainerPath(servers, { "Browse Folders", "Many" });
    ASSERT_EQ(path.size(), 3);
    QObject receiver;
    std::vector<std::pair<bool, std::size_t>> calls; // complete, entries
    // receiver is passed as the callback's receiving object. It stays alive on the stack until the
    // test ends.
    servers.Browse(
        MiniDlna::Udn, path.last(), [&](upnp::BrowseResult r) { calls.push_back({ r.Complete, r.Entries.size() }); }, &receiver);
    // Waits until the latest call reports Complete, that is, until the whole folder has arrived.
    ASSERT_TRUE(PumpUntil([&] { return !calls.empty() && calls.back().first; }));
    // Exactly two calls are expected: first an incomplete page with between 1 and 249 entries,
    // then one holding all 250.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].first);
    EXPECT_GT(calls[0].second, 0u);
    EXPECT_LT(calls[0].second, std::size_t(kSongs));
    EXPECT_EQ(calls[1].second, std::size_t(kSongs));
    // The waiting browse sees the whole folder only.
    EXPECT_EQ(upnp::BrowseAndWait(servers, MiniDlna::Udn, path.last()).Entries.size(), std::size_t(kSongs));
}

// A server that stops answering (frozen) or goes away (ended) while asked.
TEST(MediaServerGone, BrowseEndsWithinTheTimeOut)
{
    ASSERT_EQ(OwnNetworkFailure(), "");
    const struct {
        const char* what;
        bool freeze;
    } cases[] = { { "frozen", true }, { "ended", false } };
    for (const auto& c : cases) {
        MiniDlna server;
        ASSERT_TRUE(MakeLibrary(server.MediaDir()));
        ASSERT_TRUE(server.Start()) << c.what;
        upnp::MediaServers servers;
        servers.AddServerAt(server.DescriptionUrl());
        ASSERT_TRUE(PumpUntil([&] { return servers.Find(MiniDlna::Udn).has_value(); })) << c.what;
        // The timeout is set only after the server has been found, so it governs the browse below
        // and not the discovery.
        constexpr int timeoutMs = 1500;
        servers.SetBrowseTimeout(timeoutMs);
        // A frozen server still holds its socket but never answers. A stopped one is gone, so
        // connections to it fail at once.
        if (c.freeze)
            server.Freeze();
        else
            server.Stop();
        QElapsedTimer clock;
        clock.start();
        const upnp::BrowseResult r = upnp::BrowseAndWait(servers, MiniDlna::Udn, "0");
        EXPECT_FALSE(r.Ok) << c.what;
        // 1500 + 1000 = 2500 ms is the upper bound for either case.
        EXPECT_LT(clock.elapsed(), timeoutMs + 1000) << c.what;
        // Only the frozen server should end by the timer; the ended one fails without waiting for
        // it.
        EXPECT_EQ(r.TimedOut, c.freeze) << c.what;
    }
}

} // namespace
