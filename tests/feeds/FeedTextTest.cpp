/*
 * Checks the feed text helpers: DecodeReferences turning character references into text,
 * HtmlToText and CollapseBlanks turning markup into one line, and RepairReferences turning a
 * document into one that QXmlStreamReader parses without losing text. Each table pairs what is
 * written with what must come out.
 */
#include "feeds/FeedText.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace feeds;

namespace {
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(FeedText, ReferencesDecodeOrStayAsWritten)
{
    struct Case {
        const char* written;
        const char* text;
    };
    // Unknown or malformed references, a bare & and a missing semicolon stay exactly as written,
    // as do code point 0, a surrogate and anything past 0x10FFFF. Both decimal and hex references
    // decode, with either x or X.
    const Case cases[] = {
        { "It&#039;s", "It's" },
        { "&quot;Safe Space&quot; &amp; more", "\"Safe Space\" & more" },
        { "&#xD55C;&#XAE00; &#54620;", "한글 한" },
        { "caf&eacute; &hellip; &mdash; &euro;", "café … — €" },
        { "AT&T, & alone, &bogus;, &#;, &#x;, &amp", "AT&T, & alone, &bogus;, &#;, &#x;, &amp" },
        { "&#0; and &#xD800; and &#x110000; stay", "&#0; and &#xD800; and &#x110000; stay" },
        { "&#128512;", "😀" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(DecodeReferences(U(c.written)), U(c.text));
    }
}

TEST(FeedText, HtmlBecomesCollapsedText)
{
    // Tags and comments, with their contents, drop out, line breaks become blanks, and escaped
    // angle brackets come back.
    EXPECT_EQ(CollapseBlanks(HtmlToText(U("<p>One<br/>two</p><!-- <b>not</b> --> &lt;three&gt;"))), U("One two <three>"));
    EXPECT_EQ(CollapseBlanks(U("\n\t a \u00A0 b\r\n")), U("a b"));
    // A bare < or > that starts no tag stays as text.
    EXPECT_EQ(HtmlToText(U("5 < 6 and 7 > 3")), U("5 < 6 and 7 > 3"));
    EXPECT_EQ(HtmlToText(U("1930ft<sup>2</sup> <B>bold</B>")), U("1930ft2 bold"));
}

TEST(FeedText, RepairedDocumentsParseAndKeepTheirText)
{
    struct Case {
        const char* document;
        const char* title;
    };
    // HTML names become characters, unknown names stay as literal text and CDATA is untouched.
    // Unlike in DecodeReferences, &#0; disappears here. The five XML names, a DTD, a comment and
    // an attribute holding & must all parse.
    const Case cases[] = {
        { "<t>caf&eacute;&nbsp;&bogus; AT&T</t>", "café\u00A0&bogus; AT&T" },
        { "<t><![CDATA[a &nbsp; b & c]]></t>", "a &nbsp; b & c" },
        { "<t>&#0;x&#65;</t>", "xA" },
        { "<!DOCTYPE t [<!ENTITY e \"y\">]><t>&amp;&lt;&gt;&quot;&apos;</t>", "&<>\"'" },
        { "<!-- & --><t a=\"R&D\">&#x41;</t>", "A" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        QXmlStreamReader xml(RepairReferences(U(c.document)));
        ASSERT_TRUE(xml.readNextStartElement());
        EXPECT_EQ(xml.readElementText(), U(c.title));
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    }
}
