#include "AnsiCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// How many input bytes an unconvertible or cut-off sequence at p spans.
using BadLength = size_t (*)(const char* p, size_t left);

QByteArray convert(const char* to, const char* from, const QByteArray& in, const QByteArray& replacement,
                   BadLength badLength)
{
    if (in.isEmpty())
        return {};
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    std::vector<char> buf(in.size() * 4 + 16);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    while (inLeft > 0) {
        char* outPtr = buf.data();
        size_t outLeft = buf.size();
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf.data(), static_cast<qsizetype>(buf.size() - outLeft));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // One replacement for the bad sequence, then on with the rest.
            out.append(replacement);
            const size_t skip = std::min(inLeft, std::max<size_t>(1, badLength(inPtr, inLeft)));
            inPtr += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

// A character GBK lacks: one UTF-16 unit, or two for a surrogate pair (an emoji).
size_t utf16Character(const char* p, size_t left)
{
    if (left < 4)
        return 2;
    const auto unit = [p](int i) {
        return char16_t(static_cast<unsigned char>(p[i]) | (static_cast<unsigned char>(p[i + 1]) << 8));
    };
    return QChar::isHighSurrogate(unit(0)) && QChar::isLowSurrogate(unit(2)) ? 4 : 2;
}

// A byte that starts no GBK character is one bad character; what follows is read anew.
size_t oneByte(const char*, size_t)
{
    return 1;
}

} // namespace

QByteArray AnsiCodec::fromUnicode(const QString& text)
{
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return convert("GBK", "UTF-16LE", utf16, QByteArrayLiteral("?"), utf16Character);
}

QString AnsiCodec::toUnicode(const QByteArray& bytes)
{
    // U+FFFD in UTF-16LE.
    QByteArray utf16 = convert("UTF-16LE", "GBK", bytes, QByteArray("\xFD\xFF", 2), oneByte);
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

QByteArray AnsiCodec::truncate(const QByteArray& gbk, int maxBytes)
{
    if (gbk.size() <= maxBytes)
        return gbk;
    int i = 0;
    while (i < gbk.size()) {
        int len = (static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size()) ? 2 : 1;
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return gbk.left(i);
}
