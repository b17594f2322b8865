#pragma once
#include "shell/DbMaintenance.h"

#include "PathDialog.h"

class FlatButton;
class QLineEdit;

// "数据库恢复": chooses the database file to restore. Leaves the choice in ModMain's
// RestorePath ("" for none) and closes on OK and on Cancel.
class FrmComeback : public PathDialog {
    Q_OBJECT
public:
    explicit FrmComeback(QWidget* parent = nullptr);

    // Shows the window modally; the chosen file or "".
    static QString ChooseRestorePath(QWidget* parent = nullptr);
    // At start-up: when post.mdb is missing, this window and the copy of the chosen file.
    static DbMaintenance::Result RestoreMissingDatabase(QWidget* parent = nullptr);

private:
    void browse();
    void ok();
};
