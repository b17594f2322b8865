/*
 * Converts between QImage pixels and the stored icon record. SerializeIcon splits an ARGB image
 * into an opaque colour bitmap and a one-bit mask and writes both through SerializeBitmap;
 * DeserializeIcon reads them back through DeserializeBitmap and merges them into an ARGB image.
 * The size functions give the bytes each part takes, which the writer reserves and the reader
 * checks against the buffer before any pixel is touched. Both directions store rows bottom-up and
 * refuse sides outside 1..kMaxSide, which bounds every computed size.
 */
#include "mSaveIcon.h"

#include <QtEndian>

namespace {

constexpr qsizetype kIconHeader = 12;
// Each bitmap header has 32-bit fields at 0, 4, 8, 12 and 20 and 16-bit fields at 16 and 18;
// reading uses only the width at 4 and the height at 8.
constexpr qsizetype kBitmapHeader = 24;

// Colour rows hold 3 bytes a pixel padded to a multiple of 4, so w=5 gives 16; mask rows hold one
// bit a pixel padded to 32 bits, so w=33 gives 8.
qsizetype colourRowBytes(int w) { return ((qsizetype(w) * 3 + 3) / 4) * 4; }
qsizetype maskRowBytes(int w) { return ((qsizetype(w) + 31) / 32) * 4; }

// (w + 7) / 8 rounded to the nearest whole number, halves to the even one.
qsizetype roundedMaskBytes(int w)
{
    // Example: w=16 gives q=2, r=7, so 3; w=13 gives q=2, r=4 with q even, so 2; w=21 gives q=3,
    // r=4 with q odd, so 4.
    const qsizetype q = (qsizetype(w) + 7) / 8;
    const qsizetype r = (qsizetype(w) + 7) % 8;
    if (r > 4 || (r == 4 && (q % 2) == 1))
        return q + 1;
    return q;
}

bool validSide(qint32 v) { return v >= 1 && v <= mSaveIcon::kMaxSide; }

void put32(QByteArray& b, qsizetype at, qint32 v) { qToLittleEndian<qint32>(v, b.data() + at); }
void put16(QByteArray& b, qsizetype at, qint16 v) { qToLittleEndian<qint16>(v, b.data() + at); }
qint32 get32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<qint32>(b.constData() + at); }

// Makes room for `count` bytes at `offset`, zero-filled.
bool reserve(QByteArray& buffer, qsizetype offset, qsizetype count)
{
    if (offset < 0)
        return false;
    if (buffer.size() < offset + count)
        buffer.resize(offset + count, '\0');
    // The range is zeroed even where the buffer was already long enough, because the mask writer
    // only sets bits with |= and relies on cleared bytes.
    std::fill(buffer.begin() + offset, buffer.begin() + offset + count, '\0');
    return true;
}

// True when `count` bytes from `offset` lie inside the buffer.
bool inside(const QByteArray& buffer, qsizetype offset, qsizetype count)
{
    return offset >= 0 && count >= 0 && offset <= buffer.size() && count <= buffer.size() - offset;
}

}

namespace mSaveIcon {

qsizetype ColourBitsSize(int width, int height)
{
    // Example: 16 x 16 gives 16 * (48 + 3) = 816, which covers 16 padded rows of 48 bytes.
    return qsizetype(height) * (qsizetype(width) * 3 + 3);
}

qsizetype MaskBitsSize(int width, int height)
{
    // Example: 16 x 16 gives 3 rounded bytes, padded to 4 per row, so 64 bytes.
    const qsizetype rowBytes = ((roundedMaskBytes(width) + 3) / 4) * 4;
    return qsizetype(height) * rowBytes;
}

qsizetype IconRecordSize(int width, int height)
{
    // For 16 x 16: 12 + 24 + 816 + 24 + 64 = 940 bytes.
    return kIconHeader + kBitmapHeader + ColourBitsSize(width, height) + kBitmapHeader
        + MaskBitsSize(width, height);
}

IconRecord MakeIcon(const QImage& image)
{
    IconRecord icon;
    icon.image = image.convertToFormat(QImage::Format_ARGB32);
    icon.flag = 1;
    icon.hotspot = QPoint(image.width() / 2, image.height() / 2);
    return icon;
}

bool SerializeBitmap(const QImage& image, bool mask, QByteArray& buffer, qsizetype offset,
                     qsizetype& size)
{
    const int w = image.width();
    const int h = image.height();
    // Sides outside 1..kMaxSide are refused before any byte is reserved, so the buffer is left as
    // it was.
    if (!validSide(w) || !validSide(h))
        return false;
    const qsizetype bits = mask ? MaskBitsSize(w, h) : ColourBitsSize(w, h);
    if (!reserve(buffer, offset, kBitmapHeader + bits))
        return false;

    // The header as a 32-bit display reports a device bitmap of this size.
    put32(buffer, offset + 0, 0);
    put32(buffer, offset + 4, w);
    put32(buffer, offset + 8, h);
    // The row-size field counts 2 bytes per 16 pixels for the mask and 4 bytes per pixel for
    // colour, so w=16 gives 2 or 64; no reader here uses it.
    put32(buffer, offset + 12, mask ? ((w + 15) / 16) * 2 : w * 4);
    put16(buffer, offset + 16, 1);
    put16(buffer, offset + 18, mask ? 1 : 32);
    put32(buffer, offset + 20, 0);

    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    char* out = buffer.data() + offset + kBitmapHeader;
    if (mask) {
        const qsizetype row = maskRowBytes(w);
        for (int r = 0; r < h; ++r) {
            // Stored row r holds image line h-1-r, so the bottom line comes first.
            const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(h - 1 - r));
            uchar* o = reinterpret_cast<uchar*>(out + r * row);
            for (int x = 0; x < w; ++x) {
                // A pixel with grey level 128 or more sets its bit, most significant first: x=0
                // sets 0x80 of byte 0, x=9 sets 0x40 of byte 1.
                if (qGray(line[x]) >= 128)
                    o[x / 8] |= uchar(0x80 >> (x % 8));
            }
        }
    } else {
        const qsizetype row = colourRowBytes(w);
        for (int r = 0; r < h; ++r) {
            const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(h - 1 - r));
            uchar* o = reinterpret_cast<uchar*>(out + r * row);
            for (int x = 0; x < w; ++x) {
                o[x * 3 + 0] = uchar(qBlue(line[x]));
                o[x * 3 + 1] = uchar(qGreen(line[x]));
                o[x * 3 + 2] = uchar(qRed(line[x]));
            }
        }
    }
    size = kBitmapHeader + bits;
    return true;
}

