#pragma once
#include "PropertyPage.h"

class QCheckBox;
class QLineEdit;
class QLabel;

// The flat button's page "普通": nine properties of the first selected button.
class ButtonProperty : public PropertyPage {
    Q_OBJECT
public:
    explicit ButtonProperty(QWidget* parent = nullptr);

    void SelectionChanged() override;
    void ApplyChanges() override;

    QCheckBox* chkEnabled;
    QLineEdit* txtCaption;
    QLineEdit* txtURL;
    QLineEdit* txtPictureWidth;
    QLineEdit* txtPictureHeight;
    QCheckBox* chkBorderEdged;
    QCheckBox* chkRaised;
    QCheckBox* chkShowFocusRect;
    QCheckBox* chkShowBorderOnFocus;
};
