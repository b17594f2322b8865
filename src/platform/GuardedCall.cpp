/*
 * Runs a handler and shows any RuntimeError or std::exception it throws in a critical message box.
 */
#include "GuardedCall.h"

#include "Dialogs.h"
#include "RuntimeError.h"

namespace ControlCodes {

void runGuarded(QWidget* owner, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const RuntimeError& e) {
        // Exceptions of any other type are not caught here and still propagate.
        Dialogs::instance().message(owner, QStringLiteral("运行时错误 '%1':\n\n%2").arg(e.number()).arg(e.description()),
                                    MsgBox::Critical);
    } catch (const std::exception& e) {
        Dialogs::instance().message(owner, QString::fromLocal8Bit(e.what()), MsgBox::Critical);
    }
}

}
