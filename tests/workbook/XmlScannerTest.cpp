/*
 * Tests XmlScanner, a pull scanner fed bytes in pieces. next() returns More until feed supplies
 * bytes or finish marks the end, and otherwise returns Start, Text, End, Done or Error. scan turns
 * a document into a short token string, so one expected string covers every piece size. The cases
 * cover entities, CDATA, comments, line ends, a namespace prefix, and malformed inputs that must
 * end in Error.
 */
#include <gtest/gtest.h>

#include "workbook/XmlScanner.h"

#include <QString>

namespace {
// The tokens of xml fed in pieces of the given size, as "<name", ">name", "'text'" and "!" for an
// error; text pieces are joined.
std::string scan(const std::string& xml, size_t piece)
{
    XmlScanner x;
    std::string out, text;
    // Text can arrive as several Text tokens, split at piece ends or entities, so runs are joined
    // and written out only before the next other token.
    const auto flushText = [&] {
        if (!text.empty())
            out += "'" + text + "'";
        text.clear();
    };
    size_t at = 0;
    for (;;) {
        const XmlScanner::Token t = x.next();
        if (t == XmlScanner::Token::More) {
            // Once every byte is fed, finish tells the scanner nothing more will come. From then
            // on the loop relies on it answering Done or Error instead of More.
            if (at >= xml.size()) {
                x.finish();
                continue;
            }
            const size_t n = std::min(piece, xml.size() - at);
            x.feed(xml.data() + at, static_cast<qsizetype>(n));
            at += n;
            continue;
        }
        if (t == XmlScanner::Token::Text) {
            text += x.text();
            continue;
        }
        flushText();
        if (t == XmlScanner::Token::Start) {
            out += "<" + std::string(x.name());
            // attribute sets has when the attribute is present, so an empty r="" still shows as
            // "[]" while a missing one shows nothing.
            if (bool has = false; !x.attribute("r", &has).empty() || has)
                out += "[" + std::string(x.attribute("r")) + "]";
        } else if (t == XmlScanner::Token::End) {
            out += ">" + std::string(x.name());
        } else if (t == XmlScanner::Token::Done) {
            return out;
        } else {
            return out + "!";
        }
    }
}

// Pieces of 1 byte split every multi-byte UTF-8 character, entity and tag, and must still give the
// same tokens as one 1000-byte piece.
TEST(XmlScanner, ReadsTheSameWhereverThePiecesEnd)
{
    const struct {
        const char* xml;
        const char* tokens;
    } cases[] = {
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<a><!-- x > y --><b r=\"A1\"/><x:t "
         "r='1>2'>甲&amp;&#x4E59;&#20025;</x:t></a>\n",
         "<a<b[A1]>b<t[1>2]'甲&乙丹'>t>a"},
        {"<a>line\r\nnext\rlast<![CDATA[<&>]]></a>", "<a'line\nnext\nlast<&>'>a"},
        {"<a><b>&lt;&gt;&quot;&apos;</b ></a >", "<a<b'<>\"''>b>a"},
        {"<a><b></a>", "<a<b!"},
        {"<a/><b/>", "<a>a!"},
        {"text<a/>", "!"},
        {"<a/>text", "<a>a!"},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "!"},
        {"<a>&bad;</a>", "<a!"},
        {"<a>&#0;</a>", "<a!"},
        {"<a>&#xD800;</a>", "<a!"},
        {"<a><b>", "<a<b!"},
        {"<a b=c/>", "!"},
        {"<a b=\"1\"c=\"2\"/>", "!"},
        {"<a b=\"<\"/>", "!"},
        {"<1a/>", "!"},
        {"", "!"},
        {"<a><!-- not closed </a>", "<a!"},
        {"<a/><!--c-->", "<a>a"},
        {"<a>&#x0004E59;</a>", "<a'乙'>a"},
        {"<a>&#x000000004E59;</a>", "<a!"},
        {"<a>&amp</a>", "<a!"},
    };
    for (const auto& c : cases) {
        for (size_t piece : {size_t(1), size_t(3), size_t(1000)}) {
            SCOPED_TRACE(std::string(c.xml) + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(scan(c.xml, piece), c.tokens);
        }
    }
}
TEST(XmlScanner, AnEntityThatCannotEndFailsWithoutWaitingForMore)
{
    // finish is never called here, so the Error must come from the entity already being too long
    // to be valid, not from the input running out.
    for (const std::string text : {"&" + std::string(1000, 'x'), "&#x" + std::string(20, '0')}) {
        XmlScanner x;
        const std::string xml = "<a>" + text;
        x.feed(xml.data(), static_cast<qsizetype>(xml.size()));
        XmlScanner::Token t = x.next();
        EXPECT_EQ(t, XmlScanner::Token::Start);
        // Start and any Text before the entity are skipped, and the first other token must be
        // Error.
        while (t == XmlScanner::Token::Start || t == XmlScanner::Token::Text)
            t = x.next();
        EXPECT_EQ(t, XmlScanner::Token::Error) << text;
    }
}
} // namespace
