#pragma once
#include "controls/PropertyPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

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
