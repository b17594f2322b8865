/*
 * Builds the toolbar's whole-control settings page and moves values both ways: SelectionChanged
 * copies the first selected toolbar's properties into the check boxes, lists and gap box, and
 * ApplyChanges writes those same controls back into every selected toolbar. Each list's item
 * position is the property's numeric value, so the lists are filled and read by index alone. The
 * changed flag is raised only by the user signals hooked in the constructor and is cleared after
 * each fill. While a toolbar is written its redrawing is held off and then restored, with one
 * refresh, even when a setter throws.
 */
#include "ppgTBGeneral.h"

#include "LegacyNumber.h"
#include "ovkToolbar.h"
#include "controls/KeyRule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Every widget created here is parented to the page, so Qt deletes them with it; the members are
// plain pointers into that tree and are never deleted by hand.
ppgTBGeneral::ppgTBGeneral(QWidget* parent)
    : PropertyPage(QStringLiteral("通用"), parent)
{
    setObjectName(QStringLiteral("ppgTBGeneral"));
    // Makes one check box, gives it its object name and hooks its clicked signal through
    // marksChanged; clicked fires only for user clicks, not for setChecked, so filling the page
    // never counts as an edit.
    auto check = [this](const char* name, const char* text) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QString::fromLatin1(name));
        marksChanged(box, &QCheckBox::clicked);
        return box;
    };
    // Items go in the order given, so item i stands for property value i, which is how
    // SelectionChanged and ApplyChanges map a list to the toolbar by index. Like clicked,
    // activated comes only from the user.
    auto combo = [this](const char* name, std::initializer_list<const char*> items) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        for (const char* item : items)
            box->addItem(QString::fromLatin1(item));
        marksChanged(box, &QComboBox::activated);
        return box;
    };
    chkSounds = check("chkSounds", "播放声音");
    chkShowToolTips = check("chkShowToolTips", "显示工具提示");
    chkSolidChecked = check("chkSolidChecked", "SolidChec&ked");
    // The five lists must keep their item order: cboBorderStyle's sixth item, for example, is
    // index 5 and is read and written as BorderStyle 5.
    cboStyle = combo("cboStyle", {" tbtsVariable", " tbtsFixed"});
    cboCaption = combo("cboCaption", {" iftoNoLabels", " iftoShowLabels", " iftoSelectedLabels"});
    cboAppearance = combo("cboAppearance", {" ifcaStandard", " ifcaFlat"});
    cboBorderStyle = combo("cboBorderStyle", {" tbbsNone", " tbbsInset", " tbbsRaised", " tbbsFrame",
                                              " tbbsInsetButton", " tbbsRaisedButton"});
    cboAlignment = combo("cboAlignment", {" ifcaCaptionOnTop", " ifcaCaptionOnBottom", " ifcaCaptionOnLeft",
                                          " ifcaCaptionOnRight"});
    // The gap box is built by hand; it is hooked on textEdited, which, unlike textChanged, is not
    // raised by the setText in SelectionChanged.
    txtField = new QLineEdit(this);
    txtField->setObjectName(QStringLiteral("txtField"));
    KeyRule::digits(txtField, 5)->beepAtTypedKeys();
    selectAllOnEntry(txtField);
    marksChanged(txtField, &QLineEdit::textEdited);
    chkDoubleTopBorder = check("chkDoubleTopBorder", "双线上边框");
    chkDoubleBottomBorder = check("chkDoubleBottomBorder", "双线下边框");
    chkBorderTop = check("chkBorderTop", "上边框");
    chkBorderLeft = check("chkBorderLeft", "左边框");
    chkBorderRight = check("chkBorderRight", "右边框");
    chkBorderBottom = check("chkBorderBottom", "下边框");
    chkEnabled = check("chkEnabled", "有效");
    chkDisabled = check("chkDisabled", "3D文本取消");
    chkBold = check("chkBold", "粗体选择");
    chkAutoSize = check("chkAutoSize", "自动大小");
    chkShowSeparators = check("chkShowSeparators", "显示分隔线");

    auto* lists = new QGridLayout;
    int row = 0;
    // addRow captures row by reference and increments it, so the six calls below fill rows 0 to 5,
    // label in column 0 and field in column 1.
    auto addRow = [&](const char* text, QWidget* field) {
        lists->addWidget(new QLabel(QString::fromUtf8(text), this), row, 0);
        lists->addWidget(field, row, 1);
        ++row;
    };
    addRow("样式:", cboStyle);
    addRow("标题选项", cboCaption);
    addRow("外观", cboAppearance);
    addRow("边框样式", cboBorderStyle);
    addRow("标题位置:", cboAlignment);
    addRow("按钮组:", txtField);

    // The six border boxes form a 3 by 2 grid: the four sides on rows 0 and 1, the two double-line
    // options on row 2.
    auto* borders = new QGroupBox(this);
    auto* borderGrid = new QGridLayout(borders);
    borderGrid->addWidget(chkBorderTop, 0, 0);
    borderGrid->addWidget(chkBorderBottom, 0, 1);
    borderGrid->addWidget(chkBorderLeft, 1, 0);
    borderGrid->addWidget(chkBorderRight, 1, 1);
    borderGrid->addWidget(chkDoubleTopBorder, 2, 0);
    borderGrid->addWidget(chkDoubleBottomBorder, 2, 1);

    auto* checks = new QGridLayout;
    const QList<QCheckBox*> boxes = {chkSounds, chkShowToolTips, chkSolidChecked, chkEnabled,
                                     chkDisabled, chkBold, chkAutoSize, chkShowSeparators};
    // i / 2 and i % 2 lay the eight boxes out two per row in list order: chkEnabled, at position
    // 3, lands on row 1, column 1, and chkShowSeparators, at 7, on row 3, column 1.
    for (int i = 0; i < boxes.size(); ++i)
        checks->addWidget(boxes[i], i / 2, i % 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(borders);
    layout->addLayout(checks);
    layout->addStretch(1);
}

