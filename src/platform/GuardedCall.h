#pragma once
#include <functional>

class QWidget;

namespace ControlCodes {
// Runs a host's event handler; an error it lets through is shown in a message box instead of
// crossing Qt's event loop.
void runGuarded(QWidget* owner, const std::function<void()>& handler);
}
