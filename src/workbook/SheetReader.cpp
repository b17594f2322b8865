/*
 * Opens a workbook file, tells .xlsx from .xls by its first bytes, and has the matching reader
 * fill a SheetGrid, turning a thrown SheetLimit or allocation failure into a result and a message
 * for the user. SheetGrid keeps each row's cells as a run of one shared deque, in the order they
 * arrive, and moves a row to a vector of its own only when the row is set again after a later row
 * began. Texts live in a TextPool of large blocks, and every growth is charged against Budget.
 * rowsBefore, which a reader calls as rows complete, and finish look for the first row that is
 * blank in its stop columns and cut the grid there. readWhole drops the cells back to the mark
 * that beginCells took, for a second read.
 */
#include "SheetReader.h"

#include "XlsSheetReader.h"
#include "WorkbookWriter.h"
#include "XlsxSheetReader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

std::unique_ptr<SheetReader> SheetReader::open(const QString& path, const SheetRequest& request, QString* error,
                                               SheetOpen* result)
{
    // By its file name: a long folder would break the message inside it.
    const QString shown = QFileInfo(path).fileName();
    // Sets *result and *error only when they are given, and returns nullptr, which becomes an
    // empty unique_ptr.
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
    // A zip header marks an .xlsx file and the compound-file signature marks an .xls file; a file
    // that starts with neither is refused before any reader runs.
    const bool xlsx = head.startsWith("PK\x03\x04");
    if (!xlsx && head != QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return fail(SheetOpen::NotWorkbook, QStringLiteral("文件“%1”不是Excel工作簿(.xlsx或.xls)。"));
    // Limits and out-of-memory thrown anywhere inside a reader become a result here, and the
    // partly filled grid is dropped with them.
    try {
        read = xlsx ? XlsxSheetReader::read(path, request, *grid, &why)
                    : XlsSheetReader::read(path, request, *grid, &why);
    } catch (const SheetLimit& limit) {
        read = limit.result;
        why = QString::fromLatin1(limit.why);
    } catch (const std::bad_alloc&) {
        read = SheetOpen::TooLarge;
        why = QStringLiteral("out of memory");
    }
    // why may be set even when the sheet was read; the full path goes only to the log.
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
    case SheetOpen::TooLarge:
        return fail(read, QStringLiteral("内存不足，工作簿“%1”太大。"));
    // Every other result, including NoFile or NotWorkbook coming from inside a reader, is shown as
    // a damaged workbook.
    default:
        return fail(SheetOpen::Damaged, QStringLiteral("无法读取Excel工作簿“%1”，文件可能已损坏。"));
    }
}

QString SheetReader::numberText(double value)
{
    // Whole numbers below 1e15 in magnitude print without an exponent, so 3e10 gives
    // "30000000000". A number such as 0.5 or 1e16 takes the 'g' form, and 1e16 gives "1e+16".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Fifteen significant digits, as many as a cell shows of a number.
    return QString::number(value, 'g', 15);
}

// The first row and column are at least 1, the columns are clamped to 0..16384, and a negative
// stopColumns becomes 0, which reads to the end.
SheetGrid::SheetGrid(const SheetRequest& request)
    : m_firstRow(std::max(1, request.firstRow)),
      m_firstColumn(std::max(1, request.firstColumn)),
      m_columnCount(std::clamp(request.columnCount, 0, 16384)),
      m_stopColumns(std::max(0, request.stopColumns))
{
}

void SheetGrid::charge(qint64 bytes)
{
    // m_used grows before the check, so the charge that crosses the budget is counted too.
    m_used += bytes;
    if (m_used > Budget)
        throw SheetLimit(SheetOpen::TooLarge, "texts, cells and number formats over the memory budget");
}

TextPool::Ref SheetGrid::keep(QStringView text)
{
    if (text.size() > WorkbookWriter::MaxText)
        throw SheetLimit(SheetOpen::Damaged, "a text longer than a cell holds");
    // bytes() counts whole blocks, so most texts charge 0, and the one that opens a new block
    // charges 2 MiB (1<<20 chars of 2 bytes).
    const qint64 before = m_texts.bytes();
    const TextPool::Ref ref = m_texts.add(text);
    charge(m_texts.bytes() - before);
    return ref;
}

TextPool::Ref SheetGrid::addShared(QStringView text)
{
    // Charged even for an empty text, for which add allocates nothing.
    charge(sizeof(TextPool::Ref)); // the reader's list of them
    return keep(text);
}

