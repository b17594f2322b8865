/*
 * Builds the download control's transfer-settings page, with boxes for save location, block size,
 * address and rollback plus three option check boxes, and copies them to and from the first
 * selected download control. SelectionChanged fills the boxes from that control; ApplyChanges
 * parses both numbers first and throws a RuntimeError naming the faulty box before anything is
 * written, then sets all seven properties.
 */
#include "DL_PropertyPage.h"

#include "DownLoad.h"
#include "platform/RuntimeError.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <climits>

namespace {
// Sets the object name and hands back the same widget, so each widget is created, named and stored
// in one expression.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
}

DL_PropertyPage::DL_PropertyPage(QWidget* parent)
    : PropertyPage(QStringLiteral("设置"), parent)
{
    setObjectName(QStringLiteral("DL_PropertyPage"));
    txtSaveLocation = named(new QLineEdit(this), "txtSaveLocation");
    txtCHUNK = named(new QLineEdit(this), "txtCHUNK");
    txtURL = named(new QLineEdit(this), "txtURL");
    chkKeepType = named(new QCheckBox(QStringLiteral("KeepType"), this), "chkKeepType");
    chkOnlineCheck = named(new QCheckBox(QStringLiteral("在线检查"), this), "chkOnlineCheck");
    chkPromptOverwrite = named(new QCheckBox(QStringLiteral("允许覆盖"), this), "chkPromptOverwrite");
    txtROLLBACK = named(new QLineEdit(this), "txtROLLBACK");
    // Both numbers are 32-bit integers; a block is at least one byte.
    txtCHUNK->setValidator(new QIntValidator(1, INT_MAX, txtCHUNK));
    // The validators block out-of-range typing but still let an empty or partial box such as "-"
    // stand, so ApplyChanges parses the text again.
    txtROLLBACK->setValidator(new QIntValidator(INT_MIN, INT_MAX, txtROLLBACK));

    auto* form = new QFormLayout;
    form->addRow(named(new QLabel(QStringLiteral("保存地址："), this), "lblSaveLocation"), txtSaveLocation);
    form->addRow(named(new QLabel(QStringLiteral("块："), this), "lblCHUNK"), txtCHUNK);
    form->addRow(named(new QLabel(QStringLiteral("下载地址："), this), "lblURL"), txtURL);
    form->addRow(named(new QLabel(QStringLiteral("返回："), this), "lblROLLBACK"), txtROLLBACK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    for (QCheckBox* box : {chkKeepType, chkOnlineCheck, chkPromptOverwrite})
        layout->addWidget(box);
    layout->addStretch(1);

    // Only user edits raise textEdited and clicked, so the setText and setChecked calls in
    // SelectionChanged never mark the page.
    for (QLineEdit* box : {txtSaveLocation, txtCHUNK, txtURL, txtROLLBACK})
        marksChanged(box, &QLineEdit::textEdited);
    for (QCheckBox* box : {chkKeepType, chkOnlineCheck, chkPromptOverwrite})
        marksChanged(box, &QCheckBox::clicked);
}

void DL_PropertyPage::SelectionChanged()
{
    // Only the first selected download control is read; with none, the boxes keep their previous
    // contents.
    const DownLoad* d = firstSelected<DownLoad>();
    if (!d)
        return;
    txtSaveLocation->setText(d->SaveLocation());
    txtCHUNK->setText(QString::number(d->CHUNK()));
    txtURL->setText(d->URL());
    chkKeepType->setChecked(d->KeepType());
    chkOnlineCheck->setChecked(d->OnlineCheck());
    chkPromptOverwrite->setChecked(d->PromptOverwrite());
    txtROLLBACK->setText(QString::number(d->ROLLBACK()));
}

void DL_PropertyPage::ApplyChanges()
{
    // Only the first selected control is written, even when several are selected; with none,
    // nothing happens and nothing is checked.
    DownLoad* d = firstSelected<DownLoad>();
    if (!d)
        return;
    // Both numbers are checked before anything is written.
    bool chunkOk = false;
    bool rollbackOk = false;
    // toInt fails on empty text, letters or values beyond 32 bits; "0" parses but is below 1, and
    // both cases throw the block-size error.
    const int chunk = txtCHUNK->text().toInt(&chunkOk);
    const int rollback = txtROLLBACK->text().toInt(&rollbackOk);
    if (!chunkOk || chunk < 1)
        throw RuntimeError(13, errorSource(QStringLiteral("DL_PropertyPage")),
                           QStringLiteral("请在“块”中输入一个正整数（字节数）。"));
    // The rollback may be zero or negative; only a text that does not parse is refused.
    if (!rollbackOk)
        throw RuntimeError(13, errorSource(QStringLiteral("DL_PropertyPage")),
                           QStringLiteral("请在“返回”中输入一个整数。"));
    // A check box left grayed counts as not checked.
    d->setSaveLocation(txtSaveLocation->text());
    d->setCHUNK(chunk);
    d->setURL(txtURL->text());
    d->setKeepType(chkKeepType->checkState() == Qt::Checked);
    d->setOnlineCheck(chkOnlineCheck->checkState() == Qt::Checked);
    d->setPromptOverwrite(chkPromptOverwrite->checkState() == Qt::Checked);
    d->setROLLBACK(rollback);
}
