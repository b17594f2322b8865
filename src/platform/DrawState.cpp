/*
 * Draws images in one colour, as disabled or embossed icons are drawn. silhouette paints the
 * pixels it judges dark in the colour on a transparent copy of the same size. embossed draws that
 * shape twice, the highlight one pixel down and right, with the shadow on top. mono paints every
 * pixel of at least half opacity in one colour.
 */
#include "DrawState.h"

#include <QPainter>

namespace {
bool isDark(QRgb p, DrawState::Dark dark)
{
    // Pixels under half opacity never count as dark. Luminance compares Qt's gray value with 128;
    // otherwise a pixel is dark when it is nearer black than white. Example: (100,100,100) is
    // 30000 from black and 72075 from white, so it is dark.
    if (qAlpha(p) < 128)
        return false;
    if (dark == DrawState::Dark::Luminance)
        return qGray(p) < 128;
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    const int toBlack = r * r + g * g + b * b;
    const int toWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
    return toBlack < toWhite;
}
}

QImage DrawState::silhouette(const QImage& image, const QColor& colour, Dark dark, const QColor& mask)
{
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    out.setDevicePixelRatio(image.devicePixelRatio());
    const QRgb c = colour.rgba();
    const bool masked = mask.isValid();
    const QRgb maskRgb = mask.rgb() & 0xFFFFFF;
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            // Only fully opaque pixels whose RGB equals the mask colour are skipped, so the mask
            // colour stays transparent even when it is dark.
            if (masked && qAlpha(in[x]) == 255 && (in[x] & 0xFFFFFF) == maskRgb)
                continue;
            if (isDark(in[x], dark))
                o[x] = c;
        }
    }
    return out;
}

void DrawState::embossed(QPainter& painter, const QPoint& at, const QImage& image, const QColor& highlight,
                         const QColor& shadow, Dark dark, const QColor& mask)
{
    painter.drawImage(at + QPoint(1, 1), silhouette(image, highlight, dark, mask));
    painter.drawImage(at, silhouette(image, shadow, dark, mask));
}

void DrawState::mono(QPainter& painter, const QPoint& at, const QImage& image, const QColor& colour)
{
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            if (qAlpha(in[x]) >= 128)
                o[x] = colour.rgba();
        }
    }
    painter.drawImage(at, out);
}
