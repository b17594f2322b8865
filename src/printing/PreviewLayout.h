#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/Twips.h"

// Geometry of the preview window, all in twips (Twips::kFixedPerPixel a pixel).
namespace PreviewLayout {
// Thickness of the two scroll bars.
constexpr int BarThickness = 255;
// The canvas's corner inside the viewport.
constexpr int CanvasMargin = 120;

struct Geometry {
    QRect viewport;       // in the client area
    QPoint canvasPos;     // full-size canvas, inside the viewport
    QPoint fittedPos;     // fitted view, inside the viewport
    QRect vScroll;        // inside the viewport
    QRect hScroll;
    bool hVisible = false;
    bool vVisible = false;
    int hPageStep = 0;
    int vPageStep = 0;
    int hMaximum = 0;     // scroll ranges, never below 0
    int vMaximum = 0;
};

// The layout for a client area; nullopt-like: valid false when the area is empty (minimised)
// or too small for the margins, and the window is left as it is.
struct Result {
    bool valid = false;
    Geometry g;
};

// client: the client area; canvas: the kind's canvas size; canvasWidthNow: the full-size
// canvas's current width; fittedSize: the fitted view's size; zoomed: the fitted view is shown.
Result compute(QSize client, QSize canvas, int canvasWidthNow, QSize fittedSize, bool zoomed);

// The fitted view's size for a viewport: 600 less than the viewport along the limiting side,
// keeping the canvas's aspect, or the canvas's own size when it fits. outerHeight is the
// window's height with title bar and frame.
QSize fittedSize(QSize viewport, int outerHeight, QSize canvas);

// The scroll range of a bar: canvas - viewport + 700, not below 0.
int scrollMaximum(int canvas, int viewport);
// The canvas's left (or top) inside the viewport for a bar's value.
inline int canvasOffset(int value) { return CanvasMargin - value; }

inline int toPixels(int twips) { return qRound(twips / double(Twips::kFixedPerPixel)); }
inline QRect toPixels(const QRect& r)
{
    return QRect(toPixels(r.x()), toPixels(r.y()), toPixels(r.width()), toPixels(r.height()));
}
inline QSize toPixels(const QSize& s) { return QSize(toPixels(s.width()), toPixels(s.height())); }
inline QPoint toPixels(const QPoint& p) { return QPoint(toPixels(p.x()), toPixels(p.y())); }
inline int toTwips(int pixels) { return pixels * Twips::kFixedPerPixel; }
}
