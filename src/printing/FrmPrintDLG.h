#pragma once
#include <QDialog>
#include <QString>

class FlatButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The printer and margin dialog: the printer jobs go to (for this run), the print orientation
// (option.ini Autosave/PrintOrientation and ModMain's PaperOrientation) and the paper offsets
// of the current envelope kind (PaperSetting Left/Top of its layout file).
class FrmPrintDLG : public QDialog {
    Q_OBJECT
public:
    explicit FrmPrintDLG(QWidget* parent = nullptr);

    // Offsets of kind's layout file into the boxes ("" for a missing key), and back.
    void LoadPaperOffsets(int kind);
    void SavePaperOffsets(int kind);

    // "##0.00": two decimals, rounded half away from zero on the decimal text, at least one
    // digit before the point; text that is not a number is returned as it stands.
    static QString FormatMillimetres(const QString& text);

    QComboBox* cboPrinter = nullptr;
    QRadioButton* OptPortrait = nullptr;
    QRadioButton* OptLandscape = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLineEdit* TxtLeft = nullptr;
    QLineEdit* TxtTop = nullptr;
    FlatButton* ctBtnOK = nullptr;
    FlatButton* ctBtnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void load();
    void showOrientation();
    // An offset that is no number or longer than a paper: said, its box chosen; true then.
    bool refuseBadOffsets();
    void ctBtnOK_Click();
    void ctBtnCancel_Click();
};
