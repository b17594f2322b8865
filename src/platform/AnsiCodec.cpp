#include "AnsiCodec.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace {

QByteArray convert(const char* to, const char* from, const QByteArray& in, int badUnitSize)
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
            // An unconvertible or truncated sequence: write a '?' and skip one unit.
            out.append(badUnitSize == 1 ? QByteArray("?") : QByteArray("?\0", 2));
            size_t skip = std::min<size_t>(inLeft, static_cast<size_t>(badUnitSize));
            inPtr += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray AnsiCodec::fromUnicode(const QString& text)
{
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return convert("GBK", "UTF-16LE", utf16, 2);
}

QString AnsiCodec::toUnicode(const QByteArray& bytes)
{
    QByteArray utf16 = convert("UTF-16LE", "GBK", bytes, 1);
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
