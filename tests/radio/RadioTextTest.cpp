// The radio's readers of outside text: the channel list, the stream
// address check, station playlists and the in-band stream title.
#include "audio/engine/ffmpeg/IcyMetadata.h"
#include "audio/radio/RadioLinks.h"
#include "audio/radio/ReconnectPlan.h"
#include "dialogs/FolderListing.h"
#include "shell/RadioLayout.h"
#include "text/CodePage.h"

#include "QtPrinters.h"

#include <QElapsedTimer>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

using dialogs::FolderRow;
using dialogs::ParseChannelList;

// Builds a UTF-16 copy of the text with its byte order mark written explicitly in front, FF FE for
// little endian and FE FF for big endian, so the parser has to detect the encoding from the mark
// alone.
QByteArray Utf16(const QString& text, bool littleEndian)
{
    QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    return QByteArray(littleEndian ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder(text));
}

// Keeps only each row's name (Text) and second column, so whole parses can be compared with
// EXPECT_EQ as lists of pairs.
std::vector<std::pair<QString, QString>> Rows(const QByteArray& bytes)
{
    std::vector<std::pair<QString, QString>> rows;
    for (const FolderRow& r : ParseChannelList(bytes))
        rows.emplace_back(r.Text, r.Column2);
    return rows;
}

TEST(ChannelList, EncodingsAndLineEndsGiveTheSameRows)
{
    // Four lines: the url after the channel, the url before it, an empty line, and a channel with
    // no url.
    const QString list = QString::fromUtf8("<channel>가요 FM</channel><url>http://a/k</url>\r\n"
                                           "<url>mms://b/j</url> <channel>재즈</channel>\r\n"
                                           "\r\n"
                                           "<channel>이름만</channel>\r\n");
    // The order of the expected rows is the file's line order, which shows that no sorting happens
    // inside ParseChannelList.
    const std::vector<std::pair<QString, QString>> expected = {
        { QString::fromUtf8("가요 FM"), "http://a/k" },
        { QString::fromUtf8("재즈"), "mms://b/j" }, // url first equals channel first
        { "", "" },                                 // a blank line is a row too
        { QString::fromUtf8("이름만"), "" },
    };
    // The CR-only and LF-only copies change nothing but the line ends, so any difference in rows
    // can only come from how line breaks are found.
    QString crOnly = list;
    crOnly.replace("\r\n", "\r");
    QString lfOnly = list;
    lfOnly.replace("\r\n", "\n");
    // Every case is the same four lines in a different byte form. "no last line break" drops the
    // final CR LF with chopped(2), and its last row must still appear.
    const std::pair<const char*, QByteArray> cases[] = {
        { "code page 949", text::ToCodePage949(list) },
        { "utf-8 without mark", list.toUtf8() },
        { "utf-8 with mark", "\xEF\xBB\xBF" + list.toUtf8() },
        { "utf-16 le", Utf16(list, true) },
        { "utf-16 be", Utf16(list, false) },
        { "cr alone", text::ToCodePage949(crOnly) },
        { "lf alone", text::ToCodePage949(lfOnly) },
        { "no last line break", text::ToCodePage949(list.chopped(2)) },
    };
    // SCOPED_TRACE names the failing case, because all eight cases share one expectation.
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Rows(bytes), expected);
    }
}

TEST(ChannelList, DamagedListsGiveRowsWithoutLosingOthers)
{
    // A byte that is no code page 949 character spoils only its own text.
    const QByteArray badCp949 = text::ToCodePage949(QString::fromUtf8("<channel>방송</channel><url>http://x/</url>\n"))
        + "<channel>\x80\xFF</channel><url>http://y/</url>\n";
    // The first line is valid code page 949 and the second holds the bytes 80 FF inside its
    // channel tag. The test expects two rows: the good name intact and the damaged line's url
    // still read.
    const auto rows = Rows(badCp949);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, QString::fromUtf8("방송"));
    EXPECT_EQ(rows[1].second, "http://y/");

    // These cases check only that no field swallows a line break. Row counts and contents are left
    // open. The explicit lengths 6 and 23 keep the embedded NUL bytes that a C string would cut
    // off. The odd UTF-16 case adds a single byte after a little-endian text, so the length is
    // odd.
    const std::pair<const char*, QByteArray> cases[] = {
        { "tags never closed", "<channel>a<url>b\n" },
        { "closing before opening", "</channel>a<channel>\n" },
        { "odd utf-16 byte", QByteArray("\xFF\xFE<\0c\0", 6) + "\x01" },
        { "nul bytes", QByteArray("<channel>a\0b</channel>\n", 23) },
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        for (const auto& [name, url] : Rows(bytes)) {
            EXPECT_FALSE(name.contains('\n'));
            EXPECT_FALSE(url.contains('\n'));
        }
    }
}

