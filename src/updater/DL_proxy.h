#pragma once
#include "controls/PropertyPage.h"

class QCheckBox;
class QLineEdit;

// The download control's page "代理设置": the proxy of the first selected control.
class DL_proxy : public PropertyPage {
    Q_OBJECT
public:
    explicit DL_proxy(QWidget* parent = nullptr);

    void SelectionChanged() override;
    void ApplyChanges() override;

    QLineEdit* txtCProxyPort;
    QLineEdit* txtCPassWord;
    QLineEdit* txtCUserName;
    QLineEdit* txtCProxyUrl;
    QCheckBox* chkCProxy;
};
