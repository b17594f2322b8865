#pragma once
#include "PathDialog.h"

class FlatButton;
class QLineEdit;

// "备份数据库": chooses a folder and copies the database into it.
class FrmDbBackup : public PathDialog {
    Q_OBJECT
public:
    explicit FrmDbBackup(QWidget* parent = nullptr);

    // Makes the backup into the folder of Text1.
    void cmcopy();

private:
    void browse();
};
