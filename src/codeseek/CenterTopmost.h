#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window goes to sit in the middle of a screen: (screen - window) / 2 across and down,
// worked out in twips and rounded halves to even, then taken back to pixels. A window larger than
// the screen gets negative offsets, so its centre still meets the screen's centre.
QPoint centredPosition(const QRect& screen, const QSize& window);

// Moves a top-level window to the middle of its screen, keeps it above the other windows and
// shows it. Without a screen the window stays where it is and is still shown.
void CenterTopmost(QWidget& window);
