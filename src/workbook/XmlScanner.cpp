/*
 * Turns UTF-8 XML arriving in pieces into a stream of start, end and text tokens. feed() appends
 * each piece to m_buf after dropping the consumed prefix, and next() scans from m_pos. When a
 * token is not yet whole, next() returns More and records how far it searched, so the next call
 * resumes there. Once next() has found a tag's closing '>', tag() parses the name and attributes
 * and checks end tags against the m_open stack. decode() expands entities and line ends for text
 * and attribute values. Names, text and attributes are copied out of m_buf, so compacting never
 * invalidates what callers hold.
 */
#include "XmlScanner.h"

#include <algorithm>
#include <cstring>

namespace {
// Longest tag, comment or processing instruction taken; no honest workbook part comes near.
constexpr size_t MaxMarkup = 16 * 1024 * 1024;
// Caps the m_open stack; tag() checks it before pushing, so a 257th nested start tag fails.
constexpr size_t MaxDepth = 256;
// More than any element of a workbook part has.
constexpr size_t MaxAttributes = 512;
// The longest entity reference read, "&" to ";" ("&#x10FFFF;" and a few leading zeros).
constexpr size_t MaxEntity = 12;

// Only the four XML whitespace characters count, so any other character in text outside the root
// element is an error.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Every byte 0x80 and above passes, so multibyte UTF-8 names are accepted without being
    // decoded or checked.
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
           || c == ':' || c == '-' || c == '.';
}

// A first character may be a letter, '_', ':' or any byte 0x80 and above, but not a digit, '-' or
// '.'.
bool isNameStart(char c)
{
    return isNameChar(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.';
}

// Drops everything up to the last colon, so "x:row" and "row" compare equal; a name without a
// colon is returned whole.
std::string_view localName(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Writes one code point as 1 to 4 bytes. For example, U+00E9 gives 0xC3 (0xC0|3) and 0xA9
// (0x80|0x29). decode() passes only values it has checked are nonzero, at most 0x10FFFF and not
// surrogates.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
} // namespace

void XmlScanner::feed(const char* data, qsizetype size)
{
    // Compacting here is safe because no view handed out points into m_buf.
    compact();
    m_buf.append(data, static_cast<size_t>(size));
}

// m_searched and m_quote describe only the unfinished markup at m_pos, so moving past a token must
// reset them.
void XmlScanner::advance(size_t n)
{
    m_pos += n;
    m_searched = 0;
    m_quote = 0;
}

void XmlScanner::compact()
{
    // The consumed prefix is erased only once it is at least half the buffer, which keeps copying
    // linear. With 1000 bytes, m_pos 600 erases 600 bytes, while m_pos 400 moves nothing.
    if (m_pos > 0 && m_pos >= m_buf.size() / 2) {
        m_buf.erase(0, m_pos);
        m_pos = 0;
    }
}

// Only the first reason is kept. Because next() checks m_error first, every later call returns
// Error.
XmlScanner::Token XmlScanner::fail(const char* why)
{
    if (m_error.isEmpty())
        m_error = QString::fromLatin1(why);
    return Token::Error;
}

// Text with neither '&' nor '\r' is copied unchanged. Otherwise CR and CRLF both become "\n", the
// five predefined entities and decimal or hex character references are expanded, and anything else
// fails with its reason stored.
bool XmlScanner::decode(std::string_view raw, std::string& out)
{
    out.clear();
    const bool cr = raw.find('\r') != std::string_view::npos;
    if (raw.find('&') == std::string_view::npos && !cr) {
        out.assign(raw);
        return true;
    }
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '\r') {
            // Line ends read as "\n", whichever way they were written.
            out += '\n';
            // A CRLF pair is consumed as one line end.
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        // The window ends MaxEntity bytes past '&', so the ';' must appear within that span. A
        // stray "&" in long text therefore fails at once instead of matching a ';' far away.
        const size_t semi = raw.substr(0, i + MaxEntity + 1).find(';', i);
        if (semi == std::string_view::npos) {
            fail("bad entity reference");
            return false;
        }
        const std::string_view e = raw.substr(i + 1, semi - i - 1);
        if (e == "lt")
            out += '<';
        else if (e == "gt")
            out += '>';
        else if (e == "amp")
            out += '&';
        else if (e == "quot")
            out += '"';
        else if (e == "apos")
            out += '\'';
        else if (e.size() >= 2 && e[0] == '#') {
            // Only a lowercase 'x' marks hex. "&#X41;" reaches the digit loop with 'X' and fails.
            const bool hex = e[1] == 'x';
            char32_t code = 0;
            const std::string_view digits = e.substr(hex ? 2 : 1);
            if (digits.empty()) {
                fail("bad character reference");
                return false;
            }
            for (char d : digits) {
                int v = -1;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                if (v < 0) {
                    fail("bad character reference");
                    return false;
                }
                // For example, "&#x41;" gives 4*16+1 = 65, which is 'A'.
                code = code * (hex ? 16 : 10) + static_cast<char32_t>(v);
                // Stopping once past 0x10FFFF keeps a long digit string from wrapping, and the
                // range check below then refuses it.
                if (code > 0x10FFFF)
                    break;
            }
            if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                fail("character reference out of range");
                return false;
            }
            appendUtf8(out, code);
        } else {
            fail("unknown entity");
            return false;
        }
        i = semi + 1;
    }
    return true;
}

