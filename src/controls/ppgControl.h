#pragma once
#include "PropertyPage.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class orbxImageList;

// The image list's page "控件": image size and colour depth. Applying a new size or depth
// rebuilds the list through its own file form in memory, so images and keys survive.
class ppgControl : public PropertyPage {
    Q_OBJECT
public:
    explicit ppgControl(QWidget* parent = nullptr);

    void SelectionChanged() override;
    void ApplyChanges() override;

    QLineEdit* txtIconSize[2];
    QList<QPushButton*> cmdSize;
    QComboBox* cboColourDepth;

private:
    void sizeClicked(int size);
    void depthChosen(int row);

    int m_lastDepthRow = 0;
};
