#pragma once
#include <QFont>

// The program speaks Chinese whatever the machine's locale: Qt's own texts (file dialogs,
// standard buttons, context menus) come from its zh_CN catalogue, numbers and dates follow
// zh_CN, and the interface font is a CJK sans rather than whatever the locale's fallback picks.
namespace UiLocale {
// Loads Qt's zh_CN catalogue into the application; false when it is not installed.
bool loadQtTranslations();
// The interface font: a CJK sans at 9 pt.
QFont interfaceFont();
// Both of the above and the zh_CN default locale. Call once after the application object exists.
void install();
}
