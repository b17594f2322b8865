/*
 * Draws toolbar pictures onto QImage surfaces that may carry a device-pixel ratio: plainly, with a
 * mask colour left out, embossed as disabled, tiled, or as an 8 x 8 two-colour pattern. Callers
 * give positions in the surface's own pixels. toDevice converts them, sourceArea cuts the source
 * and rescales it to the surface's ratio, and blendPixel writes the result. Icons are first drawn
 * onto a canvas the size of the area, so their source offsets are not used.
 */
#include "ovcPaintEffects.h"

#include "platform/DrawState.h"
#include "platform/OleColor.h"
#include "platform/RuntimeError.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
inline bool isMaskPixel(QRgb p, QRgb mask)
{
    // Only fully opaque pixels can match: with mask 0xFF00FF an opaque magenta pixel is a mask
    // pixel, but a half-transparent one is not.
    return qAlpha(p) == 255 && (p & 0xFFFFFF) == (mask & 0xFFFFFF);
}

// The source's pixels under the area (srcX, srcY, width, height), in the device pixels of a
// surface of the given ratio: a source of another ratio is scaled pixel by pixel.
QImage sourceArea(const QImage& source, int srcX, int srcY, int width, int height, qreal ratio = 1)
{
    using E = ovcPaintEffects;
    const qreal own = source.devicePixelRatio();
    // The cut is made in the source's device pixels and then scaled: a 16 x 16 area from a ratio-1
    // source becomes 32 x 32 for a ratio-2 surface.
    QImage area = source.convertToFormat(QImage::Format_ARGB32)
                      .copy(E::toDevice(srcX, own), E::toDevice(srcY, own), E::toDevice(width, own),
                            E::toDevice(height, own));
    if (own != ratio)
        area = area.scaled(E::toDevice(width, ratio), E::toDevice(height, ratio));
    area.setDevicePixelRatio(ratio);
    return area;
}

// Draws a picture made at the surface's own pixels (a pattern, tiles) onto it; on a surface with
// a device-pixel ratio each pixel becomes a block.
void drawLogical(QImage& dest, int x, int y, const QImage& patch, QPainter::CompositionMode mode)
{
    QPainter p(&dest);
    p.setCompositionMode(mode);
    // A painter on an image with a ratio scales its coordinates, and that scaling turns each patch
    // pixel into a block.
    p.drawImage(x, y, patch);
}

// An icon drawn at its own size from (0, 0) over `fill`, on a canvas of width x height pixels
// for a surface of the given ratio.
QImage iconCanvas(const Picture& icon, int width, int height, qreal ratio, QRgb fill)
{
    QImage canvas(ovcPaintEffects::toDevice(width, ratio), ovcPaintEffects::toDevice(height, ratio),
                  QImage::Format_ARGB32);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(fill);
    QPainter p(&canvas);
    // Canvas pixels outside the icon keep the fill colour.
    p.drawImage(0, 0, icon.image());
    return canvas;
}

// The image's size in its own pixels (device pixels over the ratio, rounded up).
QSize logicalSize(const QImage& image)
{
    const qreal r = image.devicePixelRatio();
    // Example: 101 device pixels at ratio 2 give 51.
    return QSize(int(std::ceil(image.width() / r)), int(std::ceil(image.height() / r)));
}

void blendPixel(QImage& dest, int x, int y, QRgb src)
{
    if (x < 0 || y < 0 || x >= dest.width() || y >= dest.height())
        return;
    // The line is read as QRgb, so dest must hold 32-bit pixels.
    QRgb* d = reinterpret_cast<QRgb*>(dest.scanLine(y)) + x;
    const int a = qAlpha(src);
    if (a == 255) {
        *d = src | 0xFF000000u;
    } else if (a > 0) {
        // Partial alpha mixes with integer division and leaves the pixel opaque: red 255 at alpha
        // 128 over 0 gives 128. Alpha 0 changes nothing.
        const int ia = 255 - a;
        *d = qRgb((qRed(src) * a + qRed(*d) * ia) / 255, (qGreen(src) * a + qGreen(*d) * ia) / 255,
                  (qBlue(src) * a + qBlue(*d) * ia) / 255);
    }
}
}

