// SAMI read by the program: small files made here show each tolerance, and
// the real-world files of the shared corpus are walked whole.
#include "video/SamiCues.h"
#include "video/SubtitleFile.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// One expected cue: start and end in milliseconds, and its text as UTF-8 bytes that are compared
// after QString::fromUtf8.
struct Cue {
    int start, end;
    const char* text;
};

// Declares both the ENCC and KRCC classes in a STYLE block; the bilingual case splices it into its
// HEAD so the parser sees both classes defined.
const QString kStyle = QStringLiteral("<STYLE><!-- .ENCC { Name:English; lang:en-US; } "
                                      ".KRCC { Name:Korean; lang:ko-KR; } --></STYLE>");

// Each case gives the SAMI text, the class the parser must choose (empty when it chooses none) and
// the cues it must give. In the bilingual case the KRCC cue at 1000 ends at 3000, its next KRCC
// SYNC, not at 1500. The last KRCC cue at 4000 has no SYNC after it, so it ends at 4000 +
// LastSamiCueMs.
TEST(SamiCues, ToleratesWhatRealFilesDo)
{
    struct Case {
        const char* name;
        QString text;
        const char* chosen;
        std::vector<Cue> cues;
    } cases[] = {
        { "leading blank, lower case, no end tags", "\n<sami><body><sync start=100><p>하나\n<sync start=900><p>&nbsp;</body></sami>",
          "", { { 100, 900, "하나" } } },
        { "<br> and <font color> and entities",
          "<SAMI><BODY><SYNC Start=0><P>첫 줄<br>둘째 <font color=\"#ff0000\">줄</font> &amp; &lt;끝&gt; &#54620;"
          "<SYNC Start=2000><P>&nbsp;</BODY></SAMI>",
          "", { { 0, 2000, "첫 줄\n둘째 줄 & <끝> 한" } } },
        { "bilingual: only the Korean class, its cues end at its own next SYNC",
          "<SAMI><HEAD>" + kStyle + "</HEAD><BODY><SYNC Start=1000><P Class=KRCC>안녕"
          "<SYNC Start=1500><P Class=ENCC>Hello<SYNC Start=3000><P Class=KRCC>&nbsp;<SYNC Start=3100><P Class=ENCC>&nbsp;"
          "<SYNC Start=4000><P Class=ENCC>Bye<P Class=KRCC>잘 가</BODY></SAMI>",
          "KRCC", { { 1000, 3000, "안녕" }, { 4000, 4000 + video::LastSamiCueMs, "잘 가" } } },
        { "no Korean class: the first defined",
          "<sami><head><style>.en-US {lang: en-US;} .de-DE {lang: de-DE;}</style></head><body>"
          "<sync start=\"5\"><p class=\"de-DE\">Schmetterling.</p><p class=\"en-US\">Butterfly.</p></sync>"
          "<sync start=\"50\"><p class=\"en-US\"></p></sync></body></sami>",
          "en-US", { { 5, 50, "Butterfly." } } },
        { "no cue at all", "<SAMI><BODY></BODY></SAMI>", "", {} },
        { "a SYNC taken out in a comment", "<SAMI><BODY><SYNC Start=0><P>하나<!-- <SYNC Start=500><P>빠짐 -> -->"
          "<SYNC Start=1000><P>&nbsp;</BODY></SAMI>", "", { { 0, 1000, "하나" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is 100 here, where the corpus test passes MaxSubtitleCues in the
        // same place; no case here has more than two cues.
        const video::TSamiCues parsed = video::ParseSami(c.text, 100);
        EXPECT_EQ(parsed.LanguageClass, QString::fromLatin1(c.chosen));
        // ASSERT returns from the whole test, so a size mismatch also skips the remaining cases;
        // it keeps the index loop below inside both vectors.
        ASSERT_EQ(parsed.Cues.size(), c.cues.size());
        for (std::size_t i = 0; i < c.cues.size(); ++i) {
            // Streaming i tags each failure with the index of the cue that differs.
            EXPECT_EQ(parsed.Cues[i].StartMs, c.cues[i].start) << i;
            EXPECT_EQ(parsed.Cues[i].EndMs, c.cues[i].end) << i;
            EXPECT_EQ(parsed.Cues[i].Text, QString::fromUtf8(c.cues[i].text)) << i;
        }
    }
}

TEST(SamiCues, SubRipTextNumbersTheCuesWithTheirTimes)
{
    // 3723004 ms is 3600000 + 120000 + 3000 + 4, which gives 01:02:03,004, and 1500 gives
    // 00:00:01,500. The entry is numbered from 1, keeps the text's line break, and ends with a
    // blank line.
    const std::vector<video::TSamiCue> cues { { 1500, 3723004, QString::fromUtf8("가\n나") } };
    EXPECT_EQ(QString::fromUtf8(video::SubRipText(cues)), QString::fromUtf8("1\n00:00:01,500 --> 01:02:03,004\n가\n나\n\n"));
}

// The file's text with tags and entities gone and blanks run together, to
// find each cue's lines in.
QString Flattened(const QString& text)
{
    QString t = text;
    const auto noCase = QRegularExpression::CaseInsensitiveOption;
    // Tags that separate words (br, opening and closing p, sync) become a space before the general
    // tag strip below, so text on either side of them does not run together.
    t.replace(QRegularExpression(QStringLiteral("<br\\s*/?>|</?p\\b[^>]*>|<sync[^>]*>"), noCase), QStringLiteral(" "));
    // Every remaining tag, font included, is dropped.
    t.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QString());
    t.replace(QRegularExpression(QStringLiteral("&nbsp;"), noCase), QStringLiteral(" "));
    t.replace(QRegularExpression(QStringLiteral("&quot;"), noCase), QStringLiteral("\""));
    t.replace(QRegularExpression(QStringLiteral("&gt;"), noCase), QStringLiteral(">"));
    t.replace(QRegularExpression(QStringLiteral("&lt;"), noCase), QStringLiteral("<"));
    // The search restarts from the beginning after each replacement, because replacing the
    // reference shifts later positions; the loop ends when no &#N; is left. For example &#54620;
    // becomes the one character whose code is 54620.
    for (auto m = QRegularExpression(QStringLiteral("&#(\\d+);")).match(t); m.hasMatch();
         m = QRegularExpression(QStringLiteral("&#(\\d+);")).match(t))
        t.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toInt()));
    // simplified trims both ends and turns every run of whitespace into one space, so text that
    // was split across lines and tags can be found as a single line.
    return t.simplified();
}