const SheetGrid::Cell* SheetGrid::find(int row, int column) const
{
    // Made relative in 64 bits so that subtracting ints cannot overflow.
    const qint64 r = qint64(row) - m_firstRow;
    const qint64 c = qint64(column) - m_firstColumn;
    if (r < 0 || c < 0 || r >= static_cast<qint64>(m_rows.size()) || c >= m_columnCount)
        return nullptr;
    const auto before = [](const Cell& x, qint64 column) { return x.column < column; };
    const Row& span = m_rows[static_cast<size_t>(r)];
    if (span.apart) {
        const std::vector<Cell>& cells = m_apart.at(static_cast<size_t>(r));
        const auto it = std::lower_bound(cells.begin(), cells.end(), c, before);
        return it != cells.end() && it->column == c ? &*it : nullptr;
    }
    const auto begin = m_cells.begin() + span.first;
    const auto it = std::lower_bound(begin, begin + span.count, c, before);
    return it != begin + span.count && it->column == c ? &*it : nullptr;
}

QString SheetGrid::cellText(int row, int column) const
{
    const Cell* cell = find(row, column);
    return cell ? m_texts.view(TextPool::Ref{cell->at, cell->length}).toString() : QString();
}

int SheetGrid::rowCount() const
{
    // E.g. firstRow 3 with 5 rows kept gives 7.
    return m_rows.empty() ? 0 : m_firstRow + static_cast<int>(m_rows.size()) - 1;
}

void SheetGrid::beginCells()
{
    if (m_cellsBegun)
        return;
    // Taken once, before the first cell text, so that readWhole keeps the texts added before it,
    // such as shared strings.
    m_cellsBegun = true;
    m_beforeCells = m_texts.mark();
    m_usedBeforeCells = m_used;
}

void SheetGrid::readWhole(int below)
{
    // E.g. below 10 with firstRow 3 keeps r 0..6, which is sheet rows 3..9.
    m_below = std::max<qint64>(0, qint64(below) - m_firstRow);
    // Assigning {} releases the memory, where clear() would keep the capacity.
    m_rows = {};
    m_cells = {};
    m_apart = {};
    if (m_cellsBegun) {
        m_texts.dropBack(m_beforeCells);
        m_used = m_usedBeforeCells;
        m_cellsBegun = false;
    }
    m_checked = 0;
    m_stopped = false;
    // While m_whole is set, rowsBefore never stops; finish clears it and then looks for the stop
    // row.
    m_whole = true;
}

bool SheetGrid::takes(qint64 r, qint64 c) const
{
    // Once stopped, only rows before the stop row (m_rows was cut there) are still taken.
    return r >= 0 && c >= 0 && c < m_columnCount && r < m_below
           && (!m_stopped || r < static_cast<qint64>(m_rows.size()));
}

void SheetGrid::setText(int row, int column, QStringView text)
{
    const qint64 r = qint64(row) - m_firstRow;
    const qint64 c = qint64(column) - m_firstColumn;
    if (!takes(r, c))
        return;
    beginCells();
    setShared(row, column, text.isEmpty() ? TextPool::Ref() : keep(text));
}

std::vector<SheetGrid::Cell>& SheetGrid::setApart(size_t row)
{
    Row& span = m_rows[row];
    std::vector<Cell>& cells = m_apart[row];
    // The first time only, the run is copied out and a flat 64 is charged; the old run stays in
    // m_cells unused.
    if (!span.apart) {
        cells.assign(m_cells.begin() + span.first, m_cells.begin() + span.first + span.count);
        span.apart = true;
        charge(64);
    }
    return cells;
}

