/*
 * Tests how subtitle files are recognised, converted and found. InspectSubtitle looks only at
 * bytes and reports whether they are SAMI and which code page they use. InspectSubtitleFile adds
 * checks on the file's size and type. SubtitleForPlayer turns SAMI into UTF-8 with a cue count and
 * a cut flag, and TextSubtitleForPlayer does the same for other text subtitles. SubtitleRank and
 * SubtitleBeside choose the subtitle next to a video by its name. Each test runs a table of cases
 * in a loop under SCOPED_TRACE, with inputs built here from Korean text in several encodings.
 */
#include "VideoFixtures.h"
#include "video/SubtitleFile.h"
#include "video/SubtitleSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes the byte-order mark, then each 16-bit unit of the QString in the chosen byte order. For
// example, 'A' (0x0041) becomes 41 00 in little-endian and 00 41 in big-endian.
QByteArray Utf16(const QString& text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (const QChar c : text) {
        const char lo = static_cast<char>(c.unicode() & 0xFF);
        const char hi = static_cast<char>(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi);
        out.append(littleEndian ? hi : lo);
    }
    return out;
}

// One inspection case: the bytes, whether they must be taken as SAMI, and the code page name
// expected.
struct InspectCase {
    const char* name;
    QByteArray bytes;
    bool sami;
    const char* codePage;
};

TEST(SubtitleFile, TellsSamiAndItsCharacterSet)
{
    const QByteArray korean = videofixtures::SamiText(QString::fromUtf8("안녕하세요 나리온"), 0, 1000);
    const QByteArray srt = "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n";
    // SamiTagWindow blanks and then the tag, so the tag starts exactly at the window's size; this
    // is expected not to count as SAMI.
    const QByteArray lateTag = QByteArray(static_cast<int>(video::SamiTagWindow), ' ') + "<SAMI>";
    // The overlong, cut and surrogate cases keep IsSami true but fall back to cp949, so bytes that
    // are not valid UTF-8 change only the code page. An empty input reports utf-8 and not SAMI,
    // and a lone byte after a UTF-16 mark keeps utf-16le yet is not SAMI.
    const InspectCase cases[] = {
        { "CP949 without a marker", videofixtures::Cp949(korean), true, "cp949" },
        { "UTF-8 without a marker", korean, true, "utf-8" },
        { "UTF-8 with a byte-order mark", QByteArray("\xEF\xBB\xBF") + korean, true, "utf-8" },
        { "UTF-16LE", Utf16(QString::fromUtf8(korean), true), true, "utf-16le" },
        { "UTF-16BE", Utf16(QString::fromUtf8(korean), false), true, "utf-16be" },
        { "lower-case tag after blanks and a comment", "\r\n  <!-- x --><sami><body>", true, "utf-8" },
        { "SubRip text", srt, false, "utf-8" },
        { "the tag too far in", lateTag, false, "utf-8" },
        { "an overlong UTF-8 form is not UTF-8", QByteArray("<SAMI>\xC0\xBC"), true, "cp949" },
        { "a cut UTF-8 sequence at the end", QByteArray("<SAMI>\xEC\x95"), true, "cp949" },
        { "UTF-8 encoded surrogate", QByteArray("<SAMI>\xED\xA0\x80"), true, "cp949" },
        { "binary garbage", QByteArray("\x00\x01\xFF<\x00S\x00" "AMI", 11), false, "cp949" },
        { "an odd byte after a UTF-16 mark", QByteArray("\xFF\xFE<", 3), false, "utf-16le" },
        { "empty", QByteArray(), false, "utf-8" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Passes a pointer and an explicit length, so zero bytes inside, as in the 11-byte garbage
        // case, reach the inspector.
        const auto info = video::InspectSubtitle(c.bytes.constData(), static_cast<std::size_t>(c.bytes.size()));
        EXPECT_EQ(info.IsSami, c.sami);
        // CodePage is a C string, so it is compared by its characters.
        EXPECT_STREQ(info.CodePage, c.codePage);
    }
}

TEST(SubtitleFile, ReadsOnlyPlainFilesOfSubtitleSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QString::fromUtf8("자막 파일.smi"));
    // A name with Korean letters and a blank checks that the path reaches the file unchanged.
    ASSERT_TRUE(videofixtures::WriteFile(good, videofixtures::Cp949(videofixtures::SamiText("x", 0, 1))));
    const auto info = video::InspectSubtitleFile(good);
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->IsSami);

    // One byte over the limit, with a SAMI head: still refused.
    const QString big = dir.filePath("big.smi");
    QByteArray bytes = videofixtures::SamiText("x", 0, 1);
    // Pads with 'a' so that the total is exactly MaxSubtitleBytes + 1: a head of N bytes plus
    // MaxSubtitleBytes + 1 − N bytes.
    bytes.append(QByteArray(static_cast<qsizetype>(video::MaxSubtitleBytes) + 1 - bytes.size(), 'a'));
    ASSERT_TRUE(videofixtures::WriteFile(big, bytes));
    EXPECT_FALSE(video::InspectSubtitleFile(big).has_value());
    // With one byte fewer the file is exactly MaxSubtitleBytes long and is accepted, so the limit
    // itself is allowed.
    bytes.chop(1);
    ASSERT_TRUE(videofixtures::WriteFile(big, bytes));
    EXPECT_TRUE(video::InspectSubtitleFile(big).has_value());

    // A named pipe nobody writes to must not block the player.
    const QString fifo = dir.filePath("pipe.smi");
    // Nothing ever opens this FIFO for writing, so the inspection has to return without waiting on
    // it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(video::InspectSubtitleFile(fifo).has_value());
    // A missing file and a directory give no result either.
    EXPECT_FALSE(video::InspectSubtitleFile(dir.filePath("missing.smi")).has_value());
    EXPECT_FALSE(video::InspectSubtitleFile(dir.path()).has_value());
}

