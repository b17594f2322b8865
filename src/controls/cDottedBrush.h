#pragma once
#include <QBrush>
#include <QtGlobal>

class QPainter;

// An 8 x 8 checkerboard brush: 0 bits in the fore (text) colour, 1 bits in the back colour.
// The painter's pen colour stands for the text colour and its background for the back colour;
// a colour of -1 (0xFFFFFFFF) leaves the painter's one as it is.
class cDottedBrush {
public:
    // Raster operations: pattern copy and pattern xor.
    static constexpr quint32 PATCOPY = 0x00F00021u;
    static constexpr quint32 PATINVERT = 0x005A0049u;
    static constexpr quint32 kNoColour = 0xFFFFFFFFu;

    cDottedBrush();
    void Create();
    void Destroy();
    bool exists() const { return m_created; }

    void DrawLine(QPainter& painter, int xPixels, int yPixels, int widthPixels, int heightPixels,
                  quint32 eRop = PATCOPY, quint32 oBackColor = kNoColour, quint32 oForeColor = kNoColour);
    // Filled: the rectangle (x, y, x + width, y + height); else four bands of the line size,
    // the right and bottom ones at x + width and y + height.
    void Rectangle(QPainter& painter, int xPixels, int yPixels, int widthRectPixels, int heightRectPixels,
                   int lineSizePixels = 1, quint32 eRop = PATCOPY, bool bFill = false,
                   quint32 oBackColor = kNoColour, quint32 oForeColor = kNoColour);
    // Lines the pattern up with a drawing origin at (x, y).
    void SetBrushOrigin(QPainter& painter, int x, int y);
    static QPoint BrushOrigin(int x, int y) { return QPoint((-x) & 7, (-y) & 7); }

    // The pattern: four 32-bit values, two bytes a row, rows alternating 0x55 and 0xAA.
    static constexpr quint32 kPattern = 0xAAAA5555u;

private:
    void paint(QPainter& painter, const QRect& rect, quint32 eRop, quint32 back, quint32 fore);

    bool m_created = false;
};
