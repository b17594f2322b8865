/*
 * Lets the user pick a database file to restore and leaves that pick in ModMain's RestorePath.
 * ChooseRestorePath reads the path after the modal run, and RestoreMissingDatabase passes it to
 * DbMaintenance::RestoreMissing as its chooser. The path is cleared when the window is built and
 * again at each OK, so a window closed by Cancel, or with a refused name, yields "".
 */
#include "FrmComeback.h"

#include "controls/FlatButton.h"
#include "platform/GuardedCall.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "shell/ModMain.h"

#include <QDir>
#include <QLineEdit>

FrmComeback::FrmComeback(QWidget* parent)
    : PathDialog(parent, QStringLiteral("FrmComeback"), QStringLiteral("数据库恢复"),
                 AppPaths::file(QStringLiteral("dbbackup/post.mdb")))
{
    // Load: nothing chosen yet.
    ModMain::get().RestorePath.clear();

    connect(ctBtnBrown, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { browse(); }); });
    connect(ctBtnOK, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { ok(); }); });
    Text1->setFocus();
}

void FrmComeback::browse()
{
    const QString chosen = Dialogs::instance().openFile(this, QStringLiteral("恢复数据库..."), QDir::homePath(),
                                                        QStringLiteral("函印坊数据库 (*.mdb)|*.mdb|All Files (*.*)|*.*"));
    // An empty or all-blank result from the file dialog leaves Text1 unchanged.
    if (!chosen.trimmed().isEmpty())
        Text1->setText(chosen.trimmed());
}

void FrmComeback::ok()
{
    ModMain& m = ModMain::get();
    const QString text = Text1->text().trimmed();
    // Cleared first so an empty box or a refused name leaves no path behind.
    m.RestorePath.clear();
    if (!text.isEmpty()) {
        // The test is case-sensitive: "x.MDB" is refused.
        if (text.endsWith(QLatin1String("mdb")))
            m.RestorePath = text;
        else
            Dialogs::instance().message(this, QStringLiteral("没有可用的数据库!!!"), MsgBox::Exclamation,
                                        QStringLiteral("提示"));
    }
    // The window closes even after the refusal message, with RestorePath left empty.
    accept();
}

QString FrmComeback::ChooseRestorePath(QWidget* parent)
{
    FrmComeback w(parent);
    w.exec();
    // Read after exec, so it returns what ok() set or the path the constructor cleared.
    return ModMain::get().RestorePath;
}

DbMaintenance::Result FrmComeback::RestoreMissingDatabase(QWidget* parent)
{
    return DbMaintenance::RestoreMissing([parent] { return ChooseRestorePath(parent); }, parent);
}
