/*
 * A fixed-size dialog that asks for a database file to restore from and hands the choice back
 * through ModMain::RestorePath. The constructor clears RestorePath, browse fills the text box from
 * a file picker, and ok sets RestorePath only for a text ending in mdb before closing.
 * ChooseRestorePath runs the dialog modally and returns that path, which is empty after cancel or
 * refusal. RestoreMissingDatabase passes ChooseRestorePath as the chooser to
 * DbMaintenance::RestoreMissing.
 */
#include "FrmComeback.h"

#include "Artwork.h"
#include "controls/FlatButton.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "shell/ModMain.h"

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

FrmComeback::FrmComeback(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmComeback"));
    setWindowTitle(QStringLiteral("数据库恢复"));
    setWindowIcon(Artwork::windowIcon());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(5640 / 15, 1560 / 15);
    setFont(QFont(QStringLiteral("宋体"), 9));

    // Load: nothing chosen yet.
    ModMain::get().RestorePath.clear();

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // The box starts with the backup path dbbackup/post.mdb under the program folder, shown with
    // native separators.
    Text1->setText(QDir::toNativeSeparators(AppPaths::file(QStringLiteral("dbbackup/post.mdb"))));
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

    // Browse and OK run through ControlCodes::runGuarded, while Cancel rejects directly and leaves
    // RestorePath empty.
    connect(ctBtnBrown, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { browse(); }); });
    connect(ctBtnOK, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { ok(); }); });
    connect(ctBtnCancel, &FlatButton::Click, this, &QDialog::reject);
    Text1->setFocus();
}

void FrmComeback::browse()
{
    const QString chosen = Dialogs::instance().openFile(this, QStringLiteral("恢复数据库..."), QDir::homePath(),
                                                        QStringLiteral("函印坊数据库 (*.mdb)|*.mdb|All Files (*.*)|*.*"));
    // A cancelled picker returns an empty or blank text, which leaves the box as it was.
    if (!chosen.trimmed().isEmpty())
        Text1->setText(chosen.trimmed());
}

void FrmComeback::ok()
{
    ModMain& m = ModMain::get();
    const QString text = Text1->text().trimmed();
    // RestorePath is cleared first, so an empty box or a refused name ends with no path.
    m.RestorePath.clear();
    if (!text.isEmpty()) {
        // The test is case-sensitive: "x.MDB" is refused.
        if (text.endsWith(QLatin1String("mdb")))
            m.RestorePath = text;
        else
            Dialogs::instance().message(this, QStringLiteral("没有可用的数据库!!!"), MsgBox::Exclamation,
                                        QStringLiteral("提示"));
    }
    // The dialog is accepted in every case, even after the message, so the caller can tell success
    // only from RestorePath.
    accept();
}

QString FrmComeback::ChooseRestorePath(QWidget* parent)
{
    FrmComeback w(parent);
    w.exec();
    return ModMain::get().RestorePath;
}

DbMaintenance::Result FrmComeback::RestoreMissingDatabase(QWidget* parent)
{
    // The lambda captures parent, so RestoreMissing can show this dialog whenever it needs a path.
    return DbMaintenance::RestoreMissing([parent] { return ChooseRestorePath(parent); }, parent);
}
