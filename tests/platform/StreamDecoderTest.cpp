/*
 * Checks that StreamDecoder turns a document's bytes, fed in pieces of any size, into UTF-8,
 * taking the encoding from a byte-order mark or the XML declaration. The decode helper drives it
 * as a caller would. It feeds each piece and takes output() after each feed, then calls finish()
 * and takes what is left, turning any refusal into "!" and error(). The two table tests run every
 * piece size from one byte to one past the whole length, so every split inside a mark, a
 * declaration or a multi-byte character is crossed. The last test checks that a large document's
 * output stays bounded per piece.
 */
#include <gtest/gtest.h>

#include "platform/StreamDecoder.h"

#include <QString>

#include <string>

using namespace std::string_literals;

namespace {
// The document fed in pieces of the given size: its UTF-8, or "!" and the error. Each output is
// checked to be what the bytes fed since the last one make, nothing piled up; a piece of UTF-8
// past the start must come out as itself, not a copy.
std::string decode(const std::string& bytes, size_t piece)
{
    StreamDecoder d;
    std::string out;
    // since counts the bytes fed since output last came out non-empty, and the size bound below is
    // measured against it, so bytes held back over several pieces are allowed for.
    size_t since = 0;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        // The last piece may be short: 10 bytes in pieces of 4 are fed as 4, 4, then 2.
        const size_t n = std::min(piece, bytes.size() - at);
        since += n;
        if (!d.feed(bytes.data() + at, static_cast<qsizetype>(n)))
            return "!" + d.error().toStdString();
        const std::string_view o = d.output();
        // Each output may be at most three UTF-8 bytes per byte fed since the last output, plus a
        // slack of 16; windows-1252's one byte to three is the widest case in the table.
        EXPECT_LE(o.size(), 3 * since + 16) << "piece " << piece << " at " << at;
        // The first output may carry bytes held from earlier pieces, so the pointer check is made
        // only once something has already come out.
        if (!o.empty() && !out.empty() && d.encoding() == QLatin1StringView("UTF-8"))
            EXPECT_EQ(static_cast<const void*>(o.data()), bytes.data() + at) << "piece " << piece << " at " << at;
        // Reset only when something came out, so held bytes keep adding to the allowance until
        // they are released.
        if (!o.empty())
            since = 0;
        out += o;
    }
    if (!d.finish())
        return "!" + d.error().toStdString();
    // finish() may release bytes still held, so its output goes after everything fed.
    return out + std::string(d.output());
}

// "<a>" text "</a>" in UTF-16, with its byte-order mark or not.
std::string utf16(const std::u16string& text, bool big, bool mark)
{
    // The mark, when asked for, is U+FEFF ahead of everything; each char16_t, surrogates included,
    // becomes two bytes.
    const std::u16string units = (mark ? u"\uFEFF"s : u""s) + u"<?xml version=\"1.0\"?><a>" + text + u"</a>";
    std::string bytes;
    for (char16_t u : units) {
        // For '<', U+003C, hi is 0x00 and lo 0x3C; big-endian writes hi first.
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        bytes += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
}

// The text is spliced in as raw bytes, so the caller passes bytes already in the named encoding.
std::string declared(const std::string& encoding, const std::string& text)
{
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\" standalone=\"yes\"?>\r\n<a>" + text + "</a>";
}

TEST(StreamDecoder, DecodesToUtf8WhereverThePiecesEnd)
{
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"UTF-8 without a declaration", "<a>北京</a>", "<a>北京</a>"},
        {"UTF-8 with its mark, the mark before the declaration", bom + declared("GB2312", "北京"),
         bom + declared("GB2312", "北京")},
        {"UTF-8 declared", declared("UTF-8", "北京"), declared("UTF-8", "北京")},
        {"utf8 in lower case", declared("utf8", "北京"), declared("utf8", "北京")},
        {"UTF-16 named on 8-bit bytes", declared("utf-16", "北京"), declared("utf-16", "北京")},
        {"a declaration without encoding", "<?xml version='1.0' ?><a>北京</a>", "<?xml version='1.0' ?><a>北京</a>"},
        {"short", "<a/>", "<a/>"},
        {"empty", "", ""},
        {"GB2312", declared("GB2312", "\xB1\xB1\xBE\xA9"), declared("GB2312", "北京")},
        {"GB2312 holding a GBK character", declared("gb2312", "\xE9\x46"), declared("gb2312", "镕")},
        {"GB18030, four bytes", declared("GB18030", "\x94\x39\xFC\x36"), declared("GB18030", "😀")},
        {"ISO-8859-1", declared("ISO-8859-1", "\"\xA7\"000000"), declared("ISO-8859-1", "\"§\"000000")},
        {"windows-1252, one byte to three", declared("windows-1252", "\x80\x80"), declared("windows-1252", "€€")},
        {"Shift_JIS", declared("Shift_JIS", "\x93\x8C\x8B\x9E"), declared("Shift_JIS", "東京")},
        {"Big5", declared("Big5", "\xA5\x78\xA5\x5F"), declared("Big5", "台北")},
        {"UTF-16LE with its mark", utf16(u"北京😀", false, true), "<?xml version=\"1.0\"?><a>北京😀</a>"},
        {"UTF-16BE with its mark", utf16(u"北京😀", true, true), "<?xml version=\"1.0\"?><a>北京😀</a>"},
        {"UTF-16LE without", utf16(u"北京", false, false), "<?xml version=\"1.0\"?><a>北京</a>"},
        {"UTF-16BE without", utf16(u"北京", true, false), "<?xml version=\"1.0\"?><a>北京</a>"},
    };
    for (const auto& c : cases) {
        // The largest size feeds the document in one piece; the empty document gets only piece 1,
        // with no feed at all, leaving everything to finish().
        for (size_t piece = 1; piece <= c.bytes.size() + 1; ++piece) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            ASSERT_EQ(decode(c.bytes, piece), c.utf8);
        }
    }
}

