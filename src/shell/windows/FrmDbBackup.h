#pragma once
#include <QDialog>

class FlatButton;
class QLineEdit;

// "备份数据库": chooses a folder and copies the database into it.
class FrmDbBackup : public QDialog {
    Q_OBJECT
public:
    explicit FrmDbBackup(QWidget* parent = nullptr);

    // Makes the backup into the folder of Text1.
    void cmcopy();

    QLineEdit* Text1 = nullptr;
    FlatButton* ctBtnBrown = nullptr;
    FlatButton* ctBtnOK = nullptr;
    FlatButton* ctBtnCancel = nullptr;

private:
    void browse();
};
