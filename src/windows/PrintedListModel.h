#pragma once
#include "shell/PrintedHistory.h"

#include <QAbstractTableModel>
#include <QList>

// The history window's list: "序号" (1..n of the rows in view), "日期" as yyyy-MM-dd (a date
// that does not read as one as stored), then the address columns and the envelope name.
class PrintedListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number = 0, Date, Unit, Name, Headship, Tel, Code, Addr, Type, ColumnCount };

    explicit PrintedListModel(QObject* parent = nullptr);

    void setRows(QList<HistoryRow> rows);
    const QList<HistoryRow>& rows() const { return m_rows; }
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<HistoryRow> m_rows;
};
