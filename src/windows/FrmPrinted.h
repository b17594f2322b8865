#pragma once
#include "shell/PrintedHistory.h"

#include <QDate>
#include <QDialog>

#include <optional>

class Calendar;
class FlatButton;
class PrintedListModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;

// "已打印信封数:n": the printed-envelope history, filtered by envelope name and print dates,
// printed as a table, cleared, and exported to a workbook.
class FrmPrinted : public QDialog {
    Q_OBJECT
public:
    explicit FrmPrinted(QWidget* parent = nullptr);

    // "查询": the filter of the check boxes. False (list unchanged) when a date box holds no date.
    bool Search();
    // "刷新": the whole table again; the check boxes, dates and kind keep their state.
    void Reset();
    // "打印": the list as a table titled "已打印记录", landscape.
    bool PrintList();
    // "清空": asks, then deletes the whole history. True when it was deleted.
    bool Clear();
    // "输出到EXCEL": the rows of the filter in force, all columns, into a workbook.
    bool Export();

    // The filter in force (set by a search, dropped by reset and clear).
    const HistoryFilter& filter() const { return m_filter; }
    PrintedListModel* model() const { return m_model; }

    QTableView* ListView1 = nullptr;
    QCheckBox* ChkDate = nullptr;
    Calendar* Calendar1 = nullptr;
    Calendar* Calendar2 = nullptr;
    QLabel* LabelTo = nullptr;
    QCheckBox* ChkType = nullptr;
    QComboBox* ComboEnvelope = nullptr;
    FlatButton* ctBtnSearch = nullptr;
    FlatButton* ctBtnReset = nullptr;
    FlatButton* FlatBtnPrint = nullptr;
    FlatButton* FlatBtnClear = nullptr;
    FlatButton* FbtnOutput = nullptr;
    FlatButton* FlatBtnCancel = nullptr;
    QLabel* Label2 = nullptr;

private:
    // Reads the rows of the filter in force, then caption and list.
    bool refill();

    PrintedListModel* m_model = nullptr;
    HistoryFilter m_filter;
};
