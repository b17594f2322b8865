/*
 * Wraps the shared edge helpers and QPainter as the toolbar's drawing calls on a QImage. Each call
 * opens its own painter and does nothing on a null image. Draw3DBox and FillRectColour are built
 * from FilledBox and lines, so their corner rules follow from the end-point rule of Line.
 */
#include "basGDI.h"

#include "platform/Edges.h"

#include <QPainter>

#include <algorithm>

namespace {
// Draws through the shared edge helpers on the image.
template <typename F>
void onImage(QImage& image, F&& draw)
{
    if (image.isNull())
        return;
    QPainter p(&image);
    draw(p);
}
}

void basGDI::Line(QImage& image, int x1, int y1, int x2, int y2, const QColor& colour)
{
    onImage(image, [&](QPainter& p) { Edges::line(p, x1, y1, x2, y2, colour); });
}

void basGDI::Box(QImage& image, int x1, int y1, int x2, int y2, const QColor& colour)
{
    onImage(image, [&](QPainter& p) { Edges::box(p, x1, y1, x2, y2, colour); });
}

void basGDI::FilledBox(QImage& image, int x1, int y1, int x2, int y2, const QColor& colour)
{
    if (!colour.isValid())
        return;
    onImage(image, [&](QPainter& p) {
        // Corners are sorted and clamped to ±1048576 in 64-bit values, so the +1 sizes cannot
        // overflow; x1 = 5 and x2 = 2 give left 2 and width 4, with both ends covered.
        const qint64 l = std::max(-(1 << 20), std::min(x1, x2)), r = std::min(1 << 20, std::max(x1, x2));
        const qint64 t = std::max(-(1 << 20), std::min(y1, y2)), b = std::min(1 << 20, std::max(y1, y2));
        // Alpha is dropped, so the fill is always opaque.
        p.fillRect(QRect(int(l), int(t), int(r - l + 1), int(b - t + 1)), QColor(colour.rgb()));
    });
}

// Not a ring: the top-right corner pixel keeps the top-left colour and the bottom-left one takes
// the bottom-right colour.
void basGDI::Draw3DBox(QImage& image, int left, int top, int width, int height, const QColor& topLeft,
                       const QColor& bottomRight, const QColor& fill)
{
    // The fill goes first so the outline lands on top of it. Example: left 0, top 0, width 4,
    // height 3 fills (0,0)..(2,1) and puts the outline on columns 0 and 3 and rows 0 and 2.
    if (fill.isValid())
        FillRectColour(image, left, top, width, height, fill);
    const int r = left + width - 1, b = top + height - 1;
    onImage(image, [&](QPainter& p) {
        Edges::line(p, r, top, left, top, topLeft);
        Edges::line(p, left, top, left, b, topLeft);
        Edges::line(p, left, b, r, b, bottomRight);
        Edges::line(p, r, b, r, top, bottomRight);
    });
}

void basGDI::FillRectColour(QImage& image, int left, int top, int width, int height, const QColor& colour)
{
    // A width or height under 2 leaves nothing to fill once the right column and bottom row are
    // left out.
    if (width < 2 || height < 2)
        return;
    FilledBox(image, left, top, left + width - 2, top + height - 2, colour);
}

void basGDI::DrawTextInRect(QImage& image, const QString& text, double left, double top, double width,
                            double height, int format, const QFont& font, const QColor& colour)
{
    if (image.isNull() || !colour.isValid())
        return;
    // Each edge is rounded on its own: left 0.4 and width 10.2 give columns 0 to 10, a rectangle
    // 11 pixels wide.
    const int l = qRound(left), t = qRound(top), r = qRound(left + width), b = qRound(top + height);
    if (r <= l || b <= t)
        return;
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    // Without DT_SINGLELINE, line feeds still break lines; no word wrap is requested.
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
    onImage(image, [&](QPainter& p) {
        Edges::ring(p, left, top, left + width + 1, top + height + 1, Edges::AllSides, light, dark);
    });
}
