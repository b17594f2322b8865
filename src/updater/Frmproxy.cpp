/*
 * Builds the modal proxy dialog with every child placed in twips through px, fills the fields from
 * ProxySettings::load when constructed, and on OK collects them back into a ProxySettings and
 * saves it to the settings file named at construction. The dialog closes with accept only when
 * every write succeeded; Cancel rejects without writing anything. Because loading asks the secret
 * store for the password, constructing the dialog can wait on the keyring.
 */
#include "Frmproxy.h"

#include "ProxySettings.h"
#include "controls/FlatButton.h"
#include "platform/Twips.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// Twips to pixels.
using Twips::px;

QLineEdit* box(QWidget* parent, const char* name, int top)
{
    // Every box shares the same left edge and width so the four rows line up; the edit refuses
    // input beyond 127 characters.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(px(1320), px(top), px(2520), px(315));
    edit->setMaxLength(127);
    return edit;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // Labels sit to the left of the boxes at the same top, so a label and its box are passed the
    // same twips value.
    l->setGeometry(px(300), px(top), px(1000), px(315));
    return l;
}
} // namespace

Frmproxy::Frmproxy(const QString& optionIni, QWidget* parent) : QDialog(parent), m_optionIni(optionIni)
{
    setObjectName(QStringLiteral("Frmproxy"));
    setWindowTitle(QStringLiteral("设置代理服务器"));
    setFixedSize(px(4155), px(3630));
    setModal(true);

    ChkProxy = new QCheckBox(QStringLiteral("使用代理服务器"), this);
    ChkProxy->setObjectName(QStringLiteral("ChkProxy"));
    ChkProxy->setGeometry(px(300), px(240), px(3000), px(315));

    label(this, "Label3", QStringLiteral("服务器地址"), 780);
    TxtProxyUrl = box(this, "TxtProxyUrl", 780);
    label(this, "Label4", QStringLiteral("端口"), 1260);
    TxtProxyPort = box(this, "TxtProxyPort", 1260);
    label(this, "Label2", QStringLiteral("用户名"), 1740);
    TxtProxyName = box(this, "TxtProxyName", 1740);
    label(this, "Label1", QStringLiteral("密码"), 2220);
    TxtProxyPassword = box(this, "TxtProxyPassword", 2220);
    // Never shown as typed.
    TxtProxyPassword->setEchoMode(QLineEdit::Password);
    TxtProxyPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);

    FlatBtnOK = new FlatButton(this);
    FlatBtnOK->setObjectName(QStringLiteral("FlatBtnOK"));
    FlatBtnOK->setCaption(QStringLiteral("确定"));
    FlatBtnOK->setGeometry(px(1320), px(2880), px(1095), px(375));
    FlatBtnOK->setDefault(true);
    FlatBtnCancel = new FlatButton(this);
    FlatBtnCancel->setObjectName(QStringLiteral("FlatBtnCancel"));
    FlatBtnCancel->setCaption(QStringLiteral("取消"));
    FlatBtnCancel->setGeometry(px(2745), px(2880), px(1095), px(375));
    FlatBtnCancel->setCancel(true);
    connect(FlatBtnOK, &FlatButton::Click, this, &Frmproxy::FlatBtnOK_Click);
    connect(FlatBtnCancel, &FlatButton::Click, this, &Frmproxy::FlatBtnCancel_Click);

    // Runs last because it writes into the check box and the four edits, which must already exist.
    Form_Load();
}

void Frmproxy::Form_Load()
{
    const ProxySettings s = ProxySettings::load(m_optionIni);
    // Any non-zero stored state ticks the box; saving then writes it back as 1.
    ChkProxy->setChecked(s.state != 0);
    TxtProxyUrl->setText(s.url);
    TxtProxyPort->setText(s.port);
    TxtProxyName->setText(s.name);
    TxtProxyPassword->setText(s.password);
}

void Frmproxy::FlatBtnOK_Click()
{
    ProxySettings s;
    s.state = ChkProxy->isChecked() ? 1 : 0;
    s.url = TxtProxyUrl->text();
    s.port = TxtProxyPort->text();
    s.name = TxtProxyName->text();
    s.password = TxtProxyPassword->text();
    if (!s.save(m_optionIni)) {
        // The window stays open: nothing the user typed is lost.
        Dialogs::instance().message(this, QStringLiteral("代理设置没有保存成功，请检查设置文件能否写入。"),
                                    MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("设置代理服务器"));
        return;
    }
    // Reached only when save reported every value written, so the caller can treat acceptance as
    // saved.
    accept();
}

void Frmproxy::FlatBtnCancel_Click()
{
    reject();
}
