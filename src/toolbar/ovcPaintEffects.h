#pragma once
#include "platform/Picture.h"

#include <QColor>
#include <QImage>

// The toolbar's picture effects, drawn into a destination image with our own pixel code.
// Colours are RGB (invalid colours draw nothing); a mask colour matches exactly. Positions and
// sizes are in the destination's pixels; on a destination with a device-pixel ratio pictures are
// drawn from their full-resolution pixels (Picture::imageAt) and patterns in blocks.
class ovcPaintEffects {
public:
    // Fills the area with copies of the picture's top-left tileWidth x tileHeight block, cut at
    // the right and bottom edges. A picture that is not a bitmap raises error 481.
    static void TileBitmapToHDC(QImage& dest, const Picture& picture, int tileWidth, int tileHeight,
                                int left, int top, int width, int height);
    // The platform's disabled look: the embossed silhouette in the system 3-D highlight and
    // shadow colours.
    static void PaintDisabledPicture(QImage& dest, const Picture& picture, int x, int y, int width,
                                     int height, int srcX, int srcY, const QColor& mask);
    // Covers the area with the 8 x 8 pattern in 8 x 8 blocks from (x, y): black pattern pixels
    // take `background`, the others `colour`.
    static void PaintCheckedPattern(QImage& dest, const QImage& pattern, int x, int y, int width,
                                    int height, const QColor& colour, const QColor& background);
    static void PaintDisabledPictureEx(QImage& dest, int x, int y, int width, int height,
                                       const Picture& picture, int srcX, int srcY, const QColor& mask,
                                       const QColor& highlight, const QColor& shadow);
    // Embossing: each source pixel becomes black or white, whichever is nearer (the mask colour
    // and transparent pixels count as white); dark pixels are drawn in `highlight` at (+1, +1),
    // then in `shadow` in place, inside the area; light pixels leave the background.
    static void PaintDisabledDC(QImage& dest, int x, int y, int width, int height, const QImage& source,
                                int srcX, int srcY, const QColor& mask, const QColor& highlight,
                                const QColor& shadow);
    // Copies the source area, leaving pixels of the mask colour out.
    static void PaintTransparentDC(QImage& dest, int x, int y, int width, int height, const QImage& source,
                                   int srcX, int srcY, const QColor& mask);
    static void PaintTransparentPicture(QImage& dest, const Picture& picture, int x, int y, int width,
                                        int height, int srcX, int srcY, const QColor& mask);
    // A plain copy of a bitmap; an icon is stretched to width x height.
    static void PaintStandardPicture(QImage& dest, const Picture& picture, int x, int y, int width,
                                     int height, int srcX, int srcY);

    // The first device pixel of pixel v on a surface of the given device-pixel ratio.
    static int toDevice(int v, qreal ratio);

    // The 8 x 8 checkerboard that stands for the pattern bitmap.
    static QImage checkerPattern();
};
