#pragma once
#include <QString>
#include <Qt>

class QAbstractButton;
class QComboBox;
class QTabBar;
class QWidget;

// Drives a window as a user does. Each fails the running test (and does nothing) unless the
// widget is shown and enabled, so a button a user cannot press or a box a user cannot reach
// does not pass.

// A left click with the mouse: on a check box or radio button on its box, else in the middle.
bool click(QWidget* widget);
// Clicks a check box when it is not already as wanted; false when it could not be clicked or the
// click left it otherwise. A hidden or disabled box fails even when it is as wanted.
bool tick(QAbstractButton* box, bool checked);
// Moves into the box as Tab does (an editable combo box: into its line edit), selects what it
// holds and types text key by key over it, so validators, input masks and length limits apply.
// An empty text clears the box with Backspace.
bool typeInto(QWidget* box, const QString& text);
// Opens the combo box's list with a click and clicks the entry at index (the current one too).
bool choose(QComboBox* combo, int index);
// Clicks the tab at index of a tab bar.
bool clickTab(QTabBar* tabs, int index);
// One key press and release on the widget.
bool pressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
