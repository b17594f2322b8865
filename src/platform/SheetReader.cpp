/*
 * Picks a workbook reader from the first eight bytes of the file and turns each failure into a
 * message for the user. It also formats numbers as cell text and implements SheetGrid, the
 * in-memory sheet the readers fill. SheetGrid keeps rows as vectors of strings that grow only as
 * far as a non-empty cell needs.
 */
#include "SheetReader.h"

#include "XlsSheetReader.h"
#include "XlsxSheetReader.h"

#include <QDir>
#include <QFile>

#include <cmath>

std::unique_ptr<SheetReader> SheetReader::open(const QString& path, QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile f(path);
    // A file that cannot be opened gets its own message, and no reader is tried.
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开文件“%1”。").arg(shown);
        return nullptr;
    }
    // A file shorter than eight bytes matches neither test and gets the not-a-workbook message.
    const QByteArray head = f.read(8);
    f.close();
    std::unique_ptr<SheetReader> sheet;
    QString why;
    if (head.startsWith("PK\x03\x04"))
        sheet = XlsxSheetReader::read(path, &why);
    else if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        sheet = XlsSheetReader::read(path, &why);
    else {
        if (error)
            *error = QStringLiteral("文件“%1”不是Excel工作簿(.xlsx或.xls)。").arg(shown);
        return nullptr;
    }
    // The reader's own reason follows on a new line; with a null error the caller still gets
    // nullptr, just without a message.
    if (!sheet && error) {
        *error = QStringLiteral("无法读取Excel工作簿“%1”,文件可能已损坏。").arg(shown);
        if (!why.isEmpty())
            *error += QStringLiteral("\n(%1)").arg(why);
    }
    return sheet;
}

QString SheetReader::numberText(double value)
{
    // The 1e15 bound keeps the cast to qint64 in range: 42.0 gives "42" and -3.0 gives "-3", while
    // 0.5, 1e15, NaN and infinity go through 'g', e.g. 1e15 gives "1e+15".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Fifteen significant digits, as many as a cell shows of a number.
    return QString::number(value, 'g', 15);
}

QString SheetGrid::cellText(int row, int column) const
{
    // A column past the end of a stored row also gives "".
    if (row < 1 || column < 1 || row > static_cast<int>(m_rows.size()))
        return QString();
    const auto& cells = m_rows[static_cast<size_t>(row - 1)];
    return column <= static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column - 1)] : QString();
}

void SheetGrid::setText(int row, int column, const QString& text)
{
    // Clearing a cell outside the stored rows or columns does nothing, so setText(5, 3, "") on a
    // two-row grid adds no rows.
    if (row < 1 || column < 1 || (text.isEmpty() && row > static_cast<int>(m_rows.size())))
        return;
    // Setting a cell in row 5 of a two-row grid leaves rows 3 and 4 as empty vectors, and rowCount
    // becomes 5.
    if (row > static_cast<int>(m_rows.size()))
        m_rows.resize(static_cast<size_t>(row));
    auto& cells = m_rows[static_cast<size_t>(row - 1)];
    if (column > static_cast<int>(cells.size())) {
        if (text.isEmpty())
            return;
        cells.resize(static_cast<size_t>(column));
    }
    cells[static_cast<size_t>(column - 1)] = text;
}