// Matches on the local name, and the first match in tag order wins. The view points into
// m_attrStore, which stays unchanged through End and Text tokens until the next start tag clears
// it.
std::string_view XmlScanner::attribute(std::string_view name, bool* found) const
{
    for (const Attr& a : m_attrs) {
        if (localName(std::string_view(m_attrStore).substr(a.nameAt, a.nameLength)) == name) {
            if (found)
                *found = true;
            return std::string_view(m_attrStore).substr(a.valueAt, a.valueLength);
        }
    }
    if (found)
        *found = false;
    return std::string_view();
}

std::string_view XmlScanner::prefixedAttribute(std::string_view name) const
{
    for (const Attr& a : m_attrs) {
        const std::string_view qualified = std::string_view(m_attrStore).substr(a.nameAt, a.nameLength);
        // Only names containing a colon count, so a plain "id" attribute is passed over.
        if (qualified.find(':') != std::string_view::npos && localName(qualified) == name)
            return std::string_view(m_attrStore).substr(a.valueAt, a.valueLength);
    }
    return std::string_view();
}

XmlScanner::Token XmlScanner::next()
{
    if (!m_error.isEmpty())
        return Token::Error;
    // The End of "<a/>" comes on the call after its Start. The name from tag() is still in m_name,
    // and the element was pushed there, so it is popped here.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_open.pop_back();
        m_done = m_open.empty();
        return Token::End;
    }
    if (!m_bomChecked) {
        // The byte-order mark, perhaps in pieces.
        const std::string_view bom("\xEF\xBB\xBF");
        // While the buffer so far matches the start of the mark, the scanner waits, so a BOM split
        // across pieces is still skipped.
        if (m_buf.size() < bom.size() && !m_final && bom.substr(0, m_buf.size()) == m_buf)
            return Token::More;
        m_bomChecked = true;
        if (std::string_view(m_buf).substr(0, bom.size()) == bom)
            m_pos = bom.size();
    }
    for (;;) {
        if (m_pos >= m_buf.size()) {
            if (!m_final)
                return Token::More;
            if (m_done)
                return Token::Done;
            return fail(m_rootSeen ? "document ends inside an element" : "no root element");
        }
        const char* p = m_buf.data() + m_pos;
        const size_t left = m_buf.size() - m_pos;
        if (*p != '<') {
            const void* lt = std::memchr(p, '<', left);
            size_t length = lt ? static_cast<size_t>(static_cast<const char*>(lt) - p) : left;
            if (!lt && !m_final) {
                // Hand out what is there, but not an entity that may go on in the next piece:
                // one that began further back is whole or wrong.
                const std::string_view tail(p + length - std::min(length, MaxEntity), std::min(length, MaxEntity));
                const size_t amp = tail.rfind('&');
                // For example, a piece ending "x&am" has its '&' at index 1 of the tail with no
                // ';' after it. length drops to 1 and "&am" waits for the next piece.
                if (amp != std::string_view::npos && tail.find(';', amp) == std::string_view::npos)
                    length -= tail.size() - amp;
                if (length > 0 && p[length - 1] == '\r')
                    --length; // its "\n" may follow
                // Everything was held back, so nothing can be handed out yet.
                if (length == 0)
                    return Token::More;
            }
            const std::string_view raw(p, length);
            m_line += std::count(raw.begin(), raw.end(), '\n');
            advance(length);
            // Whitespace before or after the root element is skipped; any other text there is an
            // error.
            if (m_open.empty()) {
                if (!std::all_of(raw.begin(), raw.end(), isSpace))
                    return fail("text outside the root element");
                continue;
            }
            if (!decode(raw, m_text))
                return Token::Error;
            return Token::Text;
        }
        // Telling a comment, CDATA and a declaration apart can take up to 9 bytes ("<![CDATA["),
        // so a short "<!" waits for more.
        if (left < 2 || (p[1] == '!' && left < 9 && !m_final)) {
            if (!m_final)
                return Token::More;
            return fail("document ends inside markup");
        }
        const std::string_view rest(p, left);
        // Each search goes on where the one before ended.
        const auto skipTo = [&](std::string_view open, std::string_view close, size_t* end) {
            // The search starts no earlier than the end of the opening, so "<!-->" is not read as
            // closed, and it never searches again over bytes already checked.
            const size_t at = rest.find(close, std::max(open.size(), m_searched));
            if (at == std::string_view::npos) {
                if (m_final || left > MaxMarkup)
                    return fail("markup not closed");
                // The search backs up close.size()-1 bytes so a closing split across pieces is
                // still found. With 100 bytes left and "-->", the next search starts at 98.
                m_searched = std::max(open.size(), left - std::min(left, close.size() - 1));
                return Token::More;
            }
            *end = at + close.size();
            return Token::Start; // found
        };
        size_t end = 0;
        if (rest.substr(0, 4) == "<!--" || rest.substr(0, 2) == "<?") {
            const bool comment = rest[1] == '!';
            const Token t = comment ? skipTo("<!--", "-->", &end) : skipTo("<?", "?>", &end);
            if (t != Token::Start)
                return t;
            m_line += std::count(p, p + end, '\n');
            advance(end);
            continue;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            const Token t = skipTo("<![CDATA[", "]]>", &end);
            if (t != Token::Start)
                return t;
            if (m_open.empty())
                return fail("text outside the root element");
            // 9 is the length of "<![CDATA[", and 12 adds the 3 of "]]>". CDATA content is taken
            // verbatim, with no entity or line-end decoding.
            m_text.assign(p + 9, end - 12);
            m_line += std::count(m_text.begin(), m_text.end(), '\n');
            advance(end);
            return Token::Text;
        }
        // Comments, processing instructions and CDATA are already handled, so any other "<!" is a
        // declaration.
        if (p[1] == '!')
            return fail("document types and declarations are not read");
        // A tag: up to the first '>' outside quotes.
        char quote = m_quote;
        // The scan resumes where it stopped, with the same quote open, so a '>' inside a quoted
        // value split across pieces does not end the tag.
        size_t i = std::max<size_t>(1, m_searched);
        for (; i < left; ++i) {
            const char c = p[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (i >= left) {
            if (m_final || left > MaxMarkup)
                return fail("tag not closed");
            m_searched = left;
            m_quote = quote;
            return Token::More;
        }
        return tag();
    }
}

// Called only after next() has found this tag's '>' outside quotes in m_buf. That lets the scans
// below run without bounds checks: name loops stop at '>', which is not a name character, and any
// quote opened before it also closes before it.
XmlScanner::Token XmlScanner::tag()
{
    const char* p = m_buf.data() + m_pos;
    size_t i = 1;
    const bool closing = p[1] == '/';
    if (closing)
        ++i;
    const size_t nameAt = i;
    if (!isNameStart(p[i]))
        return fail("bad element name");
    while (isNameChar(p[i]))
        ++i;
    const std::string_view qualified(p + nameAt, i - nameAt);
    if (closing) {
        while (isSpace(p[i]))
            ++i;
        if (p[i] != '>')
            return fail("bad end tag");
        // End tags must match the top of the stack by their full prefixed name, so "<x:a></a>"
        // fails.
        if (m_open.empty() || m_open.back() != qualified)
            return fail("end tag does not match its start tag");
        m_nameStore.assign(localName(qualified));
        m_name = m_nameStore;
        m_open.pop_back();
        m_done = m_open.empty();
        advance(i + 1);
        return Token::End;
    }
    // After the root has closed, m_done is set and the stack is empty, so any further start tag is
    // a second root.
    if (m_done || (m_open.empty() && m_rootSeen))
        return fail("a second root element");
    if (m_open.size() >= MaxDepth)
        return fail("elements nested too deep");
    m_attrs.clear();
    m_attrStore.clear();
    bool empty = false;
    std::string value;
    for (;;) {
        // An attribute must follow whitespace, so "<a b='1'c='2'>" fails at c.
        const bool spaced = isSpace(p[i]);
        while (isSpace(p[i]))
            ++i;
        if (p[i] == '>')
            break;
        if (p[i] == '/') {
            if (p[i + 1] != '>')
                return fail("bad empty element");
            empty = true;
            ++i;
            break;
        }
        if (!spaced || !isNameStart(p[i]))
            return fail("bad attribute");
        if (m_attrs.size() >= MaxAttributes)
            return fail("too many attributes");
        const size_t an = i;
        while (isNameChar(p[i]))
            ++i;
        const std::string_view attrName(p + an, i - an);
        while (isSpace(p[i]))
            ++i;
        if (p[i] != '=')
            return fail("attribute without a value");
        ++i;
        while (isSpace(p[i]))
            ++i;
        const char q = p[i];
        if (q != '"' && q != '\'')
            return fail("attribute value without quotes");
        const size_t va = ++i;
        // The closing quote is found before the tag's '>', as next() guaranteed.
        while (p[i] != q)
            ++i;
        const std::string_view raw(p + va, i - va);
        ++i;
        if (raw.find('<') != std::string_view::npos)
            return fail("'<' in an attribute value");
        if (!decode(raw, value))
            return Token::Error;
        // Offsets are stored rather than views, because m_attrStore grows as each attribute is
        // appended and earlier views could dangle.
        Attr a;
        a.nameAt = m_attrStore.size();
        a.nameLength = attrName.size();
        m_attrStore += attrName;
        a.valueAt = m_attrStore.size();
        a.valueLength = value.size();
        m_attrStore += value;
        m_attrs.push_back(a);
    }
    // Line ends inside the tag's attributes are counted here, since text runs count only their
    // own.
    m_line += std::count(p, p + i, '\n');
    m_open.emplace_back(qualified);
    m_rootSeen = true;
    m_nameStore.assign(localName(qualified));
    m_name = m_nameStore;
    advance(i + 1);
    // The pushed element stays on m_open until the pending End pops it on the next call.
    m_pendingEnd = empty;
    return Token::Start;
}
