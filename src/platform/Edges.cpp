/*
 * Draws one-pixel lines, boxes and bevel rings by filling whole-pixel rectangles with
 * QPainter::fillRect, never by stroking. Every shape goes through span, which clamps coordinates
 * to ±kFar and then skips empty ranges. line draws a horizontal or vertical line as one span and a
 * slanted line with an integer Bresenham walk. box and ring are built from span and line.
 */
#include "Edges.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {
// Far enough outside any surface that a fill cut there covers the same pixels.
constexpr qint64 kFar = 1 << 20;

// Clamping to ±2^20 keeps the width and height span computes, x2 - x1 + 1, inside int even for
// coordinates near INT_MIN or INT_MAX.
qint64 held(qint64 v)
{
    return std::clamp(v, -kFar, kFar);
}

QColor opaque(const QColor& colour)
{
    QColor c = colour;
    c.setAlpha(255);
    return c;
}

// Fills columns x1..x2 and rows y1..y2 (both ends included).
void span(QPainter& p, qint64 x1, qint64 y1, qint64 x2, qint64 y2, const QColor& c)
{
    x1 = held(x1), x2 = held(x2), y1 = held(y1), y2 = held(y2);
    // Once both ends are clamped, a range that is still reversed fills nothing.
    if (x2 >= x1 && y2 >= y1)
        p.fillRect(QRect(int(x1), int(y1), int(x2 - x1 + 1), int(y2 - y1 + 1)), c);
}
}

void Edges::line(QPainter& p, int x1, int y1, int x2, int y2, const QColor& colour)
{
    // A zero-length line draws nothing, because its only point is the end point, which is left
    // out.
    if (!colour.isValid() || (x1 == x2 && y1 == y2))
        return;
    const QColor c = opaque(colour);
    if (y1 == y2) {
        // The end point is left out: (5,0) to (2,0) fills columns 3..5, and (2,0) to (5,0) fills
        // 2..4. The qint64 casts keep x2 ± 1 from overflowing int.
        span(p, x1 < x2 ? x1 : qint64(x2) + 1, y1, x1 < x2 ? qint64(x2) - 1 : x1, y1, c);
        return;
    }
    if (x1 == x2) {
        span(p, x1, y1 < y2 ? y1 : qint64(y2) + 1, x1, y1 < y2 ? qint64(y2) - 1 : y1, c);
        return;
    }
    // dy is kept negative so that err = dx + dy is the usual Bresenham error term. qint64 holds
    // the difference of any two ints.
    const qint64 dx = std::abs(qint64(x2) - x1), dy = -std::abs(qint64(y2) - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    qint64 err = dx + dy;
    qint64 x = x1, y = y1;
    while (!(x == x2 && y == y2)) {
        // Once this far out in the direction of travel, nothing more can land on a surface.
        if ((sx > 0 && x >= kFar) || (sx < 0 && x < -kFar) || (sy > 0 && y >= kFar) || (sy < 0 && y < -kFar))
            break;
        span(p, x, y, x, y, c);
        const qint64 e2 = 2 * err;
        // A step moves in x, in y or in both. (0,0) to (3,3): err starts at 0, both tests pass
        // each time, and (0,0), (1,1), (2,2) are filled.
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

void Edges::box(QPainter& p, int x1, int y1, int x2, int y2, const QColor& colour)
{
    if (!colour.isValid())
        return;
    const QColor c = opaque(colour);
    // Sorting the corners makes the spans run left to right and top to bottom whatever order the
    // caller used.
    const qint64 l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    span(p, l, t, r, t, c);
    span(p, l, b, r, b, c);
    span(p, l, t, l, b, c);
    span(p, r, t, r, b, c);
}

void Edges::ring(QPainter& p, int left, int top, int right, int bottom, int sides, const QColor& topLeft,
                 const QColor& bottomRight)
{
    if (sides & Top)
        line(p, left, top, right, top, topLeft);
    if (sides & Right)
        line(p, right - 1, top, right - 1, bottom, bottomRight);
    if (sides & Bottom)
        line(p, left, bottom - 1, right, bottom - 1, bottomRight);
    if (sides & Left)
        line(p, left, top, left, bottom - 1, topLeft);
}
