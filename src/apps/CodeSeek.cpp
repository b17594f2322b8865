#include "codeseek/frmMain.h"
#include "platform/UiLocale.h"

#include <QApplication>

namespace {
// The postal-code lookup page and the name of the service that offers it.
const char* const kLookupAddress = "https://www.chinapost.com.cn/";
const char* const kServiceName = "中国邮政 邮编查询";
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CodeSeek"));
    UiLocale::install();

    frmMain window(QUrl(QString::fromLatin1(kLookupAddress)), QString::fromUtf8(kServiceName));
    window.Form_Load();
    return app.exec();
}
