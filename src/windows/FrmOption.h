#pragma once
#include <QDialog>

#include <array>

class FlatButton;
class QGroupBox;
class QLabel;
class QLineEdit;

// "用户设置": the sender's own details (the users row), shown locked until "修改".
class FrmOption : public QDialog {
    Q_OBJECT
public:
    explicit FrmOption(QWidget* parent = nullptr);

    // Reads the users row into the boxes and locks them. A failure is shown; the boxes stay empty.
    void Load();
    // Checks the required boxes, writes the row and closes. False (window open, nothing
    // written) when a box is empty or the database refused the row.
    bool SaveSender();
    // Unlocks or locks the six boxes.
    void setLocked(bool locked);
    bool isLocked() const;

    QGroupBox* Frame1 = nullptr;
    QLineEdit* TxtAddr = nullptr;
    QLineEdit* TxtCompany = nullptr;
    QLineEdit* TxtSender = nullptr;
    QLineEdit* TxtPostcode = nullptr;
    QLineEdit* TxtTel = nullptr;
    QLineEdit* TxtCarrier = nullptr;
    FlatButton* ctBtnEdit = nullptr;
    FlatButton* ctBtnOK = nullptr;
    FlatButton* ctBtnCancel = nullptr;

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter in a box: move along the chain when the box is filled.
    void enterIn(QLineEdit* box);
    std::array<QLineEdit*, 6> boxes() const;
};
