#include "OleColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// System colour n from the application palette.
bool systemColour(quint32 n, QColor* out)
{
    const QPalette pal = QGuiApplication::palette();
    auto role = [&](QPalette::ColorRole r) { return pal.color(QPalette::Active, r); };
    switch (n) {
    case 0: *out = role(QPalette::Button); break;                 // scroll bar
    case 1: *out = role(QPalette::Dark); break;                   // desktop
    case 2: *out = role(QPalette::Highlight); break;              // active caption
    case 3: *out = role(QPalette::Mid); break;                    // inactive caption
    case 4: *out = role(QPalette::Window); break;                 // menu
    case 5: *out = role(QPalette::Base); break;                   // window
    case 6: *out = role(QPalette::WindowText); break;             // window frame
    case 7: *out = role(QPalette::WindowText); break;             // menu text
    case 8: *out = role(QPalette::Text); break;                   // window text
    case 9: *out = role(QPalette::HighlightedText); break;        // caption text
    case 10: *out = role(QPalette::Button); break;                // active border
    case 11: *out = role(QPalette::Button); break;                // inactive border
    case 12: *out = role(QPalette::Mid); break;                   // application workspace
    case 13: *out = role(QPalette::Highlight); break;             // highlight
    case 14: *out = role(QPalette::HighlightedText); break;       // highlight text
    case 15: *out = role(QPalette::Button); break;                // button face
    case 16: *out = role(QPalette::Dark); break;                  // button shadow
    case 17: *out = pal.color(QPalette::Disabled, QPalette::Text); break; // grey text
    case 18: *out = role(QPalette::ButtonText); break;            // button text
    case 19: *out = pal.color(QPalette::Disabled, QPalette::WindowText); break; // inactive caption text
    case 20: *out = role(QPalette::Light); break;                 // button highlight
    case 21: *out = role(QPalette::Shadow); break;                // 3-D dark shadow
    case 22: *out = role(QPalette::Midlight); break;              // 3-D light
    case 23: *out = role(QPalette::ToolTipText); break;           // info text
    case 24: *out = role(QPalette::ToolTipBase); break;           // info background
    case 25: *out = role(QPalette::Button); break;                // (unused slot)
    case 26: *out = role(QPalette::Link); break;                  // hot-tracked item
    case 27: *out = role(QPalette::Highlight); break;             // gradient active caption
    case 28: *out = role(QPalette::Mid); break;                   // gradient inactive caption
    case 29: *out = role(QPalette::Highlight); break;             // menu highlight
    case 30: *out = role(QPalette::Window); break;                // menu bar
    default: return false;
    }
    return true;
}

}

namespace OleColor {

qint32 TranslateColor(quint32 oleColor, qint32 palette)
{
    Q_UNUSED(palette);
    const quint32 high = oleColor >> 24;
    if (high == 0x00 || high == 0x02) // RGB, palette-relative RGB
        return qint32(oleColor & 0x00FFFFFFu);
    if (high == 0x80) {
        QColor c;
        if (!systemColour(oleColor & 0x00FFFFFFu, &c))
            return -1;
        return qint32(rgb(c.red(), c.green(), c.blue()));
    }
    return -1;
}

QColor toQColor(quint32 oleColor)
{
    const qint32 v = TranslateColor(oleColor);
    if (v < 0)
        return QColor();
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

quint32 fromQColor(const QColor& colour)
{
    return rgb(colour.red(), colour.green(), colour.blue());
}

QColor toQColorOrBlack(quint32 oleColor)
{
    const QColor c = toQColor(oleColor);
    return c.isValid() ? c : QColor(Qt::black);
}

}