bool SerializeIcon(const IconRecord& icon, QByteArray& buffer, qsizetype offset, qsizetype& size)
{
    const QImage src = icon.image.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width();
    const int h = src.height();
    if (!validSide(w) || !validSide(h) || offset < 0)
        return false;

    // Colour and mask as the platform splits an icon: transparent pixels black, mask bit 1.
    QImage colour(w, h, QImage::Format_ARGB32);
    QImage maskImage(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* c = reinterpret_cast<QRgb*>(colour.scanLine(y));
        QRgb* m = reinterpret_cast<QRgb*>(maskImage.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Alpha below 128 counts as transparent, so a half-transparent pixel becomes either
            // black with mask 1 or opaque colour with mask 0.
            const bool transparent = qAlpha(in[x]) < 128;
            c[x] = transparent ? qRgb(0, 0, 0) : qRgb(qRed(in[x]), qGreen(in[x]), qBlue(in[x]));
            m[x] = transparent ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
    }

    // The sizes were checked above, so neither bitmap can fail from here on.
    reserve(buffer, offset, IconRecordSize(w, h));
    put32(buffer, offset + 0, icon.flag);
    put32(buffer, offset + 4, icon.hotspot.x());
    put32(buffer, offset + 8, icon.hotspot.y());
    qsizetype c = 0;
    qsizetype m = 0;
    // The mask starts right after the colour bitmap, at offset 12 + c, where c is 24 plus the
    // colour bits.
    SerializeBitmap(colour, false, buffer, offset + kIconHeader, c);
    SerializeBitmap(maskImage, true, buffer, offset + kIconHeader + c, m);
    size = kIconHeader + c + m;
    return true;
}

bool DeserializeBitmap(QImage& bitmap, bool mask, const QByteArray& buffer, qsizetype offset,
                       qsizetype& size)
{
    if (!inside(buffer, offset, kBitmapHeader))
        return false;
    const qint32 w = get32(buffer, offset + 4);
    const qint32 h = get32(buffer, offset + 8);
    if (!validSide(w) || !validSide(h))
        return false;
    const qsizetype bits = mask ? MaskBitsSize(w, h) : ColourBitsSize(w, h);
    if (!inside(buffer, offset + kBitmapHeader, bits))
        return false;

    const uchar* in = reinterpret_cast<const uchar*>(buffer.constData() + offset + kBitmapHeader);
    if (mask) {
        QImage out(w, h, QImage::Format_Mono);
        // Index 0 is black and index 1 white, so a set bit reads back as pixel index 1.
        out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        const qsizetype row = maskRowBytes(w);
        for (int r = 0; r < h; ++r) {
            const uchar* src = in + r * row;
            for (int x = 0; x < w; ++x)
                out.setPixel(x, h - 1 - r, (src[x / 8] >> (7 - x % 8)) & 1);
        }
        bitmap = out;
    } else {
        QImage out(w, h, QImage::Format_RGB32);
        const qsizetype row = colourRowBytes(w);
        for (int r = 0; r < h; ++r) {
            const uchar* src = in + r * row;
            QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(h - 1 - r));
            for (int x = 0; x < w; ++x)
                o[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3 + 0]);
        }
        bitmap = out;
    }
    size = kBitmapHeader + bits;
    return true;
}

bool DeserializeIcon(IconRecord& icon, const QByteArray& buffer, qsizetype offset, qsizetype& size)
{
    if (!inside(buffer, offset, kIconHeader))
        return false;
    const qint32 hx = get32(buffer, offset + 4);
    const qint32 hy = get32(buffer, offset + 8);

    QImage colour;
    QImage maskImage;
    qsizetype c = 0;
    qsizetype m = 0;
    if (!DeserializeBitmap(colour, false, buffer, offset + kIconHeader, c))
        return false;
    if (!DeserializeBitmap(maskImage, true, buffer, offset + kIconHeader + c, m))
        return false;
    // A mask of another size than the colour bitmap is refused, since the two are matched pixel by
    // pixel.
    if (maskImage.size() != colour.size())
        return false;

    QImage image(colour.size(), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            o[x] = maskImage.pixelIndex(x, y) ? qRgba(0, 0, 0, 0) : (in[x] | 0xFF000000u);
    }
    icon.image = image;
    icon.flag = 1;
    icon.hotspot = QPoint(hx, hy);
    size = kIconHeader + c + m;
    return true;
}

}
