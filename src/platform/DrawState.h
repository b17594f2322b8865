#pragma once
#include <QColor>
#include <QImage>
#include <QPoint>

class QPainter;

// The platform's disabled-picture drawing, in our own pixel code.
namespace DrawState {
// Which pixels count as dark. Transparent pixels (alpha below 128) never do.
enum class Dark {
    Luminance,   // grey level below 128
    NearerBlack, // nearer to black than to white (a tie is light)
};
// The silhouette of the image's dark pixels: every dark pixel becomes `colour`, every other
// pixel transparent. Pixels of the mask colour, when one is given, count as light. The
// silhouette keeps the image's device-pixel ratio.
QImage silhouette(const QImage& image, const QColor& colour, Dark dark = Dark::Luminance,
                  const QColor& mask = QColor());
// "Embossed disabled": the silhouette in the highlight colour at (+1,+1), then in the shadow
// colour at (0,0).
void embossed(QPainter& painter, const QPoint& at, const QImage& image, const QColor& highlight,
              const QColor& shadow, Dark dark = Dark::Luminance, const QColor& mask = QColor());
// "Mono": the silhouette of every opaque pixel in one colour.
void mono(QPainter& painter, const QPoint& at, const QImage& image, const QColor& colour);
}
