/*
 * Computes the preview window's geometry in twips from the client area and the canvas size. It
 * gives the viewport inset in the client, the corners of the canvas and of the fitted view, and
 * the two scroll bars with their ranges. fittedSize shrinks a canvas to the viewport, and compute
 * takes its result as input. The layout is marked valid only when the viewport leaves room for the
 * bars.
 */
#include "PreviewLayout.h"

#include <algorithm>
#include <cmath>

namespace PreviewLayout {

// An 11800-twip canvas in an 11880-twip viewport gives 11800 - 11880 + 700 = 620, so a bar still
// has some range when the canvas nearly fills the view.
int scrollMaximum(int canvas, int viewport)
{
    return std::max(0, canvas - viewport + 700);
}

QSize fittedSize(QSize viewport, int outerHeight, QSize canvas)
{
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return canvas;
    const double aspect = double(canvas.width()) / canvas.height();
    // A viewport wider than the window is tall is fitted by height. A 7000-twip-high viewport and
    // an 11800 x 7144 canvas give a height of 6400 and a width of round(6400 x 1.6517) = 10571.
    if (viewport.width() > outerHeight) {
        if (viewport.height() < canvas.height()) {
            const int h = std::max(1, viewport.height() - 600);
            return QSize(std::max(1, int(std::lround(h * aspect))), h);
        }
        return canvas;
    }
    if (viewport.width() < canvas.width()) {
        const int w = std::max(1, viewport.width() - 600);
        return QSize(w, std::max(1, int(std::lround(w / aspect))));
    }
    return canvas;
}

Result compute(QSize client, QSize canvas, int canvasWidthNow, QSize fitted, bool zoomed)
{
    Result r;
    if (client.width() <= 0 || client.height() <= 0)
        return r;
    Geometry& g = r.g;
    // A 12000 x 9000 client gives an 11880 x 7900 viewport at (60, 600).
    g.viewport = QRect(60, 600, client.width() - 120, client.height() - 1100);
    const int vw = g.viewport.width();
    const int vh = g.viewport.height();
    // Too small for the margins and the bars: leave the window as it is.
    if (vw <= BarThickness + 50 || vh <= BarThickness + 50)
        return r;

    g.canvasPos = QPoint(CanvasMargin, CanvasMargin);
    g.fittedPos = QPoint(CanvasMargin, CanvasMargin);
    g.vScroll = QRect(vw - BarThickness - 50, 0, BarThickness, vh - 50);
    g.hScroll = QRect(0, vh - BarThickness - 50, vw - BarThickness - 50, BarThickness);
    if (canvasWidthNow != canvas.width())
        g.canvasPos = QPoint((vw - BarThickness - 50 - canvasWidthNow) / 2, CanvasMargin);

    const QSize shown = zoomed ? fitted : QSize(canvasWidthNow, canvas.height());
    // A bar shows when the shown view is at least as large as the viewport along that bar's side.
    g.hVisible = !(shown.width() < vw);
    g.vVisible = !(shown.height() < vh);
    g.hPageStep = vw;
    g.vPageStep = vh;
    g.hMaximum = scrollMaximum(canvas.width(), vw);
    g.vMaximum = scrollMaximum(canvas.height(), vh);
    r.valid = true;
    return r;
}

} // namespace PreviewLayout
