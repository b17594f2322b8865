#pragma once
#include <QDialog>

#include <functional>
#include <optional>

class FlatButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTabBar;
struct AddressFields;

// The address record editor: one address of the book viewed, edited or added, printed or
// previewed on the current kind, and on the EMS kind the express-mail extras on its second page.
class FrmDetail : public QDialog {
    Q_OBJECT
public:
    enum class Mode { View, Edit, Add };

    explicit FrmDetail(QWidget* parent = nullptr);

    // Sets the caption, boxes and buttons of a mode. View and Edit fill the boxes from the row
    // with that id; false (and a message) when it cannot be read.
    bool Open(Mode mode, qint64 id = 0);
    // Shows the editor modally in a mode; refill rebuilds the main list after a save.
    static void Run(QWidget* parent, Mode mode, qint64 id, std::function<void()> refill);

    // Runs after a save has rebuilt the address set (the main window refills its list).
    void setRefillList(std::function<void()> refill) { m_refill = std::move(refill); }

    // "保存": checks the postal code, writes the row and rebuilds the main list. False when
    // nothing was written.
    bool SaveRecord();
    // The EMS page to ModMain::EmsExtra and back.
    void SaveEmsExtra();
    void LoadEmsExtra();
    // The one address shown as the print job.
    void CollectDetail();

    void LockAddressBoxes();
    void UnlockAddressBoxes();
    // The id of the row shown; nullopt for an address not saved yet.
    std::optional<qint64> recordId() const { return m_id; }
    // The sort values read at load.
    int sortFlag() const { return m_sortFlag; }

    // Button commands.
    void CmdAddNew_Click();
    void ctButtonEdit_Click();
    void ctButtonPrint_Click();
    void CmdPreview_Click();
    void ctButtonCodefind_Click();
    void BtnSaveValue_Click();
    // Tab 1 or 2 (0-based index 0 or 1).
    void showTab(int index);

    QTabBar* TabStrip1 = nullptr;
    QFrame* FrameGeneral = nullptr;
    QFrame* FrameAdditional = nullptr;
    QFrame* FrameNone = nullptr;
    QLineEdit* TxtPostcode = nullptr;
    QLineEdit* TxtAddr = nullptr;
    QLineEdit* TxtCompany = nullptr;
    QLineEdit* TxtPeople = nullptr;
    QLineEdit* TxtHeadship = nullptr;
    QLineEdit* TxtTel = nullptr;
    QLineEdit* TxtCity = nullptr;
    FlatButton* ctButtonCodefind = nullptr;
    FlatButton* CmdAddNew = nullptr;
    FlatButton* ctButtonEdit = nullptr;
    FlatButton* ctButtonSave = nullptr;
    FlatButton* ctButtonPrint = nullptr;
    FlatButton* CmdPreview = nullptr;
    FlatButton* ctButtoncancel = nullptr;

    // EMS page.
    QLabel* Labinside = nullptr;
    QComboBox* ctComboinside = nullptr;
    QLabel* Labpost = nullptr;
    QLineEdit* Txtpost = nullptr;
    QLineEdit* TxtGoods1 = nullptr;
    QLineEdit* TxtGoods2 = nullptr;
    QLineEdit* TxtGoods3 = nullptr;
    QLineEdit* TxtGoodsnum1 = nullptr;
    QLineEdit* TxtGoodsnum2 = nullptr;
    QLineEdit* TxtGoodsnum3 = nullptr;
    QCheckBox* ChkPrice = nullptr;
    QLineEdit* TDBTxtprice = nullptr;
    FlatButton* BtnSaveValue = nullptr;

    // Every close (取消, close box, Esc, 保存设置) runs the closing steps.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGeneral();
    void buildAdditional();
    void fill(const AddressFields& f);
    AddressFields shownFields() const;
    void enterIn(QLineEdit* box);
    void remind(QLineEdit* box, const QString& text);
    void checkAmountOnLeave();
    // The contents type: the index of the item the combo's text names, -1 for a typed text.
    int contentsType() const;
    QString senderCarrier() const;
    bool isEms() const;
    void reportError(const QString& label, const std::exception& e);

    std::optional<qint64> m_id;
    int m_sortFlag = 0;
    QString m_sortName;
    std::function<void()> m_refill;
    bool m_closing = false;
    bool m_checkingAmount = false;
};