void ppgTBGeneral::SelectionChanged()
{
    // With no toolbar in the selection the controls keep what they showed before and the changed
    // flag is left as it was.
    const ovkToolbar* t = firstSelected<ovkToolbar>();
    if (!t)
        return;
    chkSounds->setChecked(t->PlaySounds());
    chkShowToolTips->setChecked(t->ShowToolTips());
    chkSolidChecked->setChecked(t->SolidChecked());
    // A stored value beyond a list's items leaves that list with no current item, and ApplyChanges
    // then skips it.
    cboStyle->setCurrentIndex(t->Style());
    cboCaption->setCurrentIndex(t->CaptionOptions());
    cboAppearance->setCurrentIndex(t->Appearance());
    cboBorderStyle->setCurrentIndex(t->BorderStyle());
    cboAlignment->setCurrentIndex(t->CaptionAlignment());
    txtField->setText(QString::number(t->ButtonGap()));
    chkDoubleTopBorder->setChecked(t->DoubleTopBorder());
    chkDoubleBottomBorder->setChecked(t->DoubleBottomBorder());
    chkBorderTop->setChecked(t->BorderTop());
    chkBorderLeft->setChecked(t->BorderLeft());
    chkBorderRight->setChecked(t->BorderRight());
    chkBorderBottom->setChecked(t->BorderBottom());
    chkEnabled->setChecked(t->Enabled());
    chkDisabled->setChecked(t->DisabledText3D());
    chkBold->setChecked(t->BoldOnChecked());
    chkAutoSize->setChecked(t->AutoSize());
    chkShowSeparators->setChecked(t->ShowSeparators());
    // Cleared after filling so that marks left by edits to the previous selection do not carry
    // over; none of the setters above raises a signal hooked to marksChanged.
    setChanged(false);
}

void ppgTBGeneral::ApplyChanges()
{
    // Parsed once for all toolbars and capped at 32767 before narrowing to 16 bits, so an entered
    // 40000 is written as 32767.
    const qint16 gap = qint16(qMin(32767.0, LegacyNumber::val(txtField->text())));
    // A list showing nothing (a value outside it, read from a damaged set) writes nothing.
    for (QObject* control : SelectedControls()) {
        // Controls of other types in a mixed selection are skipped.
        auto* t = qobject_cast<ovkToolbar*>(control);
        if (!t)
            continue;
        // Each toolbar lays out once, after the last property; a refused value still leaves it
        // drawing.
        t->Redraw = false;
        // If a setter throws, the toolbars after this one are not visited, while those before it
        // keep the values already written.
        try {
            t->SetPlaySounds(chkSounds->isChecked());
            t->SetShowToolTips(chkShowToolTips->isChecked());
            t->SetSolidChecked(chkSolidChecked->isChecked());
            if (cboStyle->currentIndex() >= 0)
                t->SetStyle(cboStyle->currentIndex());
            if (cboCaption->currentIndex() >= 0)
                t->SetCaptionOptions(cboCaption->currentIndex());
            t->SetDoubleTopBorder(chkDoubleTopBorder->isChecked());
            t->SetDoubleBottomBorder(chkDoubleBottomBorder->isChecked());
            t->SetBorderBottom(chkBorderBottom->isChecked());
            t->SetBorderRight(chkBorderRight->isChecked());
            t->SetBorderLeft(chkBorderLeft->isChecked());
            t->SetBorderTop(chkBorderTop->isChecked());
            if (cboBorderStyle->currentIndex() >= 0)
                t->SetBorderStyle(cboBorderStyle->currentIndex());
            if (cboAppearance->currentIndex() >= 0)
                t->SetAppearance(cboAppearance->currentIndex());
            t->SetButtonGap(gap);
            t->SetBoldOnChecked(chkBold->isChecked());
            t->SetShowSeparators(chkShowSeparators->isChecked());
            t->SetAutoSize(chkAutoSize->isChecked());
            if (cboAlignment->currentIndex() >= 0)
                t->SetCaptionAlignment(cboAlignment->currentIndex());
            t->SetDisabledText3D(chkDisabled->isChecked());
            t->SetEnabled(chkEnabled->isChecked());
        } catch (...) {
            t->Redraw = true;
            t->Refresh();
            // The same exception goes on to the caller once drawing is restored.
            throw;
        }
        // One refresh per toolbar, after all the setters, rather than one per property.
        t->Redraw = true;
        t->Refresh();
    }
}