TEST(StreamDecoder, RefusesWhatItCannotReadWhereverThePiecesEnd)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"an encoding iconv does not know", declared("x-no-such-code", "a"), "encoding x-no-such-code not known"},
        {"an encoding name with more", declared("GB2312//IGNORE", "\xFF"), "bad XML declaration"},
        {"a declaration not closed", "<?xml version=\"1.0\"" + std::string(2000, ' ') + "?><a/>",
         "XML declaration not closed within 1024 bytes"},
        {"ends in its declaration", "<?xml version=\"1.0\" enc", "ends inside its XML declaration"},
        {"a declaration not readable in what it names", declared("IBM037", "a"), "not readable in the encoding IBM037"},
        {"UTF-32 named on 8-bit bytes", declared("UTF-32", "a"), "not readable in the encoding UTF-32"},
        {"a byte no GB2312 character starts with", declared("GB2312", "\xB1\xB1\xFF"), "bytes at 63 not valid GB2312"},
        {"a GB2312 character cut by a '<'", declared("GB2312", "\xB1"), "bytes at 61 not valid GB2312"},
        {"a byte not in windows-1252", declared("windows-1252", "\x81"), "not valid windows-1252"},
        {"ends inside a GB18030 character", declared("GB18030", "a") + "\x94\x39\xFC", "ends inside a GB18030"},
        {"a surrogate without its pair",
         utf16(u"a\xD800"
               u"b",
               false, true),
         "not valid UTF-16LE"},
        {"ends inside a UTF-16 unit", utf16(u"a", true, true) + "\x00"s, "ends inside a UTF-16BE"},
    };
    for (const auto& c : cases) {
        for (size_t piece = 1; piece <= c.bytes.size() + 1; ++piece) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const std::string got = decode(c.bytes, piece);
            // Only a fragment of the error is matched, after the '!' that decode puts on every
            // refusal.
            ASSERT_TRUE(got.starts_with("!") && got.find(c.error) != std::string::npos) << got;
        }
    }
}

// A part of megabytes is decoded in buffers the size of its pieces.
TEST(StreamDecoder, LargeDocumentsAreDecodedPieceByPiece)
{
    // A declaration with empty text ends in "</a>", and the resize cuts those four bytes so the
    // repeated body goes inside <a>.
    std::string bytes = declared("GBK", "");
    bytes.resize(bytes.size() - 4);
    for (int i = 0; i < 400000; ++i)
        bytes += "\xB1\xB1\xBE\xA9x"; // 北京x
    bytes += "</a>";
    StreamDecoder d;
    size_t made = 0, most = 0;
    const size_t piece = 65536;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        ASSERT_TRUE(d.feed(bytes.data() + at, static_cast<qsizetype>(std::min(piece, bytes.size() - at))));
        made += d.output().size();
        most = std::max(most, d.output().size());
    }
    ASSERT_TRUE(d.finish());
    made += d.output().size();
    // The declaration is ASCII and passes unchanged; each five-byte repeat becomes seven UTF-8
    // bytes, two more, so 400000 repeats add 800000.
    EXPECT_EQ(made, bytes.size() + 400000 * 2);
    // No single output may exceed one and a half times the piece plus 4, as GBK's two bytes become
    // three and a character may be split across pieces.
    EXPECT_LE(most, piece * 3 / 2 + 4);
}
} // namespace
