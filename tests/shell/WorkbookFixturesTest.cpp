#include <gtest/gtest.h>

#include "shell/AddressExchange.h"
#include "shell/clsINI.h"

#include "workbook/SheetReader.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
const QString Dir = QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/workbooks/");

// The rows of a CSV file as the spreadsheet programs write it (quoted fields, "" for a quote).
QList<QStringList> readCsv(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    if (!row.isEmpty() || !field.isEmpty())
        rows << (row << field);
    return rows;
}

// Each workbook written by Gnumeric or LibreOffice Calc (tests/data/workbooks/make.sh) imports
// as the program that wrote it shows its active sheet (<file>.csv): the addresses from the
// start cell down to the first row whose first six cells are empty, trimmed, short postal
// codes padded.
TEST(WorkbookFixturesTest, EveryCellArrivesAsTheProgramShowsIt)
{
    const struct {
        const char* file;
        int row, column; // ExcelRow, ExcelCol
    } cases[] = {
        {"gnumeric-book.xls", 2, 1},
        {"gnumeric-book.xlsx", 2, 1},
        {"gnumeric-book-norefs.xlsx", 2, 1},
        {"gnumeric-formulas.xls", 3, 2},
        {"gnumeric-formulas.xlsx", 3, 2},
        {"gnumeric-latin-biff7.xls", 2, 1},
        {"gnumeric-formats.xls", 2, 1},
        {"gnumeric-formats.xlsx", 2, 1},
        {"libreoffice-book.xls", 2, 1},
        {"libreoffice-book.xlsx", 2, 1},
        {"libreoffice-formulas.xls", 3, 2},
        {"libreoffice-formulas.xlsx", 3, 2},
        {"libreoffice-formulas-norefs.xlsx", 3, 2},
        {"libreoffice-formats.xls", 2, 1},
        {"libreoffice-formats.xlsx", 2, 1},
    };
    // Calc shows the boolean formula results of its own .xls as 0 and 1 (their format is lost on
    // the way); the records hold booleans, which Gnumeric shows, as the import does, as FALSE and TRUE.
    const struct {
        const char* file;
        int address, field; // from 1
        const char* text;
    } shownOtherwise[] = {
        {"libreoffice-formulas.xls", 3, 2, "FALSE"},
        {"libreoffice-formulas.xls", 3, 3, "TRUE"},
    };
    // The formats fixtures show a telephone number and a postal code in a grouping and in a
    // currency format ("13,800,138,000", "¥30,001.00"); such a format given by a slip keeps the
    // digits.
    const struct {
        int address, field;
        const char* text;
    } digitsKept[] = {
        {5, 4, "13800138000"},
        {5, 5, "100871"},
        {6, 4, "13800138000"},
        {6, 5, "030001"},
    };
    QTemporaryDir dir;
    const QString iniFile = dir.filePath(QStringLiteral("option.ini"));
    const clsINI ini;
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.file);
        const QString path = Dir + QString::fromLatin1(c.file);
        ASSERT_TRUE(ini.WriteIni(QStringLiteral("Envelope"), QStringLiteral("ExcelRow"), QString::number(c.row), iniFile));
        ASSERT_TRUE(ini.WriteIni(QStringLiteral("Envelope"), QStringLiteral("ExcelCol"), QString::number(c.column), iniFile));
        const AddressExchange::StartCell start = AddressExchange::startCell(ini, iniFile);

        const QList<QStringList> shown = readCsv(path + QStringLiteral(".csv"));
        QList<QStringList> expected;
        for (int r = start.row - 1; r < shown.size(); ++r) {
            QStringList fields;
            for (int k = 0; k < AddressExchange::ColumnCount; ++k)
                fields << shown[r].value(start.column - 1 + k).trimmed();
            if (fields.mid(0, 6).join(QString()).isEmpty())
                break;
            fields[4] = AddressExchange::paddedCode(fields[4]);
            expected << fields;
        }
        for (const auto& o : shownOtherwise)
            if (qstrcmp(o.file, c.file) == 0)
                expected[o.address - 1][o.field - 1] = QString::fromUtf8(o.text);
        if (QString::fromLatin1(c.file).contains(QLatin1StringView("-formats.")))
            for (const auto& d : digitsKept)
                expected[d.address - 1][d.field - 1] = QString::fromUtf8(d.text);
        ASSERT_GE(expected.size(), 2) << "the expected file names too few addresses";

        SheetRequest request;
        request.firstRow = start.row;
        request.firstColumn = start.column;
        request.columnCount = AddressExchange::ColumnCount;
        request.stopColumns = 6;
        QString error;
        const auto sheet = SheetReader::open(path, request, &error);
        ASSERT_TRUE(sheet) << error.toStdString();
        const QList<AddressFields> rows = AddressExchange::readAddresses(*sheet, start);
        EXPECT_EQ(rows.size(), expected.size());
        for (int i = 0; i < std::min(rows.size(), expected.size()); ++i) {
            const AddressFields& f = rows[i];
            const QStringList got = {f.unit, f.name, f.headship, f.tel, f.code, f.addr, f.city};
            for (int k = 0; k < AddressExchange::ColumnCount; ++k)
                EXPECT_EQ(got[k].toStdString(), expected[i][k].toStdString())
                    << "address " << i + 1 << ", field " << k + 1;
        }
    }();
}
} // namespace
