/*
 * A fixed-size dialog that picks a backup folder and runs DbMaintenance::BackupDatabase into it.
 * The text box starts at the program's dbbackup folder, browse replaces it from a folder picker,
 * and OK runs the backup and then closes.
 */
#include "FrmDbBackup.h"

#include "Artwork.h"
#include "controls/FlatButton.h"
#include "platform/AppPaths.h"
#include "shell/DbMaintenance.h"
#include "shell/modFunction.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
FlatButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new FlatButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCaption(caption);
    b->setEnabled(true);
    b->setFixedSize(1095 / 15, 375 / 15);
    return b;
}
}

FrmDbBackup::FrmDbBackup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDbBackup"));
    setWindowTitle(QStringLiteral("备份数据库"));
    setWindowIcon(Artwork::windowIcon());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(5640 / 15, 1560 / 15);
    setFont(QFont(QStringLiteral("宋体"), 9));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // The default is the dbbackup folder under the program folder, shown with native separators.
    Text1->setText(QDir::toNativeSeparators(AppPaths::file(QStringLiteral("dbbackup"))));
    ctBtnBrown = makeButton(this, "ctBtnBrown", QStringLiteral("浏览..."));
    ctBtnOK = makeButton(this, "ctBtnOK", QStringLiteral("确定"));
    ctBtnCancel = makeButton(this, "ctBtnCancel", QStringLiteral("取消"));
    ctBtnOK->setDefault(true);
    ctBtnCancel->setCancel(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 14, 12, 10);
    auto* row = new QHBoxLayout();
    row->addWidget(Text1, 1);
    row->addWidget(ctBtnBrown);
    outer->addLayout(row);
    outer->addStretch();
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ctBtnOK);
    buttons->addWidget(ctBtnCancel);
    outer->addLayout(buttons);

    // Browse runs guarded, and Cancel rejects without making a backup.
    connect(ctBtnBrown, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { browse(); }); });
    connect(ctBtnOK, &FlatButton::Click, this, [this] {
        ControlCodes::runGuarded(this, [this] { cmcopy(); });
        // accept follows the guarded backup call, so OK closes the dialog as soon as runGuarded
        // returns.
        accept();
    });
    connect(ctBtnCancel, &FlatButton::Click, this, &QDialog::reject);
    Text1->setFocus();
}

void FrmDbBackup::browse()
{
    // The picker opens at the folder now in the box, or at the home folder when the box is empty.
    const QString folder = BrowseFolder(this, QStringLiteral("选择备份文件所在位置"), Text1->text().trimmed());
    if (!folder.isEmpty())
        Text1->setText(QDir::toNativeSeparators(folder));
}

void FrmDbBackup::cmcopy()
{
    // The text is passed untrimmed, exactly as typed.
    DbMaintenance::BackupDatabase(Text1->text(), this);
}