TEST(SamiCues, EveryCorpusFileGivesTheCuesOfItsChosenClass)
{
    // The corpus folder comes from a build-time macro; only regular files named .smi or .sami are
    // walked.
    const QDir corpus(QStringLiteral(KIVORA_CORPUS_DIR "/sami"));
    const QStringList files = corpus.entryList({ "*.smi", "*.sami" }, QDir::Files);
    // At least 50 files are required, so a missing or emptied corpus fails instead of passing with
    // nothing checked.
    ASSERT_GE(files.size(), 50) << corpus.path().toStdString();
    int bilingual = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        // The file is read the way the player reads it, so text below is UTF-8 whatever the file
        // was written in.
        const auto player = video::ReadSubtitleForPlayer(corpus.filePath(name));
        ASSERT_TRUE(player.has_value());
        const QString text = QString::fromUtf8(player->Utf8);
        // The cue cap is the player's, so the cues counted here are the ones the player would get.
        const video::TSamiCues parsed = video::ParseSami(text, video::MaxSubtitleCues);

        // The cues a reader of the file counts for the chosen class: SYNCs
        // with a paragraph of that class (or of none) holding visible text.
        const QRegularExpression sync(QStringLiteral("<sync"), QRegularExpression::CaseInsensitiveOption);
        // The expected count is made independently of the parser, by plain splitting of the text.
        int expected = 0;
        // Splits case-insensitively at each "<sync". blocks[0] is everything before the first
        // SYNC, so the loop starts at 1.
        const QStringList blocks = text.split(sync);
        for (int i = 1; i < blocks.size(); ++i) {
            QString block = blocks[i];
            // Markup from </body on is cut off, so what follows the last SYNC is not taken as its
            // text.
            const qsizetype bodyEnd = block.indexOf(QRegularExpression(QStringLiteral("</body"), QRegularExpression::CaseInsensitiveOption));
            if (bodyEnd >= 0)
                block.truncate(bodyEnd);
            // "<p" must be followed by a blank or '>', so longer tag names that start with p do
            // not split the block.
            const QStringList paragraphs = block.split(QRegularExpression(QStringLiteral("<p[\\s>]"), QRegularExpression::CaseInsensitiveOption));
            // Skips the rest of the opening tag, up to its first '>', before flattening what
            // follows.
            const auto visible = [](const QString& s) {
                return !Flattened(s.mid(s.indexOf(QLatin1Char('>')) + 1)).isEmpty();
            };
            bool counted = false;
            // A SYNC with no P at all counts when its own text is visible.
            if (paragraphs.size() == 1)
                counted = visible(block);
            // The loop stops at the first paragraph that counts, so a SYNC adds at most one
            // whatever the number of its paragraphs.
            for (int k = 1; k < paragraphs.size() && !counted; ++k) {
                const QString& p = paragraphs[k];
                // The class is read only inside the P tag, before its first '>'; quotes around the
                // value are optional.
                const auto cls = QRegularExpression(QStringLiteral("^[^>]*class\\s*=\\s*[\"']?([\\w-]+)"),
                                                    QRegularExpression::CaseInsensitiveOption).match(p);
                // A paragraph counts when it has no class, when the parser chose no class, or when
                // its class matches case-insensitively. For example, "<P Class=ENCC>Bye<P
                // Class=KRCC>잘 가" counts through its KRCC paragraph.
                const bool ofClass = !cls.hasMatch() || parsed.LanguageClass.isEmpty()
                    || cls.captured(1).compare(parsed.LanguageClass, Qt::CaseInsensitive) == 0;
                counted = ofClass && !Flattened(p.mid(p.indexOf(QLatin1Char('>')) + 1)).isEmpty();
            }
            expected += counted ? 1 : 0;
        }
        EXPECT_EQ(int(parsed.Cues.size()), expected);

        // Every line shown is in the file.
        const QString flat = Flattened(text);
        for (const video::TSamiCue& cue : parsed.Cues) {
            // Every cue must last a positive time.
            EXPECT_LT(cue.StartMs, cue.EndMs);
            for (const QString& line : cue.Text.split(QLatin1Char('\n'))) {
                // Lines holding '&' are not checked: Flattened turns back only the four entities
                // above and numeric ones, so others such as &amp; would differ between the cue and
                // the flattened text.
                if (!line.contains(QLatin1Char('&'))) {
                    EXPECT_TRUE(flat.contains(line)) << line.toStdString();
                }
            }
        }
        // A file that declares both .ENCC and .KRCC counts as bilingual, and there the parser must
        // choose KRCC, compared in upper case.
        const bool english = text.contains(QStringLiteral(".ENCC"), Qt::CaseInsensitive);
        const bool korean = text.contains(QStringLiteral(".KRCC"), Qt::CaseInsensitive);
        if (english && korean) {
            ++bilingual;
            EXPECT_EQ(parsed.LanguageClass.toUpper(), QStringLiteral("KRCC"));
        }
    }
    // Requires at least two such files, so the choice of class is tested on real files as well.
    EXPECT_GE(bilingual, 2);
}

} // namespace
