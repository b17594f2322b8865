/*
 * Builds the find dialog and turns its two check boxes and two text boxes into a filter on the
 * main address recordset. The constructor places the widgets at fixed twip positions. It wires
 * Enter in the name box to the company box, and Enter in the company box or the OK button to
 * FindRecords; Cancel rejects. FindRecords reads the widgets into an AddressSearch and lets it
 * refuse the input. It then sets the resulting filter on ModMain's PostRs, and only after that
 * calls the refill callback and closes. A refused or failed search therefore leaves the earlier
 * filter in place and the dialog open.
 */
#include "FrmFind.h"

#include "Artwork.h"
#include "PrintCommands.h"
#include "controls/FlatButton.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "shell/AddressRecordset.h"
#include "shell/AddressSearch.h"
#include "shell/Database.h"
#include "shell/ModMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {
using Twips::px;
} // namespace

FrmFind::FrmFind(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFind"));
    setWindowTitle(QStringLiteral("查找"));
    setWindowIcon(Artwork::windowIcon());
    // The title bar keeps only its close button, because the context-help and minimise/maximise
    // buttons are masked out.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint));
    setFixedSize(px(3810), px(1935));
    setFont(QFont(QStringLiteral("宋体"), 9));

    Label1 = new QLabel(QStringLiteral("请输入查找对象单位或姓名的相关信息"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(px(120), px(120), px(3600), px(285));
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label1->setPalette(blue);

    // Makes one check box and its text box on the same row and writes both pointers back through
    // check and box. The check box starts checked, so both texts take part in a search until they
    // are unticked.
    auto row = [this](const char* checkName, const QString& caption, const char* boxName, int top,
                      QCheckBox** check, QLineEdit** box) {
        *check = new QCheckBox(caption, this);
        (*check)->setObjectName(QString::fromLatin1(checkName));
        (*check)->setChecked(true);
        (*check)->setGeometry(px(120), px(top), px(840), px(300));
        *box = new QLineEdit(this);
        (*box)->setObjectName(QString::fromLatin1(boxName));
        (*box)->setGeometry(px(990), px(top), px(2700), px(300));
    };
    row("ChkName", QStringLiteral("姓名"), "TxtName", 510, &ChkName, &TxtName);
    row("ChkCompany", QStringLiteral("单位"), "TxtCompany", 930, &ChkCompany, &TxtCompany);

    auto button = [this](const char* name, const QString& caption, int left) {
        auto* b = FlatButton::create(this, name, caption);
        b->setGeometry(px(left), px(1410), px(1050), px(375));
        return b;
    };
    ctBtnOK = button("ctBtnOK", QStringLiteral("确定"), 990);
    ctBtnCancel = button("ctBtnCancel", QStringLiteral("取消"), 2640);

    // The name box first, so it has the focus; the buttons are reached with the mouse.
    setTabOrder(TxtName, TxtCompany);
    setTabOrder(TxtCompany, ChkName);
    setTabOrder(ChkName, ChkCompany);
    TxtName->setFocus();

    // Enter walks from the name box to the company box, and Enter there searches, so a user can
    // type both texts and press Enter twice.
    connect(TxtName, &QLineEdit::returnPressed, TxtCompany, [this] { TxtCompany->setFocus(); });
    connect(TxtCompany, &QLineEdit::returnPressed, this, [this] { FindRecords(); });
    connect(ctBtnOK, &FlatButton::Click, this, [this] { FindRecords(); });
    connect(ctBtnCancel, &FlatButton::Click, this, &QDialog::reject);
}

bool FrmFind::FindRecords()
{
    AddressSearch search;
    search.byName = ChkName->isChecked();
    search.byUnit = ChkCompany->isChecked();
    search.name = TxtName->text();
    search.unit = TxtCompany->text();
    ModMain& mm = ModMain::get();
    try {
        // Without PostRs and an open connection there is nothing to filter. The error goes to the
        // catch below, and the dialog stays open.
        if (!mm.PostRs || !mm.DbConn || !mm.DbConn->isOpen())
            throw RuntimeError(3704, QStringLiteral("FrmFind"), QStringLiteral("数据库没有打开。"));
        // refusal sets inName to tell which box holds the refused text. The message is then
        // followed by focusing and selecting that box so it can be retyped.
        bool inName = false;
        const QString refused = search.refusal(&inName);
        if (!refused.isEmpty()) {
            Dialogs::instance().message(this, refused, MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("查找"));
            QLineEdit* box = inName ? TxtName : TxtCompany;
            box->setFocus();
            box->selectAll();
            return false;
        }
        // The filter is set only after every check has passed, so a refused or failed search
        // leaves the earlier filter on PostRs.
        mm.PostRs->setFilter(search.filter(*mm.DbConn));
    } catch (const std::exception& e) {
        PrintCommands::ReportError(this, QStringLiteral("FrmFind"), QStringLiteral("查找记录"), e);
        return false;
    }
    // The refill callback is optional. Without it, PostRs is still filtered and the dialog closes,
    // but no list is redrawn.
    if (m_refill)
        m_refill();
    accept();
    return true;
}
