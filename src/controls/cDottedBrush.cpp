/*
 * Fills rectangles and rectangle outlines with an 8x8 two-colour tile built from kPattern, either
 * drawn over the target or XORed onto it. Create and Destroy only toggle a flag, and paint draws
 * nothing until Create has been called.
 */
#include "cDottedBrush.h"

#include "platform/OleColor.h"

#include <QImage>
#include <QPainter>

cDottedBrush::cDottedBrush() = default;

void cDottedBrush::Create()
{
    Destroy();
    m_created = true;
}

void cDottedBrush::Destroy()
{
    m_created = false;
}

void cDottedBrush::paint(QPainter& painter, const QRect& rect, quint32 eRop, quint32 back, quint32 fore)
{
    if (!m_created || rect.isEmpty())
        return;
    // kNoColour falls back to the painter's pen colour for the foreground and to its background
    // brush colour for the background.
    const QColor foreColour = fore == kNoColour ? painter.pen().color() : OleColor::toQColor(fore);
    const QColor backColour = back == kNoColour ? painter.background().color() : OleColor::toQColor(back);

    // Row bytes 0x55 then 0xAA: bit 0 (fore) where x + y is even.
    QImage tile(8, 8, QImage::Format_ARGB32);
    // Even rows take the low byte of kPattern and odd rows its third byte. Within a row, the most
    // significant bit is column 0.
    const quint8 rows[2] = {quint8(kPattern & 0xFF), quint8((kPattern >> 16) & 0xFF)};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool bit = (rows[y % 2] >> (7 - x)) & 1;
            tile.setPixel(x, y, (bit ? backColour : foreColour).rgb());
        }
    }
    QBrush brush(tile);
    // save and restore keep the composition mode from reaching the caller's later drawing.
    // PATINVERT XORs the tile with what is already there; any other eRop replaces it.
    painter.save();
    if (eRop == PATINVERT)
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    else
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, brush);
    painter.restore();
}

void cDottedBrush::DrawLine(QPainter& painter, int xPixels, int yPixels, int widthPixels, int heightPixels,
                            quint32 eRop, quint32 oBackColor, quint32 oForeColor)
{
    paint(painter, QRect(xPixels, yPixels, widthPixels, heightPixels), eRop, oBackColor, oForeColor);
}

void cDottedBrush::Rectangle(QPainter& painter, int xPixels, int yPixels, int widthRectPixels,
                             int heightRectPixels, int lineSizePixels, quint32 eRop, bool bFill,
                             quint32 oBackColor, quint32 oForeColor)
{
    const int x = xPixels;
    const int y = yPixels;
    const int w = widthRectPixels;
    const int h = heightRectPixels;
    const int line = lineSizePixels;
    if (bFill) {
        paint(painter, QRect(x, y, w, h), eRop, oBackColor, oForeColor);
        return;
    }
    // An outline is four bands, each line pixels thick: top, right starting at x + w, bottom
    // starting at y + h, and left.
    paint(painter, QRect(x, y, w, line), eRop, oBackColor, oForeColor);
    paint(painter, QRect(x + w, y, line, h), eRop, oBackColor, oForeColor);
    paint(painter, QRect(x, y + h, w, line), eRop, oBackColor, oForeColor);
    paint(painter, QRect(x, y, line, h), eRop, oBackColor, oForeColor);
}

void cDottedBrush::SetBrushOrigin(QPainter& painter, int x, int y)
{
    // The tile's alignment in later fills follows the painter's brush origin set here.
    painter.setBrushOrigin(BrushOrigin(x, y));
}