// In code page 949 each line is 46 bytes. The loop stops at the first whole multiple at or past 10
// MiB: 227952 lines, 10485792 bytes. So the division at the check is exact.
TEST(ChannelList, TenMegabytesReadInLinearTime)
{
    QByteArray big;
    const QByteArray line = text::ToCodePage949(QString::fromUtf8("<channel>채널</channel><url>http://s/x</url>\r\n"));
    while (big.size() < 10 * 1024 * 1024)
        big += line;
    QElapsedTimer clock;
    clock.start();
    std::vector<FolderRow> rows = ParseChannelList(big);
    dialogs::SortRows(rows);
    EXPECT_EQ(rows.size(), std::size_t(big.size() / line.size()));
    // The 20 second bound also covers SortRows. It catches a quadratic slowdown, not a small
    // constant-factor one.
    EXPECT_LT(clock.elapsed(), 20000);
}

// The test expects the scheme to be matched without regard to case, surrounding spaces to be
// ignored and non-ASCII paths to pass. Local paths, other schemes, ffmpeg protocol forms such as
// concat: and subfile, and urls without a host are all turned away.
TEST(RadioLinks, OnlyHttpHttpsAndMmsReachTheStreamInput)
{
    const std::pair<const char*, bool> cases[] = {
        { "http://radio.example/live", true },
        { "HTTPS://radio.example:8443/a.mp3", true },
        { "mms://media.example/station", true },
        { "  http://radio.example/live  ", true },
        { "http://radio.example/라디오 채널.mp3", true },
        { "file:///etc/passwd", false },
        { "/home/user/song.mp3", false },
        { "ftp://radio.example/live", false },
        { "rtmp://radio.example/live", false },
        { "concat:http://a/|http://b/", false },
        { "subfile,,start,0,end,0,,:http://a/", false },
        { "http://", false },
        { "http:///nohost", false },
        { "", false },
    };
    for (const auto& [url, ok] : cases)
        EXPECT_EQ(audio::radio::IsRadioStreamUrl(QString::fromUtf8(url)), ok) << url;
}

// PLS: the entry numbered 1 wins, whatever its place in the file, and keys match without regard to
// case or spaces around '='. A relative entry resolves against the list's folder, dropping the
// list's query, while "/live.mp3" resolves to the host root. An M3U gives its first non-comment
// line, after a byte order mark and blank lines. A list with an HLS tag gives back the base url
// itself. A list with no entry gives an empty string.
TEST(RadioLinks, PlaylistsLeadToTheirFirstStream)
{
    const QString base = "http://host:8000/lists/station.pls?id=1";
    const std::pair<const char*, const char*> cases[] = {
        { "[playlist]\nNumberOfEntries=2\nFile2=http://b/2\nFile1=http://a/1\nTitle1=A\n", "http://a/1" },
        { "[Playlist]\r\nfile1 = http://a/1 \r\n", "http://a/1" },
        { "[playlist]\nFile1=stream.mp3\n", "http://host:8000/lists/stream.mp3" },
        { "[playlist]\nNumberOfEntries=0\n", "" },
        { "[playlist]\nFileX=http://a/\nFile=http://b/\n", "" },
        { "#EXTM3U\n#EXTINF:-1,Station\nhttp://c/live\nhttp://d/live\n", "http://c/live" },
        { "\xEF\xBB\xBF\r\n\r\n/live.mp3\r\n", "http://host:8000/live.mp3" },
        { "#EXTM3U\n#EXT-X-TARGETDURATION:6\nseg1.ts\n", "http://host:8000/lists/station.pls?id=1" },
        { "#EXTM3U\n# only comments\n", "" },
        { "", "" },
        { "<html><body>Not found</body></html>", "" },
    };
    for (const auto& [body, first] : cases)
        EXPECT_EQ(audio::radio::FirstPlaylistEntry(body, base), QString::fromUtf8(first)) << body;

    // Only the path's extension counts, without regard to case. ".m3u8" is not a playlist here,
    // and ".pls" inside the query is ignored.
    EXPECT_TRUE(audio::radio::IsPlaylistUrl("http://a/x/listen.PLS?sid=3"));
    EXPECT_TRUE(audio::radio::IsPlaylistUrl("http://a/x/listen.m3u"));
    EXPECT_FALSE(audio::radio::IsPlaylistUrl("http://a/x/listen.m3u8"));
    EXPECT_FALSE(audio::radio::IsPlaylistUrl("http://a/stream?format=.pls"));
}