// What the player is handed: the text in UTF-8 whatever it was written in,
// and no more cues than a film has.
TEST(SubtitleFile, ThePlayerGetsUtf8AndAtMostTheCueLimit)
{
    const QString korean = QString::fromUtf8("<SAMI><BODY><SYNC Start=0><P>안녕하세요<SYNC Start=2000><P>&nbsp;</BODY></SAMI>");
    QString many = QStringLiteral("<SAMI><BODY>\n");
    // Makes five cues more than the limit, one every 10 ms.
    for (std::size_t cue = 0; cue < video::MaxSubtitleCues + 5; ++cue)
        many += QString::fromUtf8("<sync start=%1><p>가\n").arg(cue * 10);
    many += QStringLiteral("</BODY></SAMI>\n");
    // The expected output keeps the text before the SYNC whose start is MaxSubtitleCues * 10,
    // which is the first MaxSubtitleCues cues, and closes it with "\n</BODY>\n</SAMI>\n".
    QString kept = many.left(int(many.indexOf(QStringLiteral("<sync start=%1>").arg(video::MaxSubtitleCues * 10))));
    kept += QStringLiteral("\n</BODY>\n</SAMI>\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
        std::size_t cues;
        bool cut;
    };
    // Every encoding of the Korean text must come out as the same QString. In the zero-byte case
    // the 26 bytes include the zero, and the output drops it ("ab"). Cut is true only in the two
    // cases over the limit.
    const Case cases[] = {
        { "UTF-8", korean.toUtf8(), korean, 2, false },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + korean.toUtf8(), korean, 2, false },
        { "code page 949", videofixtures::Cp949(korean.toUtf8()), korean, 2, false },
        { "UTF-16 little-endian", Utf16(korean, true), korean, 2, false },
        { "UTF-16 big-endian", Utf16(korean, false), korean, 2, false },
        { "a zero byte inside", QByteArray("<SAMI><SYNC Start=1><P>a\0b", 26), QStringLiteral("<SAMI><SYNC Start=1><P>ab"), 1, false },
        { "too many cues in code page 949", videofixtures::Cp949(many.toUtf8()), kept, video::MaxSubtitleCues, true },
        { "too many cues in UTF-16", Utf16(many, false), kept, video::MaxSubtitleCues, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto subtitle = video::SubtitleForPlayer(c.bytes.constData(), std::size_t(c.bytes.size()));
        ASSERT_TRUE(subtitle.has_value());
        EXPECT_EQ(QString::fromUtf8(subtitle->Utf8), c.text);
        EXPECT_EQ(subtitle->Cues, c.cues);
        EXPECT_EQ(subtitle->Cut, c.cut);
    }
    const QByteArray srt = "1\r\n00:00:00,000 --> 00:00:20,000\r\nHello\r\n";
    // SubtitleForPlayer gives no result for SubRip.
    EXPECT_FALSE(video::SubtitleForPlayer(srt.constData(), std::size_t(srt.size())).has_value());
}

