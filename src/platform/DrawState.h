#pragma once
#include <QColor>
#include <QImage>
#include <QPoint>

class QPainter;

// The platform's disabled-picture drawing, in our own pixel code.
namespace DrawState {
// The silhouette of the image's dark pixels: every pixel that is not transparent and darker
// than mid-grey becomes `colour`, every other pixel transparent.
QImage silhouette(const QImage& image, const QColor& colour);
// "Embossed disabled": the silhouette in the highlight colour at (+1,+1), then in the shadow
// colour at (0,0).
void embossed(QPainter& painter, const QPoint& at, const QImage& image, const QColor& highlight,
              const QColor& shadow);
// "Mono": the silhouette of every opaque pixel in one colour.
void mono(QPainter& painter, const QPoint& at, const QImage& image, const QColor& colour);
}
