/*
 * Centres a window by halving the spare room in twips, with ties going to the even twip, and
 * rounding back to pixels. The screen's top-left is then added, so screens away from the origin
 * work too. CenterTopmost sets stay-on-top before moving and showing.
 */
#include "CenterTopmost.h"

#include "platform/Twips.h"

#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {
// Half of a twip count, halves to even.
int halfToEven(int twips)
{
    int half = twips >> 1; // floor, also below zero
    // 7 twips gives 3, raised to 4; 5 gives 2, kept; -3 gives -2, kept.
    if ((twips & 1) && (half & 1))
        ++half;
    return half;
}

int centredPixels(int screenPixels, int windowPixels)
{
    const int twips = halfToEven((screenPixels - windowPixels) * Twips::kFixedPerPixel);
    return int(std::lround(double(twips) / Twips::kFixedPerPixel));
}
}

QPoint centredPosition(const QRect& screen, const QSize& window)
{
    return screen.topLeft() + QPoint(centredPixels(screen.width(), window.width()),
                                     centredPixels(screen.height(), window.height()));
}

void CenterTopmost(QWidget& window)
{
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true); // hides the window; shown below
    if (const QScreen* screen = window.screen())
        window.move(centredPosition(screen->geometry(), window.frameGeometry().size()));
    window.show();
}
