/*
 * Builds the property page for a FlatButton from nine editors, each with an object name matching
 * its property: an Enabled box, a form of four text rows and four more check boxes.
 * SelectionChanged copies the first selected FlatButton's values into the editors. ApplyChanges
 * writes them back to it. Both return without doing anything when firstSelected finds no
 * FlatButton.
 */
#include "ButtonProperty.h"

#include "FlatButton.h"
#include "platform/RuntimeError.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Creates a check box owned by parent, with its object name set from the Latin-1 name; the Qt
// parent deletes it, so the page holds plain pointers.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Same pattern for a text box: owned by parent and named, with no validator or text of its own.
QLineEdit* textBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
}

ButtonProperty::ButtonProperty(QWidget* parent)
    : PropertyPage(QStringLiteral("普通"), parent)
{
    setObjectName(QStringLiteral("ButtonProperty"));
    chkEnabled = checkBox(this, "chkEnabled", QStringLiteral("Enabled"));
    txtCaption = textBox(this, "txtCaption");
    txtURL = textBox(this, "txtURL");
    txtPictureWidth = textBox(this, "txtPictureWidth");
    txtPictureHeight = textBox(this, "txtPictureHeight");
    // Sizes are numbers: anything else cannot be typed.
    for (QLineEdit* size : {txtPictureWidth, txtPictureHeight})
        size->setValidator(new QIntValidator(-32768, 32767, size));
    chkBorderEdged = checkBox(this, "chkBorderEdged", QStringLiteral("边框线"));
    chkRaised = checkBox(this, "chkRaised", QStringLiteral("凸起的"));
    chkShowFocusRect = checkBox(this, "chkShowFocusRect", QStringLiteral("显示焦点"));
    chkShowBorderOnFocus = checkBox(this, "chkShowBorderOnFocus", QStringLiteral("在焦点是显示边框"));

    // The form starts without a parent; addLayout below puts it inside the page's vertical layout,
    // which then owns it.
    auto* form = new QFormLayout;
    form->addRow(label(this, "lblCaption", QStringLiteral("标题：")), txtCaption);
    form->addRow(label(this, "lblURL", QStringLiteral("网址：")), txtURL);
    form->addRow(label(this, "lblPictureWidth", QStringLiteral("图片宽度：")), txtPictureWidth);
    form->addRow(label(this, "lblPictureHeight", QStringLiteral("图片高度：")), txtPictureHeight);
    // Top to bottom: the Enabled box, the four text rows, the four check boxes, then a stretch
    // that keeps them all at the top.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkEnabled);
    layout->addLayout(form);
    for (QCheckBox* box : {chkBorderEdged, chkRaised, chkShowFocusRect, chkShowBorderOnFocus})
        layout->addWidget(box);
    layout->addStretch(1);

    // clicked and textEdited fire only on user action, so the setChecked and setText calls in
    // SelectionChanged do not mark the page as changed.
    for (QCheckBox* box : {chkEnabled, chkBorderEdged, chkRaised, chkShowFocusRect, chkShowBorderOnFocus})
        marksChanged(box, &QCheckBox::clicked);
    for (QLineEdit* box : {txtCaption, txtURL, txtPictureWidth, txtPictureHeight})
        marksChanged(box, &QLineEdit::textEdited);
}

void ButtonProperty::SelectionChanged()
{
    // When no FlatButton is found, the editors keep whatever they showed before.
    const FlatButton* b = firstSelected<FlatButton>();
    if (!b)
        return;
    chkEnabled->setChecked(b->isEnabled());
    txtCaption->setText(b->caption());
    txtURL->setText(b->url());
    // Sizes are written as plain decimal integers, which the validator set in the constructor
    // accepts.
    txtPictureWidth->setText(QString::number(b->pictureWidth()));
    txtPictureHeight->setText(QString::number(b->pictureHeight()));
    chkBorderEdged->setChecked(b->borderEdged());
    chkRaised->setChecked(b->raised());
    chkShowFocusRect->setChecked(b->showFocusRect());
    chkShowBorderOnFocus->setChecked(b->showBorderOnFocus());
}

void ButtonProperty::ApplyChanges()
{
    FlatButton* b = firstSelected<FlatButton>();
    if (!b)
        return;
    // A size box left empty (or holding only a sign) writes nothing at all.
    bool heightOk = false;
    bool widthOk = false;
    // Both sizes are parsed before any setter runs. For example, width "40" with height "-" fails
    // the height parse and raises error 13, and the button keeps every old value.
    const int height = txtPictureHeight->text().toInt(&heightOk);
    const int width = txtPictureWidth->text().toInt(&widthOk);
    if (!heightOk || !widthOk)
        throw RuntimeError(13, errorSource(QStringLiteral("ButtonProperty")),
                           QStringLiteral("请在图片宽度和图片高度中输入数字。"));
    // Height is applied before width, and caption and URL after both; each FlatButton setter emits
    // its own propertyChanged.
    b->setEnabled(chkEnabled->isChecked());
    b->setPictureHeight(height);
    b->setPictureWidth(width);
    b->setCaption(txtCaption->text());
    b->setUrl(txtURL->text());
    b->setBorderEdged(chkBorderEdged->isChecked());
    b->setRaised(chkRaised->isChecked());
    b->setShowFocusRect(chkShowFocusRect->isChecked());
    b->setShowBorderOnFocus(chkShowBorderOnFocus->isChecked());
}
