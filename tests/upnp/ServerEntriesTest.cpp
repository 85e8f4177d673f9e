// What the program takes from a DIDL-Lite answer, and which items the
// browser lists for a media kind.
#include "dialogs/ServerRows.h"
#include "upnp/ServerEntries.h"

#include <gtest/gtest.h>

namespace {

// Wraps the given object elements in a DIDL-Lite root that declares the default, dc and upnp
// namespaces, so each case writes only its containers and items and the prefixed tags still
// resolve.
QByteArray Didl(const char* objects)
{
    return QByteArray(R"(<DIDL-Lite xmlns="urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/" )"
                      R"(xmlns:dc="http://purl.org/dc/elements/1.1/" )"
                      R"(xmlns:upnp="urn:schemas-upnp-org:metadata-1-0/upnp/">)")
        + objects + "</DIDL-Lite>";
}

// One parsing case: a label printed with every failure, the object elements to wrap, and the
// entries expected back, in document order.
struct ParseCase {
    const char* what;
    const char* objects;
    std::vector<upnp::ServerEntry> expected;
};

// Builds the entry expected for a container: only Container, Id and Title are set, so every other
// field must come back default-constructed from the parser.
upnp::ServerEntry Folder(const char* id, const char* title)
{
    upnp::ServerEntry e;
    e.Container = true;
    e.Id = QString::fromUtf8(id);
    e.Title = QString::fromUtf8(title);
    return e;
}

// Builds the entry expected for an item with a fetchable resource; Container stays false, and
// artist, album, art and subtitle stay empty unless a case sets them afterwards.
upnp::ServerEntry Item(const char* id, const char* title, const char* url, const char* mime)
{
    upnp::ServerEntry e;
    e.Id = QString::fromUtf8(id);
    e.Title = QString::fromUtf8(title);
    e.Url = QString::fromUtf8(url);
    e.MimeType = QString::fromUtf8(mime);
    return e;
}

// Compares field by field rather than as a whole, so a failure names the differing field and
// carries the case label.
void ExpectSame(const upnp::ServerEntry& got, const upnp::ServerEntry& want, const char* what)
{
    EXPECT_EQ(got.Container, want.Container) << what;
    EXPECT_EQ(got.Id, want.Id) << what;
    EXPECT_EQ(got.Title, want.Title) << what;
    EXPECT_EQ(got.Url, want.Url) << what;
    EXPECT_EQ(got.MimeType, want.MimeType) << what;
    EXPECT_EQ(got.Artist, want.Artist) << what;
    EXPECT_EQ(got.Album, want.Album) << what;
    EXPECT_EQ(got.AlbumArtUrl, want.AlbumArtUrl) << what;
    EXPECT_EQ(got.SubtitleUrl, want.SubtitleUrl) << what;
}

TEST(ServerEntries, TakesContainersItemsAndTheirFetchableResources)
{
    // These two expectations are built before the table because they need fields that Item does
    // not set: tags and art for the song, a subtitle address for the film.
    upnp::ServerEntry song = Item("s1", "사랑", "http://10.0.0.2/a.mp3", "audio/mpeg");
    song.Artist = QString::fromUtf8("가수");
    song.Album = QString::fromUtf8("앨범");
    song.AlbumArtUrl = "http://10.0.0.2/art/1.jpg";
    upnp::ServerEntry film = Item("v1", "Film", "http://10.0.0.2/v.mkv", "video/x-matroska");
    film.SubtitleUrl = "http://10.0.0.2/v.srt";
    // The cases show which resource wins: an rtsp resource is skipped for a later http-get one; an
    // item whose only resource is internal: gets an empty Url and MimeType and loses its file:
    // art; a text/srt resource on a video fills SubtitleUrl, not Url; and of two image resources,
    // the first is kept.
    const std::vector<ParseCase> cases {
        { "a folder and a song with its tags",
          R"(<container id="c1" parentID="0" restricted="1"><dc:title>재즈</dc:title></container>)"
          R"(<item id="s1" parentID="c1" restricted="1"><dc:title>사랑</dc:title><upnp:artist>가수</upnp:artist>)"
          R"(<upnp:album>앨범</upnp:album><upnp:albumArtURI>http://10.0.0.2/art/1.jpg</upnp:albumArtURI>)"
          R"(<upnp:class>object.item.audioItem.musicTrack</upnp:class>)"
          R"(<res protocolInfo="http-get:*:audio/mpeg:*">http://10.0.0.2/a.mp3</res></item>)",
          { Folder("c1", "재즈"), song } },
        { "an RTSP resource is passed over for the http one after it",
          R"(<item id="i2" parentID="0"><dc:title>b</dc:title>)"
          R"(<res protocolInfo="rtsp-rtp-udp:*:audio/mpeg:*">rtsp://10.0.0.2/b</res>)"
          R"(<res protocolInfo="http-get:*:audio/mpeg:*">http://10.0.0.2/b.mp3</res></item>)",
          { Item("i2", "b", "http://10.0.0.2/b.mp3", "audio/mpeg") } },
        { "an item with no http resource has no address; a file: art is dropped",
          R"(<item id="i3" parentID="0"><dc:title>c</dc:title><upnp:albumArtURI>file:///etc/passwd</upnp:albumArtURI>)"
          R"(<res protocolInfo="internal:*:audio/mpeg:*">file:///srv/c.mp3</res></item>)",
          { Item("i3", "c", "", "") } },
        { "a video's text resource is its subtitle, not its picture",
          R"(<item id="v1" parentID="0"><dc:title>Film</dc:title>)"
          R"(<res protocolInfo="http-get:*:video/x-matroska:*">http://10.0.0.2/v.mkv</res>)"
          R"(<res protocolInfo="http-get:*:text/srt:*">http://10.0.0.2/v.srt</res></item>)",
          { film } },
        { "the first picture resource is the original, not the thumbnail after it",
          R"(<item id="p1" parentID="0"><dc:title>p</dc:title>)"
          R"(<res protocolInfo="http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_LRG">http://10.0.0.2/p.jpg</res>)"
          R"(<res protocolInfo="http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN">http://10.0.0.2/p_tn.jpg</res></item>)",
          { Item("p1", "p", "http://10.0.0.2/p.jpg", "image/jpeg") } },
    };
    for (const ParseCase& c : cases) {
        // ok starts false, so a parser that never writes it fails EXPECT_TRUE.
        bool ok = false;
        const std::vector<upnp::ServerEntry> got = upnp::ParseDidlLite(Didl(c.objects), &ok);
        EXPECT_TRUE(ok) << c.what;
        // ASSERT ends the test on a count mismatch, so the index loop below never reads past
        // either vector.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i)
            ExpectSame(got[i], c.expected[i], c.what);
    }
}

TEST(ServerEntries, DamagedAnswerIsNotTakenAsComplete)
{
    // The three answers are plain text, an HTML error page and an empty array; none holds a
    // DIDL-Lite root.
    for (const QByteArray& bad : { QByteArray("not xml at all"), QByteArray("<html><body>500</body></html>"), QByteArray() }) {
        // ok starts true, so each case passes only if the parser writes false itself.
        bool ok = true;
        upnp::ParseDidlLite(bad, &ok);
        EXPECT_FALSE(ok) << bad.constData();
    }
}

// The address decides first, lowercased (22.MP3 gives mp3). With no extension in the address, the
// MIME type is mapped, and an unknown type gives an empty string. In dir.v2/file the dot belongs
// to a directory, so image/jpeg decides and gives jpg.
TEST(ServerEntries, ExtensionComesFromTheAddressElseTheMimeType)
{
    const struct {
        const char* url;
        const char* mime;
        const char* ext;
    } cases[] = {
        { "http://h/MediaItems/22.MP3", "audio/mpeg", "mp3" },
        { "http://h/stream?id=7", "audio/x-ms-wma", "wma" },
        { "http://h/get/7", "video/x-matroska", "mkv" },
        { "http://h/get/8", "application/octet-stream", "" },
        { "http://h/dir.v2/file", "image/jpeg", "jpg" },
    };
    for (const auto& c : cases) {
        upnp::ServerEntry e = Item("x", "x", c.url, c.mime);
        EXPECT_EQ(upnp::ExtensionOf(e), QString(c.ext)) << c.url;
    }
}

// Going by these cases, filter 2 takes audio/mpeg and a .flac address, filter 1 takes video/mp4,
// filter 3 takes image/png, and filter 0 takes text/plain. A known MIME type outranks the address:
// audio/mpeg at a .mp4 address still fails filter 1. The extension counts only under
// application/octet-stream, and an item with an empty Url is never listed.
TEST(ServerEntries, BrowserListsAnItemByItsMimeTypeThenByItsExtension)
{
    const struct {
        const char* url;
        const char* mime;
        int filter;
        bool listed;
    } cases[] = {
        { "http://h/1", "audio/mpeg", 2, true },
        { "http://h/1", "audio/mpeg", 1, false },
        { "http://h/1.mp4", "audio/mpeg", 1, false }, // the type says what it is
        { "http://h/1", "video/mp4", 1, true },
        { "http://h/1", "image/png", 3, true },
        { "http://h/1.flac", "application/octet-stream", 2, true },
        { "http://h/1.txt", "application/octet-stream", 2, false },
        { "http://h/1", "text/plain", 0, true },
        { "", "audio/mpeg", 2, false }, // nothing to fetch
    };
    for (const auto& c : cases) {
        const upnp::ServerEntry e = Item("x", "x", c.url, c.mime);
        EXPECT_EQ(dialogs::ServerEntryPasses(e, c.filter), c.listed) << c.url << " " << c.mime << " " << c.filter;
    }
    // A container fails even filter 0, which accepted text/plain above.
    EXPECT_FALSE(dialogs::ServerEntryPasses(Folder("c", "c"), 0));
}

TEST(ServerEntries, RowsKeepTheServersOrderFoldersFirst)
{
    // Items and folders are interleaved, and the titles are out of alphabetical order. With
    // FileFilter 2 the picture is dropped, and the expected rows are: back entry, then folders in
    // the server's order (B before A), then items in the server's order (s2 before s1).
    const std::vector<upnp::ServerEntry> entries { Item("s2", "나중", "http://h/2.mp3", "audio/mpeg"), Folder("c2", "B"),
                                                   Item("s1", "가", "http://h/1.mp3", "audio/mpeg"), Folder("c1", "A"),
                                                   Item("p", "p", "http://h/p.jpg", "image/jpeg") };
    dialogs::ListingOptions options;
    options.FileFilter = 2;
    options.BackEntry = true;
    const std::vector<dialogs::FolderRow> rows = dialogs::ServerRows(entries, options);
    QStringList texts;
    for (const auto& r : rows)
        texts << r.Text;
    EXPECT_EQ(texts, QStringList({ dialogs::BackEntryText(), "[ B ]", "[ A ]", QString::fromUtf8("나중"), QString::fromUtf8("가") }));
    // Column2 holds a folder row's container id and an item row's address: row 1 is folder c2, and
    // row 3 is item s2.
    EXPECT_EQ(rows[1].Column2, "c2");
    EXPECT_EQ(rows[3].Column2, "http://h/2.mp3");

    options.ListFiles = false; // a folder is being chosen
    options.BackEntry = false;
    // With files off and no back entry, only the two folder rows remain.
    EXPECT_EQ(dialogs::ServerRows(entries, options).size(), 2u);
}

} // namespace
