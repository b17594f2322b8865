#pragma once
#include <QColor>

class QPainter;

// One-pixel edges, drawn as whole-pixel fills in the painter's coordinates (on a surface with a
// device-pixel ratio a line is that many device pixels thick). Colours are drawn opaque; an
// invalid colour draws nothing.
namespace Edges {
enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = 15 };
// A line from (x1, y1) towards (x2, y2): the start point drawn, the end point left out. A
// slanted line steps from pixel to pixel.
void line(QPainter& p, int x1, int y1, int x2, int y2, const QColor& colour);
// An unfilled box with both corners included, the corners given in any order.
void box(QPainter& p, int x1, int y1, int x2, int y2, const QColor& colour);
// The chosen sides of the rectangle from (left, top) to (right, bottom), right and bottom
// outside it: the top and left sides in topLeft, then the bottom and right ones in bottomRight.
// The left side stops above the bottom row, which the bottom side covers.
void ring(QPainter& p, int left, int top, int right, int bottom, int sides, const QColor& topLeft,
          const QColor& bottomRight);
}