// Icecast's own XSPF link and a station's ASX, well made and damaged: a
// playlist gives its first entry or nothing, never a part of the markup.
TEST(RadioLinks, XspfAndAsxLeadToTheirFirstEntry)
{
    // XSPF counts a location only inside trackList/track, and entities such as &amp; are decoded.
    // A bare '&', a mismatched closing tag, a missing end or a DOCTYPE with entities gives
    // nothing. The entity case would expand to 3 × 9 × 8 × 10 = 2160 characters. ASX matches tags
    // and attributes without regard to case and accepts either quote. A bare '&' in an ASX title
    // still lets the ref be read. An empty ref, or one whose href holds a line break, passes on to
    // the next entry. A ref outside an entry and an entryref are both ignored.
    const QString base = "http://host:8000/live.xspf";
    const QByteArray icecast = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<playlist xmlns=\"http://xspf.org/ns/0/\" version=\"1\">\n"
                               "  <title/><creator/>\n  <trackList>\n    <track>\n"
                               "      <location>http://host:8000/live</location>\n"
                               "      <annotation>Stream Title: x</annotation>\n"
                               "    </track>\n  </trackList>\n</playlist>\n";
    const std::pair<QByteArray, const char*> cases[] = {
        { icecast, "http://host:8000/live" },
        { "<playlist><trackList><track><location> mp3/a.mp3 </location></track>"
          "<track><location>http://b/</location></track></trackList></playlist>", "http://host:8000/mp3/a.mp3" },
        { "<playlist><trackList><track><title>no place</title></track><track><location>http://b/?a=1&amp;b=2</location>"
          "</track></trackList></playlist>", "http://b/?a=1&b=2" },
        { "<playlist><location>http://not-a-track/</location></playlist>", "" },
        { "<playlist><trackList><track><location>http://a/", "" },
        { "<playlist><trackList><track><location>http://a/?x&y</location></track></trackList></playlist>", "" },
        { "<playlist><trackList><track><location>http://a/</locat></track></trackList></playlist>", "" },
        { "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><playlist><trackList><track><location>&c;&c;&c;</location>"
          "</track></trackList></playlist>", "" },
        { "<ASX version=\"3.0\"><Title>S</Title><Entry><Ref HREF=\"mms://c/live\"/></Entry></ASX>", "mms://c/live" },
        { "<asx version='3.0'><entry><title>a & b</title><ref href='http://c/a?x=1&amp;y=2' /></entry></asx>",
          "http://c/a?x=1&y=2" },
        { "<asx><entry><ref/></entry><entry><REF href = \"second.mp3\"></entry></asx>", "http://host:8000/second.mp3" },
        { "<asx><ref href=\"http://outside/\"/><entryref href=\"http://elsewhere/x.asx\"/></asx>", "" },
        { "<asx><entry><ref href=\"http://c/never-closed></entry></asx>", "" },
        { "<asx><entry><ref href=\"http://c/\">", "" },
        { "<asx><entry><ref href=\"http://c/a\nb\"/></entry><entry><ref href=\"http://d/\"/></entry></asx>", "http://d/" },
        { "<playlist><trackList><track><location>http://c/a\r\nb</location></track></trackList></playlist>", "" },
        { "<!-- a station --><html><body><a href=\"http://c/\">listen</a></body></html>", "" },
    };
    for (const auto& [body, first] : cases)
        EXPECT_EQ(audio::radio::FirstPlaylistEntry(body, base), QString::fromUtf8(first)) << body.toStdString();

    // Same rule as for PLS and M3U: the last extension of the path decides, so ".xspf.mp3" is a
    // stream.
    EXPECT_TRUE(audio::radio::IsPlaylistUrl("http://a/live.xspf"));
    EXPECT_TRUE(audio::radio::IsPlaylistUrl("http://a/station.ASX?id=2"));
    EXPECT_FALSE(audio::radio::IsPlaylistUrl("http://a/live.xspf.mp3"));
}

