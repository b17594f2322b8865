#include "basGDI.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {
inline void plot(QImage& image, int x, int y, QRgb c)
{
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] = c;
}
}

void basGDI::Line(QImage& image, int x1, int y1, int x2, int y2, const QColor& colour)
{
    if (!colour.isValid() || image.isNull() || (x1 == x2 && y1 == y2))
        return;
    const QRgb c = colour.rgba() | 0xFF000000u;
    // Straight lines only walk the part that lies on the image, however long they are.
    if (y1 == y2 || x1 == x2) {
        const bool across = y1 == y2;
        const int fixed = across ? y1 : x1;
        if (fixed < 0 || fixed >= (across ? image.height() : image.width()))
            return;
        const int a = across ? x1 : y1, b = across ? x2 : y2;
        const qint64 from = std::max<qint64>(a < b ? a : qint64(b) + 1, 0);
        const qint64 to = std::min<qint64>(a < b ? qint64(b) - 1 : a, (across ? image.width() : image.height()) - 1);
        for (qint64 v = from; v <= to; ++v)
            across ? plot(image, int(v), fixed, c) : plot(image, fixed, int(v), c);
        return;
    }
    const qint64 dx = std::abs(qint64(x2) - x1), dy = -std::abs(qint64(y2) - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    qint64 err = dx + dy;
    qint64 x = x1, y = y1;
    while (!(x == x2 && y == y2)) {
        // Once past the image in the direction of travel, nothing more can land on it.
        if ((sx > 0 && x >= image.width()) || (sx < 0 && x < 0) || (sy > 0 && y >= image.height()) || (sy < 0 && y < 0))
            break;
        plot(image, int(x), int(y), c);
        const qint64 e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void basGDI::Box(QImage& image, int x1, int y1, int x2, int y2, const QColor& colour)
{
    if (!colour.isValid() || image.isNull())
        return;
    const QRgb c = colour.rgba() | 0xFF000000u;
    const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    for (int x = std::max(l, 0), last = std::min(r, image.width() - 1); x <= last; ++x) {
        plot(image, x, t, c);
        plot(image, x, b, c);
    }
    for (int y = std::max(t, 0), last = std::min(b, image.height() - 1); y <= last; ++y) {
        plot(image, l, y, c);
        plot(image, r, y, c);
    }
}

void basGDI::FilledBox(QImage& image, int x1, int y1, int x2, int y2, const QColor& colour)
{
    if (!colour.isValid() || image.isNull())
        return;
    const QRgb c = colour.rgba() | 0xFF000000u;
    const int l = std::max(0, std::min(x1, x2)), r = std::min(image.width() - 1, std::max(x1, x2));
    const int t = std::max(0, std::min(y1, y2)), b = std::min(image.height() - 1, std::max(y1, y2));
    for (int y = t; y <= b; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = l; x <= r; ++x)
            line[x] = c;
    }
}

void basGDI::Draw3DBox(QImage& image, int left, int top, int width, int height, const QColor& topLeft,
                       const QColor& bottomRight, const QColor& fill)
{
    if (fill.isValid())
        FillRectColour(image, left, top, width, height, fill);
    const int r = left + width - 1, b = top + height - 1;
    Line(image, r, top, left, top, topLeft);
    Line(image, left, top, left, b, topLeft);
    Line(image, left, b, r, b, bottomRight);
    Line(image, r, b, r, top, bottomRight);
}

void basGDI::FillRectColour(QImage& image, int left, int top, int width, int height, const QColor& colour)
{
    if (width < 2 || height < 2)
        return;
    FilledBox(image, left, top, left + width - 2, top + height - 2, colour);
}

void basGDI::DrawTextInRect(QImage& image, const QString& text, double left, double top, double width,
                            double height, int format, const QFont& font, const QColor& colour)
{
    if (image.isNull() || !colour.isValid())
        return;
    const int l = qRound(left), t = qRound(top), r = qRound(left + width), b = qRound(top + height);
    if (r <= l || b <= t)
        return;
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    QPainter p(&image);
    p.setFont(font);
    p.setPen(colour);
    const QRect rect(l, t, r - l, b - t);
    p.setClipRect(rect);
    p.drawText(rect, flags, text);
}

void basGDI::DrawEdgeLines(QImage& image, int left, int top, int width, int height, const QColor& light,
                           const QColor& dark)
{
    const int r = left + width, b = top + height;
    Line(image, left, top, r + 1, top, light);
    Line(image, r, top, r, b + 1, dark);
    Line(image, left, b, r + 1, b, dark);
    Line(image, left, top, left, b, light);
}
