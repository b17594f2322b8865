#include "SheetReader.h"

#include "XlsSheetReader.h"
#include "XlsxSheetReader.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

std::unique_ptr<SheetReader> SheetReader::open(const QString& path, const SheetRequest& request, QString* error,
                                               SheetOpen* result)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto fail = [&](SheetOpen why, const QString& message) {
        if (result)
            *result = why;
        if (error)
            *error = message.arg(shown);
        return nullptr;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(SheetOpen::NoFile, QStringLiteral("无法打开文件“%1”。"));
    const QByteArray head = f.read(8);
    f.close();
    auto grid = std::make_unique<SheetGrid>(request);
    QString why;
    SheetOpen read;
    if (head.startsWith("PK\x03\x04"))
        read = XlsxSheetReader::read(path, request, *grid, &why);
    else if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        read = XlsSheetReader::read(path, request, *grid, &why);
    else
        return fail(SheetOpen::NotWorkbook, QStringLiteral("文件“%1”不是Excel工作簿(.xlsx或.xls)。"));
    if (!why.isEmpty())
        qWarning("workbook %s: %s", qPrintable(path), qPrintable(why));
    switch (read) {
    case SheetOpen::Read:
        if (result)
            *result = SheetOpen::Read;
        return grid;
    case SheetOpen::Password:
        return fail(read, QStringLiteral("工作簿有密码保护，不能读取“%1”。请在电子表格程序中取消密码后再导入。"));
    case SheetOpen::Cancelled:
        return fail(read, QStringLiteral("已取消读取工作簿“%1”。"));
    default:
        return fail(SheetOpen::Damaged, QStringLiteral("无法读取Excel工作簿“%1”,文件可能已损坏。"));
    }
}

QString SheetReader::numberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Fifteen significant digits, as many as a cell shows of a number.
    return QString::number(value, 'g', 15);
}

SheetGrid::SheetGrid(const SheetRequest& request)
    : m_firstRow(std::max(1, request.firstRow)), m_firstColumn(std::max(1, request.firstColumn)),
      m_columnCount(std::max(0, request.columnCount)), m_stopColumns(std::max(0, request.stopColumns))
{
}

const SheetGrid::Cell* SheetGrid::find(int row, int column) const
{
    const qint64 r = qint64(row) - m_firstRow;
    const qint64 c = qint64(column) - m_firstColumn;
    if (r < 0 || c < 0 || r >= static_cast<qint64>(m_rows.size()) || c >= m_columnCount)
        return nullptr;
    for (const Cell& cell : m_rows[static_cast<size_t>(r)])
        if (cell.column == c)
            return &cell;
    return nullptr;
}

QString SheetGrid::cellText(int row, int column) const
{
    const Cell* cell = find(row, column);
    return cell ? m_texts.view(cell->text).toString() : QString();
}

int SheetGrid::rowCount() const
{
    return m_rows.empty() ? 0 : m_firstRow + static_cast<int>(m_rows.size()) - 1;
}

void SheetGrid::setText(int row, int column, QStringView text)
{
    const qint64 r = qint64(row) - m_firstRow;
    const qint64 c = qint64(column) - m_firstColumn;
    if (m_stopped || r < 0 || c < 0 || c >= m_columnCount)
        return;
    setShared(row, column, text.isEmpty() ? TextPool::Ref() : m_texts.add(text));
}

void SheetGrid::setShared(int row, int column, TextPool::Ref text)
{
    const qint64 r = qint64(row) - m_firstRow;
    const qint64 c = qint64(column) - m_firstColumn;
    if (m_stopped || r < 0 || c < 0 || c >= m_columnCount)
        return;
    if (r >= static_cast<qint64>(m_rows.size())) {
        if (text.length == 0)
            return;
        m_rows.resize(static_cast<size_t>(r) + 1);
    }
    auto& cells = m_rows[static_cast<size_t>(r)];
    auto it = std::find_if(cells.begin(), cells.end(), [c](const Cell& cell) { return cell.column == c; });
    if (text.length == 0) {
        if (it != cells.end())
            cells.erase(it);
        return;
    }
    if (it != cells.end())
        it->text = text;
    else
        cells.push_back(Cell{static_cast<int>(c), text});
}

TextPool::Ref TextPool::add(QStringView text)
{
    // Blocks of a million characters; a longer text gets a block of its own.
    constexpr qsizetype Block = 1 << 20;
    if (text.isEmpty())
        return Ref();
    if (m_blocks.empty() || m_blocks.back().size() + text.size() > m_blocks.back().capacity()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(Block, text.size()));
    }
    QString& block = m_blocks.back();
    const Ref ref{static_cast<quint32>(m_blocks.size() - 1), static_cast<quint32>(block.size()),
                  static_cast<quint32>(text.size())};
    block.append(text);
    return ref;
}

bool SheetGrid::rowsBefore(int row)
{
    if (m_stopped)
        return false;
    if (m_stopColumns == 0)
        return true;
    const qint64 done = qint64(row) - m_firstRow; // rows from firstRow known complete
    for (; m_checked < done; ++m_checked) {
        bool blank = true;
        const int r = static_cast<int>(m_firstRow + m_checked);
        for (int c = 0; c < m_stopColumns && blank; ++c)
            blank = cellText(r, m_firstColumn + c).trimmed().isEmpty();
        if (blank) {
            m_rows.resize(std::min(m_rows.size(), static_cast<size_t>(m_checked)));
            m_stopped = true;
            return false;
        }
    }
    return true;
}

void SheetGrid::finish()
{
    if (m_stopColumns > 0 && !m_stopped)
        rowsBefore(m_firstRow + static_cast<int>(m_rows.size()) + 1);
}
