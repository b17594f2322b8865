#include "DrawState.h"

#include <QPainter>

QImage DrawState::silhouette(const QImage& image, const QColor& colour)
{
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QRgb c = colour.rgba();
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            if (qAlpha(in[x]) < 128)
                continue;
            if (qGray(in[x]) < 128)
                o[x] = c;
        }
    }
    return out;
}

void DrawState::embossed(QPainter& painter, const QPoint& at, const QImage& image, const QColor& highlight,
                         const QColor& shadow)
{
    painter.drawImage(at + QPoint(1, 1), silhouette(image, highlight));
    painter.drawImage(at, silhouette(image, shadow));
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
