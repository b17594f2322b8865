/*
 * Every Create call first empties the copy, so a failed load leaves it empty. Each successful load
 * goes through copy, which stores an RGB32 version of the image and records its size.
 */
#include "ovcMemoryBitmap.h"

#include "platform/RuntimeError.h"

#include <QFile>

::Picture ovcMemoryBitmap::Picture() const
{
    return m_image.isNull() ? ::Picture() : ::Picture::bitmap(m_image);
}

bool ovcMemoryBitmap::copy(const QImage& image)
{
    ClearUp();
    if (image.isNull())
        return false;
    // RGB32 drops any alpha, so later drawing sees an opaque bitmap.
    m_image = image.convertToFormat(QImage::Format_RGB32);
    m_width = m_image.width();
    m_height = m_image.height();
    return true;
}

bool ovcMemoryBitmap::CreateByFile(const QString& fileName)
{
    ClearUp();
    const ::Picture p = ::Picture::fromFile(fileName);
    if (!p.hasImage())
        return false;
    return copy(p.image());
}

bool ovcMemoryBitmap::CreateByPicture(const ::Picture& picture)
{
    ClearUp();
    try {
        if (picture.isNothing())
            return false;
        // The non-bitmap error is caught below, so callers only ever see false.
        if (picture.kind() != ::Picture::Kind::Bitmap)
            throw RuntimeError(481, errorSource(QStringLiteral("ovcMemoryBitmap:CreateByPicture")),
                               QStringLiteral("Picture property must be of type Bitmap"));
        return copy(picture.image());
    } catch (const RuntimeError&) {
        return false;
    }
}

bool ovcMemoryBitmap::CreateByResource(const QVariant& resourceId)
{
    ClearUp();
    const QString id = resourceId.toString();
    if (id.isEmpty())
        return false;
    // The id is tried as given first, then with .bmp and then .png; an existing file that will not
    // load moves on to the next suffix. A number 101 looks for ":/bitmaps/101".
    for (const QString& suffix : {QString(), QStringLiteral(".bmp"), QStringLiteral(".png")}) {
        const QString path = QStringLiteral(":/bitmaps/") + id + suffix;
        if (QFile::exists(path)) {
            QImage image(path);
            if (!image.isNull())
                return copy(image);
        }
    }
    return false;
}
