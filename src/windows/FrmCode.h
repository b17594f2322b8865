#pragma once
#include <QDialog>

#include <optional>

class FlatButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStandardItemModel;
class QTableView;
struct CodeRow;

// "邮政编码、区号查询": browses and searches the postal-code table and hands the postal code of the
// chosen row to its caller.
class FrmCode : public QDialog {
    Q_OBJECT
public:
    explicit FrmCode(QWidget* parent = nullptr);

    // Shows the window modally; the chosen postal code, or nullopt when it was closed without one.
    static std::optional<QString> Choose(QWidget* parent);

    // The rows of one entry of the province or continent list.
    void ShowProvince(const QString& entry);
    // Searches the whole table by the first filled box: area code, pinyin initials, postal code.
    void FindCodes();
    // "确定": accepts with SelectedCode, or asks for a row.
    void ctBtnOK_Click();

    // The postal code of the row last clicked ("" before any).
    const QString& SelectedCode() const { return m_selectedCode; }
    // Clicking a row of the list (0-based).
    void selectRow(int row);

    QLabel* Label1 = nullptr;
    QLineEdit* TxtFind = nullptr;
    QComboBox* Combo1 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* TxtPost = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* TxtCode = nullptr;
    FlatButton* ctBtnFind = nullptr;
    QTableView* ListView1 = nullptr;
    FlatButton* ctBtnOK = nullptr;
    FlatButton* ctBtnCancel = nullptr;
    FlatButton* FlatButton1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onComboText(const QString& text);
    void FillCodeList(const QList<CodeRow>& rows);

    QStandardItemModel* m_model = nullptr;
    QString m_selectedCode;
    QString m_listedEntry;
    bool m_filling = false;
};
