#include "StreamDecoder.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

using namespace std::string_view_literals;

namespace {
// A character iconv holds back at the end of a piece is never longer; past it the bytes are bad.
constexpr size_t MaxCut = 16;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An encoding's name as XML allows it: a letter, then letters, digits, '.', '_' and '-'. Nothing
// else reaches iconv ("//IGNORE" would drop bad bytes unseen).
bool isEncodingName(std::string_view s)
{
    if (s.empty() || !isLetter(s.front()))
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return isLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

// The encoding the declaration between "<?xml" and "?>" names, "" when none; false when it is not
// a declaration.
bool declaredEncoding(std::string_view d, std::string_view* encoding)
{
    *encoding = {};
    if (!std::all_of(d.begin(), d.end(), [](char c) { return isSpace(c) || (c >= 0x20 && c < 0x7F); }))
        return false;
    size_t i = 0;
    for (;;) {
        while (i < d.size() && isSpace(d[i]))
            ++i;
        if (i == d.size())
            return true;
        const size_t name = i;
        while (i < d.size() && isLetter(d[i]))
            ++i;
        const std::string_view key = d.substr(name, i - name);
        while (i < d.size() && isSpace(d[i]))
            ++i;
        if (key.empty() || i == d.size() || d[i] != '=')
            return false;
        ++i;
        while (i < d.size() && isSpace(d[i]))
            ++i;
        if (i == d.size() || (d[i] != '"' && d[i] != '\''))
            return false;
        const size_t close = d.find(d[i], i + 1);
        if (close == std::string_view::npos)
            return false;
        const std::string_view value = d.substr(i + 1, close - i - 1);
        i = close + 1;
        if (key == "encoding") {
            if (!isEncodingName(value))
                return false;
            *encoding = value;
        }
    }
}

QString upper(std::string_view s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())).toUpper();
}
} // namespace

StreamDecoder::~StreamDecoder()
{
    if (m_codec)
        iconv_close(static_cast<iconv_t>(m_codec));
}

bool StreamDecoder::fail(const QString& why)
{
    m_failed = true;
    m_error = why;
    m_out = {};
    return false;
}

bool StreamDecoder::take(const char* data, size_t size, bool final)
{
    m_out = {};
    if (m_failed)
        return false;
    std::string_view in(data, size);
    if (!m_known) {
        if (!m_head.empty() || final) {
            if (size > 0)
                m_head.append(data, size);
            in = m_head;
        }
        switch (look(in, final)) {
        case Start::More:
            if (m_head.empty())
                m_head.assign(in);
            return true;
        case Start::Bad: return false;
        case Start::Pass: m_pass = true; break;
        case Start::Convert: break;
        }
        m_known = true;
        in.remove_prefix(m_skip);
        m_at = static_cast<qint64>(m_skip);
    }
    if (m_pass) {
        // Points into m_head when the start came in pieces; kept till the next call.
        m_out = in;
        return true;
    }
    if (!convert(in))
        return false;
    m_head = std::string();
    if (final && !m_cut.empty())
        return fail(QStringLiteral("ends inside a %1 character").arg(m_encoding));
    return true;
}

