/*
 * Builds Picture values and stores every image as ARGB32. For SVG-backed bitmaps it redraws the
 * kept source at the requested device-pixel ratio and caches the last drawing.
 */
#include "Picture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

Picture Picture::bitmap(const QImage& image)
{
    Picture p;
    p.m_kind = Kind::Bitmap;
    p.m_image = image.convertToFormat(QImage::Format_ARGB32);
    return p;
}

Picture Picture::icon(const QImage& image)
{
    Picture p;
    p.m_kind = Kind::Icon;
    p.m_image = image.convertToFormat(QImage::Format_ARGB32);
    return p;
}

Picture Picture::scalableBitmap(const QImage& image, const QByteArray& source)
{
    Picture p = bitmap(image);
    p.m_scalable = source;
    return p;
}

QImage Picture::imageAt(qreal ratio) const
{
    if (ratio == 1 || m_scalable.isEmpty() || m_image.isNull())
        return m_image;
    // Only one ratio is cached, so alternating between two ratios redraws each time.
    if (!m_drawnAt.isNull() && m_drawnAt.devicePixelRatio() == ratio)
        return m_drawnAt;
    QBuffer buffer;
    buffer.setData(m_scalable);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The target size is the stored size times the ratio, rounded: a 16x10 picture at ratio 1.5 is
    // read at 24x15.
    reader.setScaledSize(QSize(int(std::lround(m_image.width() * ratio)), int(std::lround(m_image.height() * ratio))));
    QImage drawn = reader.read();
    // A source the reader cannot draw falls back to the stored pixels, and nothing is cached.
    if (drawn.isNull())
        return m_image;
    drawn = drawn.convertToFormat(QImage::Format_ARGB32);
    drawn.setDevicePixelRatio(ratio);
    m_drawnAt = drawn;
    return drawn;
}

Picture Picture::fromFile(const QString& path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("ico") || suffix == QLatin1String("cur"))
        return icon(image);
    return bitmap(image);
}

int Picture::pixelsToHimetric(int pixels, double dpi)
{
    // At 96 dpi, 100 pixels give 100*2540/96 = 2645.8, rounded to 2646; the reverse gives
    // 2646*96/2540 = 100.006, back to 100.
    return static_cast<int>(std::lround(pixels * 2540.0 / dpi));
}

int Picture::himetricToPixels(int himetric, double dpi)
{
    return static_cast<int>(std::lround(himetric * dpi / 2540.0));
}

bool Picture::operator==(const Picture& other) const
{
    return m_kind == other.m_kind && m_image == other.m_image;
}