// The default plan's expected waits are 1000 ms doubled once per attempt, 1000, 2000, 4000, 8000,
// 16000, then held at 30000. Attempt 5 would give 32000, and even attempt 1000000 gives 30000. A
// first wait of 0 stays 0 at attempt 7. With 300 and 500, attempt 1 gives 500, not 600.
TEST(ReconnectPlan, WaitsDoubleUpToTheLongest)
{
    using std::chrono::milliseconds;
    const audio::radio::ReconnectPlan plan;
    const std::pair<int, int> cases[] = { { 0, 1000 }, { 1, 2000 }, { 2, 4000 }, { 3, 8000 }, { 4, 16000 },
                                          { 5, 30000 }, { 6, 30000 }, { 1000000, 30000 } };
    for (const auto& [attempt, ms] : cases)
        EXPECT_EQ(audio::radio::WaitBeforeAttempt(plan, attempt), milliseconds(ms)) << attempt;
    EXPECT_EQ(audio::radio::WaitBeforeAttempt({ milliseconds(0), milliseconds(500), milliseconds(1000) }, 7), milliseconds(0));
    EXPECT_EQ(audio::radio::WaitBeforeAttempt({ milliseconds(300), milliseconds(500), milliseconds(1000) }, 1), milliseconds(500));
}

// The title runs from "StreamTitle='" to the closing "';" pair, not to the first quote, so "Don't"
// survives. The explicit length 28 keeps three NUL padding bytes after the text, and they must not
// reach the title. Both UTF-8 and code page 949 titles must decode. An unclosed title gives the
// rest of the block, and a line break becomes a space.
TEST(IcyMetadata, StreamTitleFromTheBlock)
{
    const std::pair<QByteArray, const char*> cases[] = {
        { "StreamTitle='Artist - Song';StreamUrl='';", "Artist - Song" },
        { QByteArray("StreamTitle='Don't Stop';\0\0\0\0", 28), "Don't Stop" },
        { "StreamTitle='" + QString::fromUtf8("아이유 - 밤편지").toUtf8() + "';", "아이유 - 밤편지" },
        { "StreamTitle='" + text::ToCodePage949(QString::fromUtf8("김광석 - 일어나")) + "';", "김광석 - 일어나" },
        { "StreamTitle='cut short", "cut short" },
        { "StreamTitle='';", "" },
        { "StreamUrl='http://x/';", "" },
        { "StreamTitle='line\nbreak';", "line break" },
        { "", "" },
    };
    for (const auto& [block, title] : cases)
        EXPECT_EQ(audio::ffmpeg::IcyStreamTitle(block), QString::fromUtf8(title)) << block.toStdString();
}

// The expected strip starts at y 730, 40 below the picture's bottom edge at 390 + 300 = 690. It is
// 120 high and as wide as the screen.
TEST(RadioLayout, StripUnderThePictureAndTextsCentred)
{
    // A 1920 x 1080 screen, a 400 x 300 radio picture centred, a 40 pixel waiting text.
    const QRect picture(760, 390, 400, 300);
    const QRect strip = shell::RadioStrip(1920, picture, 40);
    EXPECT_EQ(strip, QRect(0, 730, 1920, 120));

    // The name is centred: (1920 − 600) / 2 = 660. It sits at y 760, 30 into the strip.
    const shell::RadioTextPlaces alone = shell::PlaceRadioTexts(1920, strip, QSize(600, 60), QSize());
    EXPECT_EQ(alone.Strip, strip);
    EXPECT_EQ(alone.Name, QPoint(660, 760));

    // The title is centred by integer division: (1920 − 401) / 2 = 759. It sits at 826 = 760 + 60
    // + 6, below the name. The strip grows by 36, from 120 to 156, to hold it.
    const shell::RadioTextPlaces both = shell::PlaceRadioTexts(1920, strip, QSize(600, 60), QSize(401, 30));
    EXPECT_EQ(both.Strip, QRect(0, 730, 1920, 156));
    EXPECT_EQ(both.Name, QPoint(660, 760));
    EXPECT_EQ(both.Title, QPoint(759, 826));
}

} // namespace
