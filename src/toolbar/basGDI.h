#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// Pixel primitives of the toolbar, with the platform's pixel rules: a line leaves out its end
// point, a rectangle fill leaves out its right column and bottom row. An invalid colour draws
// nothing. They draw through the shared edge helpers (platform/Edges.h) in the image's own
// pixels, so on an image with a device-pixel ratio a pixel is a block of device pixels.
namespace basGDI {
// A one-pixel line from (x1, y1) towards (x2, y2), the end point left out.
void Line(QImage& image, int x1, int y1, int x2, int y2, const QColor& colour);
// An unfilled box with both corners included.
void Box(QImage& image, int x1, int y1, int x2, int y2, const QColor& colour);
// A filled box with both corners included.
void FilledBox(QImage& image, int x1, int y1, int x2, int y2, const QColor& colour);
// Two-colour outline: top and left in topLeft (left without its bottom pixel), bottom and right
// in bottomRight (right without its top pixel); the fill, when valid, covers (w-1) x (h-1).
void Draw3DBox(QImage& image, int left, int top, int width, int height, const QColor& topLeft,
               const QColor& bottomRight, const QColor& fill = QColor());
// Fills (left, top) .. (left + width - 2, top + height - 2).
void FillRectColour(QImage& image, int left, int top, int width, int height, const QColor& colour);
// Format flags of DrawTextInRect.
enum TextFormat { DT_CENTER = 1, DT_VCENTER = 4, DT_SINGLELINE = 32 };
// Text into a rectangle whose corners are rounded to whole pixels; clipped to it.
void DrawTextInRect(QImage& image, const QString& text, double left, double top, double width,
                    double height, int format, const QFont& font, const QColor& colour);
// An open rectangle of four lines: top (L,T)-(R+1,T) and left (L,T)-(L,B) light, right
// (R,T)-(R,B+1) and bottom (L,B)-(R+1,B) dark, with R = L + width and B = T + height.
void DrawEdgeLines(QImage& image, int left, int top, int width, int height, const QColor& light,
                   const QColor& dark);
}