QImage ovcPaintEffects::checkerPattern()
{
    QImage img(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, ((x + y) & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return img;
}

void ovcPaintEffects::TileBitmapToHDC(QImage& dest, const Picture& picture, int tileWidth, int tileHeight,
                                      int left, int top, int width, int height)
{
    // The kind is checked before anything else, so a non-bitmap raises 481 even on a null surface
    // or with a zero tile size.
    if (picture.kind() != Picture::Kind::Bitmap)
        throw RuntimeError(481, errorSource(QStringLiteral("ovcPaintEffects:TileBitmapToHDC")),
                           RuntimeError::standardText(481));
    if (tileWidth <= 0 || tileHeight <= 0 || dest.isNull())
        return;
    const QImage src = picture.image();
    // The tiles are built in a transparent image the size of the surface and then drawn over it in
    // one pass, so pixels outside the area stay untouched.
    QImage tiles(logicalSize(dest), QImage::Format_ARGB32);
    tiles.fill(Qt::transparent);
    for (int x = left; x < left + width; x += tileWidth) {
        for (int y = top; y < top + height; y += tileHeight) {
            // Every tile restarts at the source's (0, 0), with source alpha forced opaque, and the
            // last tiles are cut short. Example: left 0, width 20 and tile 8 give tiles at 0, 8
            // and 16, the last one 4 wide; tile pixels beyond the source stay transparent.
            const int w = std::min(tileWidth, left + width - x), h = std::min(tileHeight, top + height - y);
            for (int yy = 0; yy < h && yy < src.height(); ++yy)
                for (int xx = 0; xx < w && xx < src.width(); ++xx)
                    blendPixel(tiles, x + xx, y + yy, src.pixel(xx, yy) | 0xFF000000u);
        }
    }
    drawLogical(dest, 0, 0, tiles, QPainter::CompositionMode_SourceOver);
}

void ovcPaintEffects::PaintCheckedPattern(QImage& dest, const QImage& pattern, int x, int y, int width,
                                          int height, const QColor& colour, const QColor& background)
{
    if (dest.isNull() || !colour.isValid() || !background.isValid())
        return;
    // The monochrome copy: set bits where the pattern is black (a missing pattern is all black).
    bool set[8][8];
    const QImage pat = pattern.isNull() ? QImage() : pattern.convertToFormat(QImage::Format_RGB32);
    for (int py = 0; py < 8; ++py)
        for (int px = 0; px < 8; ++px)
            set[py][px] = pat.isNull() || px >= pat.width() || py >= pat.height()
                              || (pat.pixel(px, py) & 0xFFFFFF) == 0;
    // Pattern pixels that are black take background, and the rest take colour.
    const QRgb on = background.rgb(), off = colour.rgb();
    // The blocks start at (x, y); only the part of the area on the image is walked.
    const QSize size = logicalSize(dest);
    const qint64 left = std::max<qint64>(x, 0), right = std::min<qint64>(qint64(x) + width, size.width());
    const qint64 top = std::max<qint64>(y, 0), bottom = std::min<qint64>(qint64(y) + height, size.height());
    if (right <= left || bottom <= top)
        return;
    QImage patch(int(right - left), int(bottom - top), QImage::Format_RGB32);
    for (qint64 dy = top; dy < bottom; ++dy) {
        QRgb* line = reinterpret_cast<QRgb*>(patch.scanLine(int(dy - top)));
        // The walk starts at or after x and y, so the offsets are never negative: with x = -3 the
        // first column uses pattern column 3.
        const int py = int((dy - y) % 8);
        for (qint64 dx = left; dx < right; ++dx)
            line[dx - left] = set[py][(dx - x) % 8] ? on : off;
    }
    // Source mode replaces the area's pixels rather than blending with them.
    drawLogical(dest, int(left), int(top), patch, QPainter::CompositionMode_Source);
}

void ovcPaintEffects::PaintDisabledPicture(QImage& dest, const Picture& picture, int x, int y, int width,
                                           int height, int srcX, int srcY, const QColor& mask)
{
    PaintDisabledPictureEx(dest, x, y, width, height, picture, srcX, srcY, mask,
                           OleColor::toQColor(0x80000014u), OleColor::toQColor(0x80000010u));
}

void ovcPaintEffects::PaintDisabledPictureEx(QImage& dest, int x, int y, int width, int height,
                                             const Picture& picture, int srcX, int srcY, const QColor& mask,
                                             const QColor& highlight, const QColor& shadow)
{
    if (!picture.hasImage())
        return;
    // An icon is drawn onto a canvas the size of the area, filled with the mask colour or with
    // white when the mask is invalid, and embossed from its (0, 0); srcX and srcY are not used.
    if (picture.isIcon()) {
        // The icon drawn over the mask colour, then embossed from (0, 0).
        PaintDisabledDC(dest, x, y, width, height,
                        iconCanvas(picture, width, height, dest.devicePixelRatio(),
                                   mask.isValid() ? mask.rgb() : qRgb(255, 255, 255)),
                        0, 0, mask, highlight, shadow);
        return;
    }
    // A bitmap is taken at the image that matches the surface's ratio.
    PaintDisabledDC(dest, x, y, width, height, picture.imageAt(dest.devicePixelRatio()), srcX, srcY, mask, highlight,
                    shadow);
}

void ovcPaintEffects::PaintDisabledDC(QImage& dest, int x, int y, int width, int height, const QImage& source,
                                      int srcX, int srcY, const QColor& mask, const QColor& highlight,
                                      const QColor& shadow)
{
    // An invalid highlight or shadow draws nothing; an invalid mask is still passed on.
    if (dest.isNull() || width <= 0 || height <= 0 || !highlight.isValid() || !shadow.isValid())
        return;
    QPainter p(&dest);
    // The clip keeps the embossed result inside the area.
    p.setClipRect(QRect(x, y, width, height));
    DrawState::embossed(p, QPoint(x, y), sourceArea(source, srcX, srcY, width, height, dest.devicePixelRatio()),
                        QColor(highlight.rgb()),
                        QColor(shadow.rgb()), DrawState::Dark::NearerBlack, mask);
}

void ovcPaintEffects::PaintTransparentDC(QImage& dest, int x, int y, int width, int height, const QImage& source,
                                         int srcX, int srcY, const QColor& mask)
{
    // An invalid mask draws nothing at all, not the whole picture.
    if (dest.isNull() || width <= 0 || height <= 0 || !mask.isValid())
        return;
    const qreal ratio = dest.devicePixelRatio();
    const QImage src = sourceArea(source, srcX, srcY, width, height, ratio);
    // Positions are converted once, and the source is already at device size, so the loop works in
    // device pixels; blendPixel drops pixels past the surface edge.
    const int left = toDevice(x, ratio), top = toDevice(y, ratio);
    const QRgb maskRgb = mask.rgb();
    for (int yy = 0; yy < src.height(); ++yy) {
        for (int xx = 0; xx < src.width(); ++xx) {
            const QRgb p = src.pixel(xx, yy);
            if (!isMaskPixel(p, maskRgb))
                blendPixel(dest, left + xx, top + yy, p);
        }
    }
}

void ovcPaintEffects::PaintTransparentPicture(QImage& dest, const Picture& picture, int x, int y, int width,
                                              int height, int srcX, int srcY, const QColor& mask)
{
    if (!picture.hasImage())
        return;
    if (picture.isIcon()) {
        // A transparent canvas gives the area around the icon alpha 0, which blendPixel leaves
        // alone.
        PaintTransparentDC(dest, x, y, width, height,
                           iconCanvas(picture, width, height, dest.devicePixelRatio(), qRgba(0, 0, 0, 0)), 0, 0, mask);
        return;
    }
    PaintTransparentDC(dest, x, y, width, height, picture.imageAt(dest.devicePixelRatio()), srcX, srcY, mask);
}

void ovcPaintEffects::PaintStandardPicture(QImage& dest, const Picture& picture, int x, int y, int width,
                                           int height, int srcX, int srcY)
{
    if (!picture.hasImage() || dest.isNull() || width <= 0 || height <= 0)
        return;
    const qreal ratio = dest.devicePixelRatio();
    QImage src;
    // An icon is scaled smoothly to fill the whole area, ignoring its aspect ratio; a bitmap is
    // cut and is scaled only to match the ratio.
    if (picture.isIcon())
        src = picture.image().scaled(toDevice(width, ratio), toDevice(height, ratio), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
    else
        src = sourceArea(picture.imageAt(ratio), srcX, srcY, width, height, ratio);
    const int left = toDevice(x, ratio), top = toDevice(y, ratio);
    // Pixels are blended, so source alpha lets the surface show through.
    for (int yy = 0; yy < src.height(); ++yy)
        for (int xx = 0; xx < src.width(); ++xx)
            blendPixel(dest, left + xx, top + yy, src.pixel(xx, yy));
}

int ovcPaintEffects::toDevice(int v, qreal ratio)
{
    if (ratio == 1)
        return v;
    // Halves round down: v = 3 at ratio 1.5 gives ceil(4.0) = 4, and v = 1 at ratio 1.25 gives 1.
    // The clamp to ±268435456 keeps the int conversion in range.
    return int(std::clamp(std::ceil(v * ratio - 0.5), -double(1 << 28), double(1 << 28)));
}