// What the start of the document tells of its encoding; m_skip is the byte-order mark to pass
// over.
StreamDecoder::Start StreamDecoder::look(std::string_view head, bool final)
{
    const auto startsWith = [&](std::string_view s) { return head.starts_with(s); };
    constexpr std::string_view marks[] = {"\xEF\xBB\xBF"sv, "\xFF\xFE"sv, "\xFE\xFF"sv,
                                          "<\0?\0"sv,       "\0<\0?"sv,   "<?xml"sv};
    // Too short to tell ("<?xml" needs the space after it as well).
    if (!final
        && std::any_of(std::begin(marks), std::end(marks), [&](std::string_view m) { return m.starts_with(head); }))
        return Start::More;
    // A byte-order mark is taken before what a declaration says.
    if (startsWith("\xEF\xBB\xBF"sv)) {
        m_encoding = QStringLiteral("UTF-8");
        return Start::Pass;
    }
    // UTF-16, marked or not; the declaration in it can only say so.
    const bool marked = startsWith("\xFF\xFE"sv) || startsWith("\xFE\xFF"sv);
    if (marked || startsWith("<\0?\0"sv) || startsWith("\0<\0?"sv)) {
        const bool little = startsWith("\xFF\xFE"sv) || startsWith("<\0?\0"sv);
        m_skip = marked ? 2 : 0;
        m_encoding = little ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE");
        return open(little ? "UTF-16LE" : "UTF-16BE", {});
    }
    m_encoding = QStringLiteral("UTF-8");
    if (head.size() < 6 || !startsWith("<?xml"sv) || !isSpace(head[5]))
        return Start::Pass; // no declaration: UTF-8
    const size_t end = head.substr(0, MaxDeclaration).find("?>"sv);
    if (end == std::string_view::npos) {
        if (head.size() >= MaxDeclaration) {
            fail(QStringLiteral("XML declaration not closed within %1 bytes").arg(MaxDeclaration));
            return Start::Bad;
        }
        if (final) {
            fail(QStringLiteral("ends inside its XML declaration"));
            return Start::Bad;
        }
        return Start::More;
    }
    std::string_view name;
    if (!declaredEncoding(head.substr(5, end - 5), &name)) {
        fail(QStringLiteral("bad XML declaration"));
        return Start::Bad;
    }
    if (name.empty())
        return Start::Pass;
    m_encoding = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    const QString key = upper(name);
    // The bytes of the declaration are 8-bit: a UTF-16 named here is UTF-8 saved under the name
    // of the text it was made from.
    if (key == QLatin1StringView("UTF-8") || key == QLatin1StringView("UTF8")
        || key.startsWith(QLatin1StringView("UTF-16")) || key == QLatin1StringView("UTF16")
        || key == QLatin1StringView("UCS-2") || key == QLatin1StringView("UNICODE"))
        return Start::Pass;
    // What is written as GB2312 or GBK often holds characters only their supersets have.
    const bool gbk = key == QLatin1StringView("GB2312") || key == QLatin1StringView("GBK")
                     || key == QLatin1StringView("CP936") || key == QLatin1StringView("X-GBK")
                     || key == QLatin1StringView("EUC-CN") || key == QLatin1StringView("WINDOWS-936");
    const std::string codec = gbk ? std::string("GB18030") : std::string(name);
    return open(codec.c_str(), head.substr(0, end + 2));
}

// Opens the conversion from codec; declaration, when given, must read in it as it is written.
StreamDecoder::Start StreamDecoder::open(const char* codec, std::string_view declaration)
{
    const iconv_t cd = iconv_open("UTF-8", codec);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        fail(QStringLiteral("encoding %1 not known").arg(m_encoding));
        return Start::Bad;
    }
    m_codec = cd;
    if (!declaration.empty()) {
        // An encoding in which "<?xml" is not what it is in ASCII (EBCDIC, UTF-32) is not the one
        // the declaration was written in.
        const char* p = declaration.data();
        size_t left = declaration.size();
        bool cut = false;
        const bool read = run(p, left, &cut) && !cut && std::string_view(m_buf.data(), m_used) == declaration;
        m_error.clear();
        m_failed = false;
        m_used = 0;
        m_at = 0;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (!read) {
            fail(QStringLiteral("XML declaration not readable in the encoding %1 it names").arg(m_encoding));
            return Start::Bad;
        }
    }
    return Start::Convert;
}

// Converts in after a character the last piece ended inside; m_out is the UTF-8 made.
bool StreamDecoder::convert(std::string_view in)
{
    m_used = 0;
    const char* p = in.data();
    size_t left = in.size();
    bool cut = false;
    // The character begun at the end of the last piece, completed a byte at a time.
    while (!m_cut.empty() && left > 0) {
        m_cut += *p++;
        --left;
        const char* c = m_cut.data();
        size_t n = m_cut.size();
        if (!run(c, n, &cut))
            return false;
        m_cut.erase(0, m_cut.size() - n);
        if (m_cut.size() > MaxCut)
            return fail(QStringLiteral("bytes at %1 not valid %2").arg(m_at).arg(m_encoding));
    }
    if (m_cut.empty()) {
        if (!run(p, left, &cut))
            return false;
        m_cut.assign(p, left);
    }
    m_out = std::string_view(m_buf.data(), m_used);
    return true;
}

// Converts what it can of in into m_buf after its m_used bytes; *cut when in ends inside a
// character, which is left in it.
bool StreamDecoder::run(const char*& in, size_t& left, bool* cut)
{
    *cut = false;
    const iconv_t cd = static_cast<iconv_t>(m_codec);
    // One byte of most encodings is at most three of UTF-8; more grows the buffer.
    if (m_buf.size() < m_used + 3 * left + 16)
        m_buf.resize(m_used + 3 * left + 16);
    while (left > 0) {
        char* out = m_buf.data() + m_used;
        size_t room = m_buf.size() - m_used;
        const size_t before = left;
        const size_t r = iconv(cd, const_cast<char**>(&in), &left, &out, &room);
        m_at += static_cast<qint64>(before - left);
        m_used = m_buf.size() - room;
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            m_buf.resize(m_buf.size() * 2);
        } else if (errno == EINVAL) {
            *cut = true;
            break;
        } else {
            return fail(QStringLiteral("bytes at %1 not valid %2").arg(m_at).arg(m_encoding));
        }
    }
    return true;
}
