#pragma once
#include <QPaintDevice>

// Twips (1/1440 inch) per pixel.
namespace Twips {
// The fixed scale of a 96-dpi screen, for sizes that must not follow the screen.
constexpr int kFixedPerPixel = 15;
// Twips of a fixed-size window's design to pixels.
constexpr int px(int twips)
{
    return twips / kFixedPerPixel;
}

// The scale of a device's logical resolution across and down (the fixed scale when it has none).
inline double perPixelX(const QPaintDevice& device)
{
    const int dpi = device.logicalDpiX();
    return dpi > 0 ? 1440.0 / dpi : double(kFixedPerPixel);
}
inline double perPixelY(const QPaintDevice& device)
{
    const int dpi = device.logicalDpiY();
    return dpi > 0 ? 1440.0 / dpi : double(kFixedPerPixel);
}
}
