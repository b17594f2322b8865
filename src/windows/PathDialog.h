#pragma once
#include <QDialog>

class FlatButton;
class QLineEdit;

// The window of the restore and backup commands: one path box with "浏览...", "确定" and
// "取消". Subclasses connect the buttons.
class PathDialog : public QDialog {
    Q_OBJECT
public:
    PathDialog(QWidget* parent, const QString& objectName, const QString& caption, const QString& initialPath);

    QLineEdit* Text1 = nullptr;
    FlatButton* ctBtnBrown = nullptr;
    FlatButton* ctBtnOK = nullptr;
    FlatButton* ctBtnCancel = nullptr;
};
