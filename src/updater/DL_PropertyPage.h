#pragma once
#include "controls/PropertyPage.h"

class QCheckBox;
class QLineEdit;

// The download control's page "设置": the transfer settings of the first selected control.
class DL_PropertyPage : public PropertyPage {
    Q_OBJECT
public:
    explicit DL_PropertyPage(QWidget* parent = nullptr);

    void SelectionChanged() override;
    void ApplyChanges() override;

    QLineEdit* txtSaveLocation;
    QLineEdit* txtCHUNK;
    QLineEdit* txtURL;
    QCheckBox* chkKeepType;
    QCheckBox* chkOnlineCheck;
    QCheckBox* chkPromptOverwrite;
    QLineEdit* txtROLLBACK;
};
