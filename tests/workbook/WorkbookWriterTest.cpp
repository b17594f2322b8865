/*
 * Checks WorkbookWriter from the outside. Sheets of string cells and column widths must read back
 * through XlsxReader and SheetReader. The first failure must be kept, after which every call is
 * refused. A failed close must leave an existing target file untouched and leave no other file in
 * the folder. The readers count sheets, rows and columns from 1, while the writer counts from 0.
 */
#include <gtest/gtest.h>

#include "FullDisk.h"
#include "XlsxReader.h"
#include "workbook/SheetReader.h"
#include "workbook/WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns "<missing>" when the file cannot be opened, so a comparison with the expected content
// fails instead of passing quietly.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden files are listed too, so a leftover dot-file beside the workbook would show up.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

TEST(WorkbookWriter, WritesSheetsOfStringCellsAndColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    WorkbookWriter book(path);
    // Sheet indices count from 0 in the order the sheets are added, and an unnamed sheet reads
    // back as Sheet1.
    const int first = book.addSheet();
    const int second = book.addSheet(QStringLiteral("地址"));
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    // Only column 1 is set here, and only the cell in that column reads back with the number
    // format "@".
    EXPECT_TRUE(book.setColumns(first, 1, 1, 20.5, true));
    EXPECT_TRUE(book.writeString(first, 0, 0, QStringLiteral("姓名")));
    EXPECT_TRUE(book.writeString(first, 0, 1, QStringLiteral("010000")));
    EXPECT_TRUE(book.writeString(first, 2, 0, QStringLiteral("12.50")));
    EXPECT_TRUE(book.writeString(first, 2, 1, QString()));
    EXPECT_TRUE(book.writeString(second, 0, 3, QStringLiteral("x")));
    ASSERT_TRUE(book.close()) << book.errorText().toStdString();

    const XlsxReader r(path);
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(r.sheetNames(), QStringList({QStringLiteral("Sheet1"), QStringLiteral("地址")}));
    // cells(1) is the first sheet. Rows come back from row 0, so row 1, which was never written,
    // sits between rows 0 and 2 as an empty list.
    const auto cells = r.cells(1);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0][0].text, QStringLiteral("姓名"));
    // Every value a string; what looks like a number keeps its form.
    EXPECT_EQ(cells[0][1].text, QStringLiteral("010000"));
    EXPECT_EQ(cells[0][1].type, QStringLiteral("s"));
    EXPECT_EQ(cells[0][1].numberFormat, QStringLiteral("@"));
    EXPECT_EQ(cells[0][0].numberFormat, QString());
    EXPECT_TRUE(cells[1].isEmpty());
    EXPECT_EQ(cells[2][0].text, QStringLiteral("12.50"));
    EXPECT_EQ(cells[2][0].type, QStringLiteral("s"));
    EXPECT_EQ(cells[2].size(), 1); // the empty string left the cell empty
    // The file stores the width with the cell padding added.
    EXPECT_GT(r.columnWidths(1).value(1), 20.5);
    EXPECT_LT(r.columnWidths(1).value(1), 21.5);
    // On the second sheet the single cell at column 3 comes back padded with three empty texts
    // before "x".
    EXPECT_EQ(r.texts(2), QList<QStringList>({{QString(), QString(), QString(), QStringLiteral("x")}}));
    // Closing leaves only the workbook in the folder, so any scratch file used while writing is
    // gone.
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

