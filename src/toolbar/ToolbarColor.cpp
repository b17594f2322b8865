/*
 * Converts the toolbar's OLE colour numbers to QColor values and back. translate picks the form
 * from the top byte: 0x80 looks up the low 24 bits in a table of the application palette's roles,
 * 0x00 and 0x02 unpack the low three bytes as red, green and blue, and any other top byte gives an
 * invalid QColor. fromRgb packs the colour the other way: red in the lowest byte, then green, then
 * blue, with the top byte left 0.
 */
#include "ToolbarColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
QColor systemColour(int index)
{
    // The palette is read on every call, so a change to the application palette shows up in the
    // next lookup.
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 0x00: return pal.color(QPalette::Button);                        // scroll bar
    case 0x01: return pal.color(QPalette::Dark);                          // desktop
    case 0x02: return pal.color(QPalette::Highlight);                     // active caption
    case 0x03: return pal.color(QPalette::Mid);                           // inactive caption
    case 0x04: return pal.color(QPalette::Window);                        // menu
    case 0x05: return pal.color(QPalette::Base);                          // window
    case 0x06: return pal.color(QPalette::Shadow);                        // window frame
    case 0x07: return pal.color(QPalette::WindowText);                    // menu text
    case 0x08: return pal.color(QPalette::WindowText);                    // window text
    case 0x09: return pal.color(QPalette::HighlightedText);               // caption text
    case 0x0A: return pal.color(QPalette::Button);                        // active border
    case 0x0B: return pal.color(QPalette::Button);                        // inactive border
    case 0x0C: return pal.color(QPalette::Dark);                          // application workspace
    case 0x0D: return pal.color(QPalette::Highlight);                     // highlight
    case 0x0E: return pal.color(QPalette::HighlightedText);               // highlight text
    case 0x0F: return pal.color(QPalette::Button);                        // button face
    case 0x10: return pal.color(QPalette::Dark);                          // button shadow
    case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);      // grey text
    case 0x12: return pal.color(QPalette::ButtonText);                    // button text
    case 0x13: return pal.color(QPalette::Disabled, QPalette::WindowText); // inactive caption text
    case 0x14: return pal.color(QPalette::Light);                         // 3-D highlight
    case 0x15: return pal.color(QPalette::Shadow);                        // 3-D dark shadow
    case 0x16: return pal.color(QPalette::Midlight);                      // 3-D light
    case 0x17: return pal.color(QPalette::ToolTipText);                   // tip text
    case 0x18: return pal.color(QPalette::ToolTipBase);                   // tip background
    // Indexes past 0x18 give an invalid colour, and so does a value with bits set above the low
    // byte, such as 0x80000100.
    default: return QColor();
    }
}
}

QColor ToolbarColor::translate(quint32 oleColour)
{
    const quint32 high = oleColour >> 24;
    if (high == 0x80)
        return systemColour(static_cast<int>(oleColour & 0xFFFFFF));
    // Example: 0x0000FF80 gives red 0x80, green 0xFF and blue 0; the palette-relative form 0x02 is
    // read as the same plain RGB.
    if (high == 0x00 || high == 0x02) // RGB or palette-relative RGB
        return QColor(int(oleColour & 0xFF), int((oleColour >> 8) & 0xFF), int((oleColour >> 16) & 0xFF));
    return QColor();
}

quint32 ToolbarColor::fromRgb(const QColor& colour)
{
    // Alpha is not kept, and the top byte stays 0, so translate reads the result back as RGB.
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}
