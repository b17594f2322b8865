/*
 * Chooses a backup folder, starting from the dbbackup folder, and on OK hands Text1's text to
 * DbMaintenance::BackupDatabase and then closes the window.
 */
#include "FrmDbBackup.h"

#include "controls/FlatButton.h"
#include "platform/GuardedCall.h"
#include "platform/AppPaths.h"
#include "shell/DbMaintenance.h"
#include "shell/modFunction.h"

#include <QDir>
#include <QLineEdit>

FrmDbBackup::FrmDbBackup(QWidget* parent)
    : PathDialog(parent, QStringLiteral("FrmDbBackup"), QStringLiteral("备份数据库"),
                 AppPaths::file(QStringLiteral("dbbackup")))
{
    connect(ctBtnBrown, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { browse(); }); });
    connect(ctBtnOK, &FlatButton::Click, this, [this] {
        ControlCodes::runGuarded(this, [this] { cmcopy(); });
        // accept follows the guarded call, so the window closes after the copy attempt whatever
        // its outcome.
        accept();
    });
    Text1->setFocus();
}

void FrmDbBackup::browse()
{
    const QString folder = BrowseFolder(this, QStringLiteral("选择备份文件所在位置"), Text1->text().trimmed());
    if (!folder.isEmpty())
        Text1->setText(QDir::toNativeSeparators(folder));
}

void FrmDbBackup::cmcopy()
{
    DbMaintenance::BackupDatabase(Text1->text(), this);
}
