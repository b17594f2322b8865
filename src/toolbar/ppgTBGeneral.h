#pragma once
#include "controls/PropertyPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// A number box of the toolbar's pages: the keys 0 to 9 and Backspace type, any other
// character beeps and is dropped (editing and shortcut keys work as usual; what is pasted
// passes the box's validator).
void AcceptDigitKeysOnly(QLineEdit* box);

// The toolbar's page "通用": the whole-toolbar properties, read from the first selected
// toolbar and written to every selected one.
class ppgTBGeneral : public PropertyPage {
    Q_OBJECT
public:
    explicit ppgTBGeneral(QWidget* parent = nullptr);

    void SelectionChanged() override;
    void ApplyChanges() override;

    QCheckBox* chkSounds;
    QCheckBox* chkShowToolTips;
    QCheckBox* chkSolidChecked;
    QComboBox* cboStyle;
    QComboBox* cboCaption;
    QComboBox* cboAppearance;
    QComboBox* cboBorderStyle;
    QComboBox* cboAlignment;
    QLineEdit* txtField;
    QCheckBox* chkDoubleTopBorder;
    QCheckBox* chkDoubleBottomBorder;
    QCheckBox* chkBorderTop;
    QCheckBox* chkBorderLeft;
    QCheckBox* chkBorderRight;
    QCheckBox* chkBorderBottom;
    QCheckBox* chkEnabled;
    QCheckBox* chkDisabled;
    QCheckBox* chkBold;
    QCheckBox* chkAutoSize;
    QCheckBox* chkShowSeparators;
};
