/*
 * A read-only table model over HistoryRow values for the history window. setRows replaces the
 * whole list inside a model reset, so attached views drop and reread everything. text() is the
 * single source of cell strings. The number column counts from 1 by position, the date goes
 * through PrintedHistory::shownDate, and the other columns copy fields. data() serves text() for
 * both display and tooltips, and any row or column out of range gives an empty string.
 */
#include "PrintedListModel.h"

PrintedListModel::PrintedListModel(QObject* parent) : QAbstractTableModel(parent) {}

void PrintedListModel::setRows(QList<HistoryRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString PrintedListModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const HistoryRow& r = m_rows.at(row);
    switch (column) {
    // The number follows the row's position in view, so row 0 shows "1" and numbers shift when the
    // rows change.
    case Number: return QString::number(row + 1);
    case Date: return PrintedHistory::shownDate(r.date);
    case Unit: return r.unit;
    case Name: return r.name;
    case Headship: return r.headship;
    case Tel: return r.tel;
    case Code: return r.code;
    case Addr: return r.addr;
    case Type: return r.type;
    default: return {};
    }
}

int PrintedListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent index has no child rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PrintedListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PrintedListModel::data(const QModelIndex& index, int role) const
{
    // Only display and tooltip roles return text, so a tooltip repeats the cell's text.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return text(index.row(), index.column());
}

QVariant PrintedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions follow the Column enum's order, and the array is sized by ColumnCount.
    static const char* const captions[ColumnCount] = {"序号", "日期", "单位", "姓名", "职务",
                                                      "电话", "邮政编码", "地址", "类型"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section]) : QString();
}