void SheetGrid::setShared(int row, int column, TextPool::Ref text)
{
    const qint64 r = qint64(row) - m_firstRow;
    const qint64 c = qint64(column) - m_firstColumn;
    if (!takes(r, c))
        return;
    beginCells();
    const auto at = static_cast<size_t>(r);
    // A row past the end is added only for a non-empty text, along with the empty rows before it,
    // each charged: at 9 with 5 rows known charges 5 Rows.
    if (at >= m_rows.size()) {
        if (text.length == 0)
            return;
        charge(static_cast<qint64>((at + 1 - m_rows.size()) * sizeof(Row)));
        m_rows.resize(at + 1);
    }
    const Cell cell{text.at, static_cast<quint16>(text.length), static_cast<quint16>(c)};
    const auto before = [](const Cell& x, qint64 column) { return x.column < column; };
    Row& span = m_rows[at];
    if (!span.apart) {
        // Cells come row by row, each row by column: the row being filled is the last run.
        const bool last = span.count == 0 || span.first + span.count == m_cells.size();
        if (span.count == 0)
            span.first = static_cast<quint32>(m_cells.size());
        const auto begin = m_cells.begin() + span.first;
        const auto it = std::lower_bound(begin, begin + span.count, c, before);
        const bool found = it != begin + span.count && it->column == c;
        // Replacing a cell keeps the size, so it works in any run.
        if (found && text.length > 0) {
            *it = cell;
            return;
        }
        if (last) {
            if (found) {
                m_cells.erase(it);
                --span.count;
            } else if (text.length > 0) {
                charge(sizeof(Cell));
                m_cells.insert(it, cell);
                ++span.count;
            }
            return;
        }
        // Emptying a cell that is absent changes nothing, so the row need not move apart.
        if (!found && text.length == 0)
            return;
    }
    std::vector<Cell>& cells = setApart(at);
    const auto it = std::lower_bound(cells.begin(), cells.end(), c, before);
    const bool found = it != cells.end() && it->column == c;
    if (found && text.length > 0) {
        *it = cell;
    } else if (found) {
        cells.erase(it);
    } else if (text.length > 0) {
        charge(sizeof(Cell));
        cells.insert(it, cell);
    }
}

TextPool::Ref TextPool::add(QStringView text)
{
    if (text.isEmpty())
        return Ref();
    if (text.size() > Block)
        throw SheetLimit(SheetOpen::Damaged, "a text longer than a block");
    // A text that does not fit in the rest of the last block starts a new block, and that tail is
    // left unused; the initial m_used of Block forces the first block. The 4096-block cap keeps at
    // within quint32.
    if (m_used + text.size() > Block) {
        if (m_blocks.size() >= (qint64(1) << 32) / Block)
            throw SheetLimit(SheetOpen::TooLarge, "text pool full");
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(static_cast<size_t>(Block)));
        m_used = 0;
    }
    // E.g. offset 10 in the second block gives 1048586.
    const Ref ref{static_cast<quint32>((m_blocks.size() - 1) * Block + m_used), static_cast<quint32>(text.size())};
    std::copy(text.utf16(), text.utf16() + text.size(), m_blocks.back().get() + m_used);
    m_used += text.size();
    return ref;
}

bool SheetGrid::blank(qint64 row) const
{
    const int r = static_cast<int>(m_firstRow + row);
    // Only the first stopColumns kept columns count; a missing cell or one of spaces is blank.
    for (int c = 0; c < m_stopColumns; ++c) {
        const Cell* cell = find(r, m_firstColumn + c);
        if (cell && !m_texts.view(TextPool::Ref{cell->at, cell->length}).trimmed().isEmpty())
            return false;
    }
    return true;
}

bool SheetGrid::rowsBefore(int row)
{
    if (m_stopped)
        return false;
    // With no stop columns, or during a whole read, reading never stops.
    if (m_stopColumns == 0 || m_whole)
        return true;
    // E.g. firstRow 2 and row 7 check rows r 0..4.
    const qint64 done = qint64(row) - m_firstRow; // rows from firstRow known complete
    for (; m_checked < done; ++m_checked) {
        if (blank(m_checked)) {
            // m_rows may already be shorter than the stop row; m_checked stays on the stop row,
            // which stopRow reports.
            m_rows.resize(std::min(m_rows.size(), static_cast<size_t>(m_checked)));
            m_stopped = true;
            return false;
        }
    }
    return true;
}

int SheetGrid::stopRow() const
{
    return m_stopped ? m_firstRow + m_checked : 0;
}

bool SheetGrid::finish(const std::function<bool()>& progress)
{
    m_whole = false;
    if (m_stopColumns == 0 || m_stopped)
        return true;
    const auto rows = static_cast<qint64>(m_rows.size());
    while (m_checked < rows) {
        if (progress && !progress())
            return false;
        // Rows are checked 65536 at a time, with progress called before each step.
        const qint64 next = std::min<qint64>(rows, m_checked + 65536);
        if (!rowsBefore(static_cast<int>(m_firstRow + next)))
            return true;
    }
    // The row after the last is blank.
    rowsBefore(static_cast<int>(m_firstRow + rows + 1));
    return true;
}
