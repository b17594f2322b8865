#pragma once
#include <QByteArray>
#include <QImage>
#include <QPoint>

// An icon as image lists keep it: the picture plus the flag and hotspot of its record.
struct IconRecord {
    QImage image;     // ARGB32; after reading, every pixel is either opaque or fully transparent
    qint32 flag = 1;  // 1 for an icon, 0 for a cursor
    QPoint hotspot;
};

// The icon record: a stored byte format (icon header, 24-bit colour bitmap, 1-bit mask),
// little-endian, bottom-up rows padded to 4 bytes.
namespace mSaveIcon {

// Records are refused above this width or height (a damaged file cannot ask for huge buffers).
inline constexpr int kMaxSide = 256;

// Bytes of pixel data after the 24-byte header.
qsizetype ColourBitsSize(int width, int height);
qsizetype MaskBitsSize(int width, int height);
// Whole record: 12 + (24 + colour bits) + (24 + mask bits).
qsizetype IconRecordSize(int width, int height);

// An icon of the image with flag 1 and the hotspot in its middle, as the platform reports icons.
IconRecord MakeIcon(const QImage& image);

// Writes one icon record at `offset` (the buffer grows as needed); `size` is set on success.
// Transparent pixels (alpha below 128) are written black with mask bit 1.
bool SerializeIcon(const IconRecord& icon, QByteArray& buffer, qsizetype offset, qsizetype& size);
// Writes one bitmap record: the colour form, or the mask form (a pixel is 1 when it is light).
bool SerializeBitmap(const QImage& image, bool mask, QByteArray& buffer, qsizetype offset,
                     qsizetype& size);

// Rebuilds one icon from the record at `offset`; the flag comes back as 1. Every length is
// checked against the buffer: a short or damaged record answers false and sets nothing.
bool DeserializeIcon(IconRecord& icon, const QByteArray& buffer, qsizetype offset, qsizetype& size);
// Rebuilds one bitmap: RGB32 for the colour form, Mono (0 black, 1 white) for the mask form.
bool DeserializeBitmap(QImage& bitmap, bool mask, const QByteArray& buffer, qsizetype offset,
                       qsizetype& size);

}