TEST(SubtitleFile, OtherSubtitlesReachThePlayerInUtf8)
{
    const QString srt = QString::fromUtf8("1\r\n00:00:00,000 --> 00:00:20,000\r\n안녕하세요\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool kept;
    } cases[] = {
        { "UTF-8", srt.toUtf8(), true },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + srt.toUtf8(), true },
        { "code page 949", videofixtures::Cp949(srt.toUtf8()), true },
        { "UTF-16 little-endian", Utf16(srt, true), true },
        { "UTF-16 big-endian", Utf16(srt, false), true },
        { "blanks only", "\r\n  \n", false },
        { "empty", QByteArray(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every kept case must give back the same srt string, so the byte-order mark is dropped
        // and the CRLF line ends are kept. Input of blanks only, or empty input, gives no result.
        const auto subtitle = video::TextSubtitleForPlayer(c.bytes.constData(), std::size_t(c.bytes.size()));
        // ASSERT first, so Utf8 is never read from an empty optional.
        ASSERT_EQ(subtitle.has_value(), c.kept);
        if (c.kept) {
            EXPECT_EQ(QString::fromUtf8(subtitle->Utf8), srt);
        }
    }
}

// Lower ranks are better. The kinds run smi 0, srt 1, ass 2, ssa 3, vtt 4. A Korean tag adds 5
// (KOR.smi 5, ko.srt 6), an English tag adds 10 (en.srt 11, eng.vtt 14) and another tag adds 15
// (ja.srt 16). Other extensions, other base names, an empty tag or two tags give -1. The base name
// matches without regard to case.
TEST(SubtitleSearch, RanksTheVideosSubtitlesByLanguageThenKind)
{
    struct Case {
        const char* name;
        int rank; // -1: not a subtitle of "Movie"
    } cases[] = {
        { "Movie.smi", 0 },      { "movie.SMI", 0 },       { "Movie.srt", 1 },      { "MOVIE.ASS", 2 },
        { "Movie.ssa", 3 },      { "Movie.vtt", 4 },       { "Movie.ko.srt", 6 },   { "Movie.KOR.smi", 5 },
        { "Movie.en.srt", 11 },  { "Movie.eng.vtt", 14 },  { "Movie.ja.srt", 16 },  { "Movie.avi", -1 },
        { "Movie.txt", -1 },     { "Movie2.smi", -1 },     { "Movie..smi", -1 },    { "Movie.a.b.srt", -1 },
        { "Moviesmi", -1 },      { "Other.smi", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(video::SubtitleRank(QStringLiteral("Movie"), QString::fromLatin1(c.name)), c.rank) << c.name;
}

TEST(SubtitleSearch, FindsTheBestSubtitleBesideTheVideo)
{
    struct Case {
        const char* name;
        std::vector<const char*> files; // beside "Movie.avi"
        const char* found;              // empty: none
    } cases[] = {
        { "none", { "Movie.avi", "Other.smi" }, "" },
        { "case differs", { "Movie.avi", "MOVIE.SMI" }, "MOVIE.SMI" },
        { "the exact name before one in other case", { "Movie.avi", "MOVIE.SMI", "Movie.smi" }, "Movie.smi" },
        { "SAMI before SubRip", { "Movie.avi", "Movie.srt", "Movie.smi" }, "Movie.smi" },
        { "Korean before English", { "Movie.avi", "Movie.en.srt", "Movie.kor.srt" }, "Movie.kor.srt" },
        { "untagged before Korean", { "Movie.avi", "Movie.ko.smi", "Movie.vtt" }, "Movie.vtt" },
        { "a folder is no subtitle", { "Movie.avi", "Movie.srt/x" }, "" },
    };
    // Each case gets a fresh temporary folder. For example, "untagged before Korean" expects
    // Movie.vtt (rank 4) over Movie.ko.smi (rank 5).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (const char* f : c.files) {
            const QString path = dir.filePath(QString::fromLatin1(f));
            // For "Movie.srt/x" this makes a folder named Movie.srt, which must not be chosen as a
            // subtitle.
            QDir().mkpath(QFileInfo(path).path());
            ASSERT_TRUE(videofixtures::WriteFile(path, "x"));
        }
        const QString found = video::SubtitleBeside(dir.filePath("Movie.avi"));
        // An empty expected name stands for no result; otherwise the result is the full path in
        // the folder.
        EXPECT_EQ(found, *c.found ? dir.filePath(QString::fromLatin1(c.found)) : QString());
    }
}

} // namespace
