#include "platform/Dialogs.h"
#include "platform/FontSubstitution.h"
#include "platform/UiLocale.h"
#include "updater/FrmUpdate.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("update"));
    Dialogs::setDefaultTitle(QStringLiteral("update"));
    FontSubstitution::install();
    UiLocale::install();

    FrmUpdate window;
    window.show();
    return app.exec();
}
