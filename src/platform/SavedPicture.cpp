/*
 * Converts a Picture to and from the two saved forms: a small map of kind and image, and the bytes
 * of an image file. fromVariant reads a map or a bare QImage, and passes a byte array to
 * fromImageBytes, so a set in either form loads. mapsToImageBytes rewrites every map-valued entry
 * of a bag as bytes, the form saveText can hold.
 */
#include "SavedPicture.h"

#include "PropertyBag.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QVariantMap>

namespace SavedPicture {

QVariant toVariant(const Picture& picture)
{
    if (picture.isNothing())
        return QVariant();
    QVariantMap map;
    map.insert(QStringLiteral("kind"), static_cast<int>(picture.kind()));
    // A picture without an image stores only its kind.
    if (picture.hasImage())
        map.insert(QStringLiteral("image"), picture.image());
    return map;
}

Picture fromVariant(const QVariant& value)
{
    // An invalid or null value gives Picture() rather than Picture::empty().
    if (!value.isValid() || value.isNull())
        return {};
    // A set written in the text form holds its pictures in the toolbar's form.
    if (value.typeId() == QMetaType::QByteArray)
        return fromImageBytes(value);
    if (value.canConvert<QImage>() && value.typeId() == QMetaType::QImage) {
        QImage image = value.value<QImage>();
        return image.isNull() ? Picture::empty() : Picture::bitmap(image);
    }
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return {};
    // An unknown kind number gives Picture(), and a Bitmap or Icon without a usable image becomes
    // empty.
    const auto kind = static_cast<Picture::Kind>(map.value(QStringLiteral("kind")).toInt());
    const QImage image = map.value(QStringLiteral("image")).value<QImage>();
    switch (kind) {
    case Picture::Kind::Empty: return Picture::empty();
    case Picture::Kind::Bitmap: return image.isNull() ? Picture::empty() : Picture::bitmap(image);
    case Picture::Kind::Icon: return image.isNull() ? Picture::empty() : Picture::icon(image);
    default: return {};
    }
}

QVariant toImageBytes(const Picture& picture)
{
    if (picture.isNothing())
        return QVariant();
    // A picture without an image becomes an empty byte array, which fromImageBytes reads back as
    // empty.
    if (!picture.hasImage())
        return QVariant(QByteArray());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Icons are written as ICO and others as PNG. If the writer fails, the bytes are rewritten as
    // PNG, and the picture then reads back as a bitmap.
    QImageWriter writer(&buffer, picture.isIcon() ? QByteArray("ico") : QByteArray("png"));
    if (!writer.write(picture.image())) {
        bytes.clear();
        buffer.seek(0);
        QImageWriter png(&buffer, "png");
        png.write(picture.image());
    }
    return QVariant(bytes);
}

Picture fromImageBytes(const QVariant& value)
{
    // A null byte array gives an empty picture; any other invalid or null value gives Picture().
    if (!value.isValid() || value.isNull())
        return value.typeId() == QMetaType::QByteArray ? Picture::empty() : Picture();
    if (value.typeId() == QMetaType::QImage)
        return Picture::bitmap(value.value<QImage>());
    const QByteArray bytes = value.toByteArray();
    if (bytes.isEmpty())
        return Picture::empty();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is read first so that SVG keeps its source bytes for scaling and ICO or CUR data
    // becomes an icon.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    // Unreadable bytes give Picture(), unlike empty bytes, which give an empty picture.
    if (image.isNull())
        return Picture();
    if (format == "svg" || format == "svgz")
        return Picture::scalableBitmap(image, bytes);
    return format == "ico" || format == "cur" ? Picture::icon(image) : Picture::bitmap(image);
}

void mapsToImageBytes(PropertyBag& bag)
{
    // keys() returns a copy taken before the loop, and write replaces values in place, so the walk
    // is not disturbed.
    for (const QString& key : bag.keys()) {
        const QVariant value = bag.read(key);
        if (value.typeId() == QMetaType::QVariantMap)
            bag.write(key, toImageBytes(fromVariant(value)));
    }
}

}
