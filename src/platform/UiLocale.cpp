/*
 * Switches the running application to Simplified Chinese: install() sets the zh_CN default locale,
 * loads Qt's zh_CN catalogue and applies a 9-point sans font built from FontSubstitution's family
 * list.
 */
#include "UiLocale.h"

#include "FontSubstitution.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool UiLocale::loadQtTranslations()
{
    // Remembers the installed translator, so later calls return true without loading or installing
    // a second copy.
    static QTranslator* loaded = nullptr;
    if (loaded)
        return true;
    auto* translator = new QTranslator(qApp);
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    loaded = translator;
    return true;
}

QFont UiLocale::interfaceFont()
{
    QFont font;
    font.setFamilies(FontSubstitution::sansFamilies());
    font.setPointSize(9);
    return font;
}

void UiLocale::install()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    loadQtTranslations();
    QApplication::setFont(interfaceFont());
}