TEST(WorkbookWriter, TheFirstFailureIsKeptAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    struct Case {
        const char* what;
        std::function<void(WorkbookWriter&)> write;
    };
    // Each case fails the writer on its own: a colon in a name, a repeated name, text over the
    // 32767-character cell limit, and row 2097152, beyond the 1048576 rows a sheet holds.
    const QList<Case> cases = {
        {"a sheet name with a colon", [](WorkbookWriter& b) { b.addSheet(QStringLiteral("a:b")); }},
        {"a sheet name used twice",
         [](WorkbookWriter& b) { b.addSheet(QStringLiteral("x")); b.addSheet(QStringLiteral("x")); }},
        {"a cell text over 32767 characters",
         [](WorkbookWriter& b) { b.writeString(b.addSheet(), 0, 0, QString(40000, QLatin1Char('a'))); }},
        {"a row past the last", [](WorkbookWriter& b) { b.writeString(b.addSheet(), 1 << 21, 0, QStringLiteral("a")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new writer is made for each case on the same path, whose file already holds "old".
        WorkbookWriter book(path);
        c.write(book);
        EXPECT_TRUE(book.failed());
        const QString why = book.errorText();
        EXPECT_FALSE(why.isEmpty());
        // Later calls do nothing; close reports the first failure.
        EXPECT_EQ(book.addSheet(), -1);
        EXPECT_FALSE(book.close());
        EXPECT_EQ(book.errorText(), why);
        // A failed close replaces nothing: the old content stays and no partial file is left
        // beside it.
        EXPECT_EQ(readAll(path), QByteArray("old"));
        EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
    }
}

TEST(WorkbookWriter, AnUnknownSheetIsRefused)
{
    QTemporaryDir dir;
    WorkbookWriter book(dir.filePath(QStringLiteral("book.xlsx")));
    // No sheet has been added, so sheet 0 is unknown. The refusal returns false but does not put
    // the writer in the failed state, as the successful close shows.
    EXPECT_FALSE(book.writeString(0, 0, 0, QStringLiteral("a")));
    EXPECT_FALSE(book.setColumns(-1, 0, 0, 10));
    EXPECT_TRUE(book.close());
}

TEST(WorkbookWriter, AFolderThatCannotBeWrittenIsReported)
{
    WorkbookWriter book(QStringLiteral("/proc/no/such/folder/book.xlsx"));
    // The folder cannot be created, so the failure shows as early as addSheet, before any cell is
    // written.
    EXPECT_EQ(book.addSheet(), -1);
    EXPECT_FALSE(book.close());
    EXPECT_TRUE(book.errorText().contains(QStringLiteral("无法写入文件")));
}

TEST(WorkbookWriter, AFullDiskFailsAndKeepsTheTarget)
{
    for (FullDisk::Kind kind : {FullDisk::Kind::Tmpfs, FullDisk::Kind::SizeLimit}) {
        // A kind of full disk that this machine cannot provide is skipped with a note instead of
        // failing.
        if (!FullDisk::available(kind)) {
            std::printf("[ note     ] no %s here\n", FullDisk::name(kind));
            continue;
        }
        SCOPED_TRACE(FullDisk::name(kind));
        FullDisk disk(kind);
        ASSERT_TRUE(disk.isReady());
        const QString path = disk.filePath(QStringLiteral("book.xlsx"));
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const auto write = [&] {
            WorkbookWriter book(path);
            const int s = book.addSheet();
            for (int r = 0; r < 3000; ++r)
                for (int c = 0; c < 5; ++c)
                    book.writeString(s, r, c, QStringLiteral("第%1行第%2列 %3").arg(r).arg(c).arg(r * 7919 % 10007));
            return book.close();
        };
        // Leaves about 4096 bytes free, far less than the 15000 cells written below need.
        ASSERT_TRUE(disk.fillLeaving(4096));
        const bool reported = write();
        // Space is released before the checks, so the second write has room and must succeed.
        disk.release();
        EXPECT_FALSE(reported);
        EXPECT_EQ(readAll(path), QByteArray("old"));
        EXPECT_EQ(filesIn(disk.folder()), QStringList{QStringLiteral("book.xlsx")});
        EXPECT_TRUE(write());
        EXPECT_TRUE(XlsxReader(path).isValid());
    }
}

TEST(WorkbookWriter, FittedTextIsWrittenAndReadsBackAsGiven)
{
    const QString smile = QStringLiteral("\U0001F600");
    const QString escapes = QStringLiteral("_x0041_").repeated(5000); // each "_" written as "_x005F_"
    const struct {
        const char* what;
        QString text;
        qsizetype fits; // characters of text that fit
    } cases[] = {
        {"exactly a cell", QString(32767, QLatin1Char('a')), 32767},
        {"one over", QString(32768, QLatin1Char('a')), 32767},
        {"a pair of surrogates across the limit", QString(32766, QLatin1Char('a')) + smile, 32766},
        {"a pair of surrogates inside", smile + QString(32765, QLatin1Char('a')), 32767},
        {"escape-like text grows when written", escapes, -1},
        {"escape-like text, short", QStringLiteral("_x005F_x0041__x4e2d_x_x00_"), -2},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // fitted keeps at most 32767 UTF-16 units and does not split a surrogate pair. For
        // example, 32766 'a' plus a two-unit emoji makes 32768, so the emoji is dropped, while an
        // emoji first plus 32765 'a' is exactly 32767 and kept whole.
        const QString fitted = WorkbookWriter::fitted(c.text);
        // A fits value of 0 or more is the exact length. A value of -1 only asks for a text that
        // is shorter yet over half the limit, and -2 asks for the text unchanged.
        if (c.fits >= 0)
            EXPECT_EQ(fitted.size(), c.fits);
        else if (c.fits == -2)
            EXPECT_EQ(fitted, c.text);
        else
            EXPECT_TRUE(fitted.size() < c.text.size() && fitted.size() > 32767 / 2) << fitted.size();
        // In every case the result is a prefix of the input.
        EXPECT_EQ(fitted, c.text.left(fitted.size()));
        const QString path = dir.filePath(QStringLiteral("fit.xlsx"));
        WorkbookWriter book(path);
        EXPECT_TRUE(book.writeString(book.addSheet(), 0, 0, fitted));
        ASSERT_TRUE(book.close()) << book.errorText().toStdString();
        QString error;
        const auto back = SheetReader::open(path, &error);
        ASSERT_TRUE(back) << error.toStdString();
        // SheetReader's first cell is row 1, column 1. It must give back the fitted text exactly,
        // escape-like sequences included.
        EXPECT_EQ(back->cellText(1, 1), fitted);
    }
}

} // namespace
