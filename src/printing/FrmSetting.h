#pragma once
#include "FieldLayout.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class CdlgEx;
class FlatButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QRadioButton;
class QTabWidget;

// The layout settings window: the layout of the current envelope kind, field by field, on a
// private copy (EditLayout) that reaches the kind's layout file only on OK, and the options of
// option.ini (list sort, Excel start cell, backup on exit, price pitch). Its file buttons export
// the copy to a .snf file, import one into the copy, and put the shipped defaults back.
class FrmSetting : public QDialog {
    Q_OBJECT
public:
    explicit FrmSetting(QWidget* parent = nullptr);
    ~FrmSetting() override;

    // One cell of a layout: section Font, key "field-prop" of source, or of the kind's layout file
    // when source is empty; "" when missing.
    static QString FetchLayoutCell(int kind, int field, int prop, const QString& source = QString());

    // Fills the window from option.ini and the layout cells of source (the kind's layout file when
    // empty); every list is emptied first, row 0 is shown. Writes nothing.
    void Form_Load(const QString& source = QString());

    // The file buttons after their dialog, with the name chosen there.
    // Writes every cell into section Font of the file (".snf" added unless the name ends in it),
    // keeping its other keys; reports success or failure. True when written.
    bool ExportLayout(const QString& chosen);
    // Loads the cells of an existing file of at most 1 MiB whose Font section has keys of the
    // kind and values an envelope can hold; otherwise says why and changes nothing. True when loaded.
    bool ImportLayout(const QString& chosen);
    // Copies the shipped default over the kind's layout file, makes it writable, reloads the cells
    // and shows row 0; "操作失败" when the copy fails. True when copied.
    bool RestoreDefaults();

    const FieldLayout& EditLayout() const { return m_layout; }
    int PricePitch() const { return m_pricePitch; }

    // The caption of the list's rows for a kind.
    static QStringList RowTexts(int kind);

    QTabWidget* TabStrip1 = nullptr;
    QWidget* FrameFont = nullptr;
    QWidget* FrameData = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* ComboFontName = nullptr;
    QComboBox* ComboFontSize = nullptr;
    QCheckBox* ChkBlack = nullptr;
    QCheckBox* ChkItalic = nullptr;
    QLineEdit* TxtSample = nullptr;
    QLineEdit* TxtLeft = nullptr;
    QLineEdit* TxtTop = nullptr;
    QLineEdit* TxtCodeSpace = nullptr;
    QLineEdit* TxtNameSpace = nullptr;
    QLineEdit* TxtPriceSpace = nullptr;
    QCheckBox* ChkPrint = nullptr;
    QCheckBox* ChkRight = nullptr;
    QCheckBox* ChkZhehang = nullptr;
    QLineEdit* TxtZhehangLenght = nullptr;
    FlatButton* cmdIniIn = nullptr;
    FlatButton* cmdIniOut = nullptr;

    // 0 by import order, 1 by the column of CboSort.
    QRadioButton* OptSort[2] = {};
    QComboBox* CboSort = nullptr;
    QLineEdit* TxtRow = nullptr;
    QLineEdit* TxtCol = nullptr;
    QCheckBox* ChkBackup = nullptr;

    FlatButton* BtnResume = nullptr;
    FlatButton* ctBtnOK = nullptr;
    FlatButton* ctBtnCancel = nullptr;
    QProgressBar* PBSetting = nullptr;

    // OK: writes the options and every cell, refills the main list; closes when all was saved.
    void ctBtnOK_Click();
    void ctBtnCancel_Click();
    void cmdIniOut_Click();
    void cmdIniIn_Click();
    void BtnResume_Click();

private:
    void build();
    void buildLayoutTab();
    void buildDataTab();
    // Every cell of source (the kind's layout file when empty) from one read of the file; found
    // gets the number of the kind's keys the file has.
    FieldLayout readCells(const QString& source, int* found = nullptr) const;
    void loadCells(const QString& source);
    // Says what no envelope can hold and shows its row; true when OK must not save.
    bool refuseUnholdable();
    void showRow(int k);
    void showSample(int k);
    void store(int prop, const QString& value);
    int selectedRow() const;
    // The file dialog of the file buttons; nullopt when cancelled.
    std::optional<QString> chooseFile(bool save);

    int m_kind = 0;
    FieldLayout m_layout;
    // The cells as the kind's layout file holds them, and the price pitch as option.ini does.
    FieldLayout m_fileLayout;
    int m_filePricePitch = 0;
    // Cells an import has read and checked, for the load that follows.
    std::optional<FieldLayout> m_imported;
    int m_pricePitch = 0;
    int m_sortChoice = 0;
    QString m_sortName;
    // The file dialogs' object, made on first use; it keeps the last name chosen.
    std::unique_ptr<CdlgEx> m_dialog;
};
