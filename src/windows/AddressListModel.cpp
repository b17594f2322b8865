/*
 * Presents the rows of an AddressRecordset as a flat table: the first column is a running number
 * computed from the row, and the others read the row's values through kPostPosition. refill and
 * clear swap the whole row list inside a model reset and pass the old list to
 * AddressRecordset::releaseInBackground once views have let go of it. The static header texts and
 * relative widths serve views setting up their columns.
 */
#include "AddressListModel.h"

#include "Artwork.h"
#include "shell/AddressRecordset.h"

#include <utility>

namespace {
// Position in table post of each list column 1..8.
constexpr int kPostPosition[] = {-1, PostColumn::Unit, PostColumn::Name, PostColumn::Headship, PostColumn::Tel,
                                 PostColumn::Code, PostColumn::Addr, PostColumn::City, PostColumn::Id};
}

AddressListModel::AddressListModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Loaded once and returned for the number cell of every row.
    m_itemIcon = QIcon(Artwork::picture(QStringLiteral("appicon"), QSize(16, 16)));
}

void AddressListModel::refill(const AddressRecordset& rs)
{
    beginResetModel();
    QList<QVariantList> old = std::exchange(m_rows, rs.rows());
    endResetModel();
    // Released after endResetModel, when no view still asks for the old rows.
    AddressRecordset::releaseInBackground(std::move(old));
}

void AddressListModel::clear()
{
    beginResetModel();
    QList<QVariantList> old = std::exchange(m_rows, {});
    endResetModel();
    AddressRecordset::releaseInBackground(std::move(old));
}

QString AddressListModel::headerText(int column)
{
    static const char* texts[] = {"序号", "单位", "姓名", "职务", "电话", "邮政编码", "地址", "城市", "ID"};
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(texts[column]) : QString();
}

int AddressListModel::relativeWidth(int column)
{
    static const int widths[] = {882, 4410, 1058, 1411, 2540, 1235, 5292, 2540, 0};
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

QString AddressListModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return QString();
    if (column == Number)
        return QString::number(row + 1);
    const QVariantList& r = m_rows[row];
    const int pos = kPostPosition[column];
    // A row shorter than the mapped position gives an empty cell instead of reading past its end.
    if (pos >= r.size())
        return QString();
    const QVariant& v = r[pos];
    QString s = v.isValid() && !v.isNull() ? v.toString() : QString();
    // Only the unit text is trimmed; the others are shown as stored.
    return column == Unit ? s.trimmed() : s;
}

QStringList AddressListModel::itemTexts(int row) const
{
    QStringList out;
    // Number is left out, so the list holds the texts of the columns from Unit through Id.
    for (int c = Unit; c <= Id; ++c)
        out << text(row, c);
    return out;
}

int AddressListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int AddressListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AddressListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Tooltips repeat the cell text, so cut-off values can still be read.
        return text(index.row(), index.column());
    case Qt::DecorationRole:
        return index.column() == Number ? QVariant(m_itemIcon) : QVariant();
    case Qt::TextAlignmentRole: {
        const int c = index.column();
        const bool centred = c == Name || c == Headship || c == Code;
        return QVariant::fromValue(Qt::Alignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
        return QVariant();
    }
}

QVariant AddressListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return headerText(section);
    if (role == Qt::TextAlignmentRole) {
        const bool centred = section == Name || section == Headship || section == Code;
        // Same centring rule as the cells, so each header lines up with its column.
        return QVariant::fromValue(Qt::Alignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return QVariant();
}
