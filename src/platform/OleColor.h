#pragma once
#include <QColor>
#include <QtGlobal>

// OLE colours: 0x00BBGGRR is a plain RGB value (red in the low byte), 0x80000000 + n names
// system colour n, which we take from the application palette.
namespace OleColor {

enum SystemColor : quint32 {
    ScrollBar = 0x80000000u,
    Desktop = 0x80000001u,
    ActiveCaption = 0x80000002u,
    InactiveCaption = 0x80000003u,
    Menu = 0x80000004u,
    Window = 0x80000005u,
    WindowFrame = 0x80000006u,
    MenuText = 0x80000007u,
    WindowText = 0x80000008u,
    CaptionText = 0x80000009u,
    ActiveBorder = 0x8000000Au,
    InactiveBorder = 0x8000000Bu,
    AppWorkspace = 0x8000000Cu,
    Highlight = 0x8000000Du,
    HighlightText = 0x8000000Eu,
    ButtonFace = 0x8000000Fu,
    ButtonShadow = 0x80000010u,
    GrayText = 0x80000011u,
    ButtonText = 0x80000012u,
    InactiveCaptionText = 0x80000013u,
    ButtonHighlight = 0x80000014u,
    DarkShadow3D = 0x80000015u,
    Light3D = 0x80000016u,
    InfoText = 0x80000017u,
    InfoBackground = 0x80000018u,
    HotLight = 0x8000001Au,
    GradientActiveCaption = 0x8000001Bu,
    GradientInactiveCaption = 0x8000001Cu,
    MenuHighlight = 0x8000001Du,
    MenuBar = 0x8000001Eu,
};

// The RGB value (0x00BBGGRR) of an OLE colour, or -1 when it names no colour.
// `palette` is accepted for the callers' sake; only 0 (the default palette) is meaningful.
qint32 TranslateColor(quint32 oleColor, qint32 palette = 0);

// The colour as a QColor; an invalid QColor when TranslateColor answers -1.
QColor toQColor(quint32 oleColor);
// The same for drawing: black when it names no colour.
QColor toQColorOrBlack(quint32 oleColor);
// A QColor as a plain RGB OLE value.
quint32 fromQColor(const QColor& colour);
// OLE's RGB(r, g, b).
constexpr quint32 rgb(int r, int g, int b)
{
    return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16);
}

}
