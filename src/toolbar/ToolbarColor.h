#pragma once
#include <QColor>
#include <QtGlobal>

// OLE colours of the toolbar: &H00BBGGRR for RGB, &H800000nn for system colour nn.
namespace ToolbarColor {
// The RGB colour, or an invalid QColor when the value names no colour.
QColor translate(quint32 oleColour);
// The OLE form of an RGB colour.
quint32 fromRgb(const QColor& colour);
}
