#pragma once
#include <QFont>
#include <QPoint>
#include <QString>
#include <functional>

class QWidget;
class frmTooltip;

// Procedures the toolbars of a process share: the pop-up tip, the pointer test, the click
// sound and small text helpers.
namespace basTovanIFceComp {
// Shows `text` in the tip window near the cursor position `cursor` (screen pixels): at
// (x - 2, y + 18), pushed inside the screen's right and bottom edges. Replaces a tip that is up.
bool ShowToolTip(const QString& text, const QPoint& cursor, QWidget* owner, const QFont* font);
void HideToolTip();
// The tip window while one is up, else nothing.
frmTooltip* currentToolTip();
// True when the widget directly under the cursor is exactly this widget.
bool IsMouseOverWindow(const QWidget* window);
// Plays ":/sounds/<name>.wav" when enabled; silent when it is missing or there is no audio.
void PlayResourceSound(const QString& name, bool enabled);
void Beep();
// Test seams: replace the sound player and the beeper (empty function = the default ones).
void setSoundPlayer(std::function<void(const QString&)> player);
void setBeeper(std::function<void()> beeper);
// Name without its last extension.
QString StripExtension(const QString& fileName);
// Text after the last backslash or slash.
QString LastPathPart(const QString& path);
// Sets the application-wide pointer (0 restores the normal one).
void SetScreenPointer(int pointer);
}
