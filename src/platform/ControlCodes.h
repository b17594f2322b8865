#pragma once
#include <Qt>

// Key and mouse codes as the controls' events report them.
namespace ControlCodes {
// Shift state: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(Qt::KeyboardModifiers modifiers);
// Button: 1 left, 2 right, 4 middle (0 for none).
int mouseButton(Qt::MouseButton button);
// The buttons held down, combined.
int mouseButtons(Qt::MouseButtons buttons);
// Virtual key code of a Qt key (letters, digits, function keys, navigation, ...); 0 if unknown.
int keyCode(int qtKey);
}
