/*
 * Checks that text::ShownText removes characters that reorder or hide text, turns line breaks and
 * separators into spaces, and replaces a lone surrogate. It also checks that native file names
 * passed through base::NameFromNative display in repaired form. Each result is compared with its
 * expected string and also scanned on its own for leftover direction controls.
 */
#include "base/FileNames.h"
#include "text/ShownText.h"

#include <gtest/gtest.h>

namespace {

// Builds a QString from a UTF-16 literal so the cases can hold code points directly.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Returns true when any UTF-16 unit has one of the bidi embedding, override, pop or isolate
// classes. This is a second check that does not depend on the expected strings being right.
bool HasDirectionControls(const QString& text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI: return true;
        default: break;
        }
    }
    return false;
}

} // namespace

TEST(ShownText, ControlsThatReorderOrHideAreLeftOut)
{
    struct Case {
        const char* what;
        QString in;
        QString shown;
    };
    // Each removed control vanishes without a trace, while line ends, tabs and separators become
    // one space each, so "\r\n" gives two spaces. Joiners stay because they shape the emoji around
    // them.
    const Case cases[] = {
        { "a video passed off as a picture", U(u"rtl \u202Egnp.4pm evil.mp4"), U(u"rtl gnp.4pm evil.mp4") },
        { "embeddings and overrides", U(u"\u202A\u202B\u202C\u202D\u202Eab"), U(u"ab") },
        { "isolates", U(u"\u2066\u2067\u2068x\u2069"), U(u"x") },
        { "marks, zero width space, byte-order mark, soft hyphen", U(u"a\u200E\u200F\u061C\u200B\uFEFF\u00ADb"), U(u"ab") },
        { "a tag character beyond the first plane", QString::fromUcs4(U"a\U000E0041b"), U(u"ab") },
        { "joiners shape emoji and stay", U(u"\U0001F468\u200D\U0001F469 \u200C"), U(u"\U0001F468\u200D\U0001F469 \u200C") },
        { "line ends, tabs and separators are spaces", U(u"a\r\nb\tc\u2028d\u2029e\u0085f"), U(u"a  b c d e f") },
        { "Korean, Arabic and Hebrew letters stay", U(u"노래 \u0627\u0644\u0628 \u05E9\u05D9\u05E8"), U(u"노래 \u0627\u0644\u0628 \u05E9\u05D9\u05E8") },
        { "a lone surrogate", U(u"a") + QChar(0xD83D) + U(u"b"), U(u"a\uFFFDb") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = text::ShownText(c.in);
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(HasDirectionControls(shown));
    }
}

// A native name that is not UTF-8 shows as code page 949 when it decodes that way. Otherwise each
// undecodable byte becomes U+FFFD, and an override still in the name is removed.
TEST(ShownText, NamesThatAreNotUtf8ShowRepaired)
{
    struct Case {
        const char* what;
        QByteArray name;
        QString shown;
    };
    const Case cases[] = {
        { "code page 949", QByteArray("\xB3\xBB \xBF\xB5\xC8\xAD.avi"), QString::fromUtf8("내 영화.avi") },
        { "odd bytes and an override in UTF-8", QByteArray("\xB3\xBB\xE2\x80\xAE.avi"), U(u"\uFFFD\uFFFD.avi") },
        { "neither", QByteArray("\xFF\xFE.mp4"), U(u"\uFFFD\uFFFD.mp4") },
        { "UTF-8 stays as it is", QByteArray("\xEB\x82\xB4.avi"), QString::fromUtf8("내.avi") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text::ShownText(base::NameFromNative(c.name)), c.shown);
    }
}
