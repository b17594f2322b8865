/*
 * Opens envprint's secondary windows by name, modally. A runner held in a function-local static
 * takes over every name whenever one is set. Otherwise each name builds its window class on the
 * stack with the given parent and runs exec(), so show() returns only after the window closes.
 * FrmFind also receives ModMain's list-refill callback, and FrmPreview opens through its own Open.
 * An unknown name does nothing. A std::exception thrown by any window is shown as a critical
 * message.
 */
#include "ModalWindows.h"

#include "FrmAbout.h"
#include "FrmCode.h"
#include "FrmComeback.h"
#include "FrmDbBackup.h"
#include "FrmFind.h"
#include "FrmOldEnvelope.h"
#include "FrmOption.h"
#include "FrmPrinted.h"
#include "platform/Dialogs.h"
#include "printing/FrmPreview.h"
#include "printing/FrmPrintDLG.h"
#include "printing/FrmSetting.h"
#include "shell/ModMain.h"

namespace {
std::function<void(const QString&, QWidget*)>& runner()
{
    static std::function<void(const QString&, QWidget*)> r;
    return r;
}

template <typename W>
void runModal(QWidget* parent)
{
    // The window lives on the stack and is destroyed as soon as exec() returns.
    W w(parent);
    w.exec();
}
}

void ModalWindows::setRunner(std::function<void(const QString&, QWidget*)> r)
{
    runner() = std::move(r);
}

void ModalWindows::show(const QString& name, QWidget* parent)
{
    try {
        // A set runner receives every name, unknown ones included, and no real window opens.
        if (runner()) {
            runner()(name, parent);
            return;
        }
        if (name == QLatin1String("FrmAbout"))
            runModal<FrmAbout>(parent);
        else if (name == QLatin1String("FrmCode"))
            runModal<FrmCode>(parent);
        else if (name == QLatin1String("FrmOldEnvelope"))
            runModal<FrmOldEnvelope>(parent);
        else if (name == QLatin1String("FrmComeback"))
            runModal<FrmComeback>(parent);
        else if (name == QLatin1String("FrmDbBackup"))
            runModal<FrmDbBackup>(parent);
        else if (name == QLatin1String("FrmOption"))
            runModal<FrmOption>(parent);
        else if (name == QLatin1String("FrmPrinted"))
            runModal<FrmPrinted>(parent);
        else if (name == QLatin1String("FrmPrintDLG"))
            runModal<FrmPrintDLG>(parent);
        else if (name == QLatin1String("FrmSetting"))
            runModal<FrmSetting>(parent);
        else if (name == QLatin1String("FrmFind")) {
            FrmFind w(parent);
            w.setRefillList(ModMain::get().OnDbRestart); // the main window refills its list
            w.exec();
        } else if (name == QLatin1String("FrmPreview"))
            FrmPreview::Open(parent);
    } catch (const std::exception& e) {
        // The exception text is read as local 8-bit text, not as UTF-8.
        Dialogs::instance().message(parent, QString::fromLocal8Bit(e.what()), MsgBox::OKOnly | MsgBox::Critical);
    }
}
