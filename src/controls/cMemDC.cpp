/*
 * Keeps an off-screen ARGB image that only ever grows: setWidth and setHeight recreate it, cleared
 * to black, only when a side gets larger, and CreateFromPicture grows it to a picture and copies
 * the picture in at the origin.
 */
#include "cMemDC.h"

#include "platform/Picture.h"

#include <QPainter>

void cMemDC::setWidth(int width)
{
    if (width > m_width)
        recreate(width, m_height);
}

void cMemDC::setHeight(int height)
{
    if (height > m_height)
        recreate(m_width, height);
}

void cMemDC::recreate(int width, int height)
{
    // A side below 1 records the sizes with no image; for example, width 1024 with height 0 stores
    // both, and a later setHeight(24) creates the 1024 x 24 image. If the allocation fails, both
    // sizes stay 0.
    m_surface = QImage();
    m_width = 0;
    m_height = 0;
    if (width < 1 || height < 1) {
        // An empty side keeps the other one for the next growth, as a surface of no area.
        m_width = qMax(0, width);
        m_height = qMax(0, height);
        return;
    }
    QImage surface(width, height, QImage::Format_ARGB32_Premultiplied);
    if (surface.isNull())
        return;
    surface.fill(Qt::black);
    m_surface = surface;
    m_width = width;
    m_height = height;
}

void cMemDC::CreateFromPicture(const Picture& picture)
{
    if (!picture.hasImage())
        return;
    const QImage& image = picture.image();
    // Each side grows separately and may recreate the image twice; when the image is already
    // larger, pixels outside the picture keep their old contents.
    setWidth(image.width());
    setHeight(image.height());
    if (m_surface.isNull())
        return;
    QPainter p(&m_surface);
    // Source mode copies the picture's alpha as it is, without blending it over the old pixels.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), image);
}
