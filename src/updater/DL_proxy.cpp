/*
 * Builds the download control's proxy page and copies its on/off switch, address, port, user name
 * and password to and from the first selected download control, all as plain text. DownLoad turns
 * the port text into a number only when it sets up the proxy, so nothing here checks it.
 */
#include "DL_proxy.h"

#include "DownLoad.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Sets the object name and returns the same widget, so creating, naming and storing fit in one
// expression.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
}

DL_proxy::DL_proxy(QWidget* parent)
    : PropertyPage(QStringLiteral("代理设置"), parent)
{
    setObjectName(QStringLiteral("DL_proxy"));
    txtCProxyPort = named(new QLineEdit(this), "txtCProxyPort");
    txtCPassWord = named(new QLineEdit(this), "txtCPassWord");
    txtCUserName = named(new QLineEdit(this), "txtCUserName");
    txtCProxyUrl = named(new QLineEdit(this), "txtCProxyUrl");
    chkCProxy = named(new QCheckBox(QStringLiteral("代理服务器"), this), "chkCProxy");
    // Password echo hides the typed characters; the hints ask input methods and virtual keyboards
    // not to show, predict or keep the text.
    txtCPassWord->setEchoMode(QLineEdit::Password);
    txtCPassWord->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);

    auto* form = new QFormLayout;
    form->addRow(named(new QLabel(QStringLiteral("代理服务器"), this), "lblCProxyUrl"), txtCProxyUrl);
    form->addRow(named(new QLabel(QStringLiteral("端口"), this), "lblCProxyPort"), txtCProxyPort);
    form->addRow(named(new QLabel(QStringLiteral("用户名："), this), "lblCUserName"), txtCUserName);
    form->addRow(named(new QLabel(QStringLiteral("密码："), this), "lblCPassWord"), txtCPassWord);
    // The switch sits above the four boxes, which stay editable whether or not it is checked.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkCProxy);
    layout->addLayout(form);
    layout->addStretch(1);

    // Only user edits raise textEdited and clicked, so SelectionChanged's setters never mark the
    // page.
    for (QLineEdit* box : {txtCProxyPort, txtCPassWord, txtCUserName, txtCProxyUrl})
        marksChanged(box, &QLineEdit::textEdited);
    marksChanged(chkCProxy, &QCheckBox::clicked);
}

void DL_proxy::SelectionChanged()
{
    const DownLoad* d = firstSelected<DownLoad>();
    if (!d)
        return;
    // The port goes across as text; in DownLoad an empty or non-numeric port becomes 0 when the
    // proxy is set up.
    txtCProxyPort->setText(d->CProxyPort());
    txtCPassWord->setText(d->CPassWord());
    txtCUserName->setText(d->CUserName());
    txtCProxyUrl->setText(d->CProxyUrl());
    chkCProxy->setChecked(d->CProxy());
}

void DL_proxy::ApplyChanges()
{
    // Only the first selected control takes the values; a selection without a download control
    // writes nothing.
    DownLoad* d = firstSelected<DownLoad>();
    if (!d)
        return;
    d->setCProxyPort(txtCProxyPort->text());
    d->setCPassWord(txtCPassWord->text());
    d->setCUserName(txtCUserName->text());
    d->setCProxyUrl(txtCProxyUrl->text());
    // A check box left grayed counts as not checked.
    d->setCProxy(chkCProxy->checkState() == Qt::Checked);
}
