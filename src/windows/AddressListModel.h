#pragma once
#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QVariantList>

class AddressRecordset;

// The items of the main address list: one row per address of the recordset, in its order.
// Column 0 is the running number, 1..7 the address columns (the company trimmed), 8 the id.
// The rows are a snapshot taken by refill(); the view shows them without per-item widgets.
class AddressListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number = 0, Unit, Name, Headship, Tel, Code, Addr, City, Id, ColumnCount };

    explicit AddressListModel(QObject* parent = nullptr);

    // Replaces every item with the rows in view of rs.
    void refill(const AddressRecordset& rs);
    void clear();

    // The header texts and the relative widths of the columns.
    static QString headerText(int column);
    static int relativeWidth(int column);

    // Sub-items 1..8 of an item, as the list shows them.
    QStringList itemTexts(int row) const;
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QVariantList> m_rows;
    QIcon m_itemIcon;
};
