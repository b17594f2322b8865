#pragma once
#include <QDialog>

#include <functional>

class FlatButton;
class QCheckBox;
class QLabel;
class QLineEdit;

// "查找": narrows the main address list to the addresses whose name and/or company contain the
// typed texts. The filter stays on PostRs after the window closes, until "刷新".
class FrmFind : public QDialog {
    Q_OBJECT
public:
    explicit FrmFind(QWidget* parent = nullptr);

    // Runs after a search has filtered PostRs (the main window refills its list).
    void setRefillList(std::function<void()> refill) { m_refill = std::move(refill); }

    // "确定" and Enter in the company box: filters PostRs, refills the list and closes. False (the
    // window stays open, the earlier filter kept) when the book could not be searched.
    bool FindRecords();

    QLabel* Label1 = nullptr;
    QCheckBox* ChkName = nullptr;
    QLineEdit* TxtName = nullptr;
    QCheckBox* ChkCompany = nullptr;
    QLineEdit* TxtCompany = nullptr;
    FlatButton* ctBtnOK = nullptr;
    FlatButton* ctBtnCancel = nullptr;

private:
    std::function<void()> m_refill;
};
