/*
 * Sets the application name and the default message-box title, then installs the font
 * substitutions and the interface locale.
 */
#include "AppSetup.h"

#include "platform/Dialogs.h"
#include "platform/FontSubstitution.h"
#include "platform/UiLocale.h"

#include <QApplication>

void AppSetup::apply()
{
    QApplication::setApplicationName(QStringLiteral("envprint"));
    Dialogs::setDefaultTitle(applicationTitle());
    FontSubstitution::install();
    UiLocale::install();
}
