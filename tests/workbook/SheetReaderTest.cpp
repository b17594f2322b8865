/*
 * Tests SheetReader::open on .xlsx and older binary .xls workbooks. Some are built in the test
 * with TestWorkbook, ZipBuilder and XlsBuilder; others are fixtures under
 * ENVPRINT_SOURCE_DIR/tests/data. A successful open returns a sheet answering cellText(row,
 * column), counted from 1, and rowCount. A failed open returns null and writes a message naming
 * the file; the four-argument form also reports a SheetOpen result such as Damaged, Cancelled or
 * Password. A SheetRequest narrows what is kept (first row and column, column count, stop columns)
 * and carries a progress callback in permille whose false return cancels. SheetGrid, the store
 * behind a read, is also tested directly for cells set in any order and for its memory budget.
 */
#include <gtest/gtest.h>

#include "TestWorkbook.h"
#include "XlsBuilder.h"
#include "ZipBuilder.h"

#include "platform/AnsiCodec.h"
#include "workbook/SheetReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

namespace {
class SheetReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // Clears error first, so that a check on it after a failed open cannot pick up an earlier
    // test's message.
    std::unique_ptr<SheetReader> open(const QString& file)
    {
        error.clear();
        return SheetReader::open(file, &error);
    }
    QString error;
};

// Row 1 mixes numbers, a boolean and two texts with leading zeros. A cell reads as the user sees
// it: 0.1 + 0.2 gives "0.3", not every digit of the double; true gives "TRUE"; texts keep their
// zeros. Rich runs join into one text, and a formula shows its stored result.
TEST_F(SheetReaderTest, CellsReadAsTheUserSeesThem)
{
    const QString file = path(QStringLiteral("cells.xlsx"));
    {
        TestWorkbook book(file);
        book.setRow(1, {30000, 13800138000.0, 1.5, -7, 0.1 + 0.2, true, QStringLiteral("010-62751234"),
                        QStringLiteral("030000")});
        book.setRich(2, 1, {QStringLiteral("北京"), QStringLiteral("大学"), QStringLiteral("出版社")});
        book.setFormula(2, 2, QStringLiteral("=1+1"), 2);
        book.set(3, 1, QStringLiteral("甲"));
        book.set(3, 3, QStringLiteral("丙")); // B3 is left out of the file
        ASSERT_TRUE(book.close());
    }
    const auto sheet = open(file);
    ASSERT_TRUE(sheet) << error.toStdString();
    const QStringList first = {"30000", "13800138000", "1.5", "-7", "0.3", "TRUE", "010-62751234", "030000"};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(sheet->cellText(1, c + 1), first.at(c)) << "column " << c + 1;
    EXPECT_EQ(sheet->cellText(2, 1), QStringLiteral("北京大学出版社"));
    EXPECT_EQ(sheet->cellText(2, 2), QStringLiteral("2"));
    // B3 is not in the file at all, which reads the same as an empty cell; so do row 4 and column
    // 100, past anything written.
    EXPECT_EQ(sheet->cellText(3, 2), QString());
    EXPECT_EQ(sheet->cellText(3, 3), QStringLiteral("丙"));
    EXPECT_EQ(sheet->cellText(4, 1), QString());
    EXPECT_EQ(sheet->cellText(1, 100), QString());
    // Three rows, because row 3 is the last one with a cell.
    EXPECT_EQ(sheet->rowCount(), 3);
}

// Two sheets, with the second one activated; open reads the active sheet, so the first sheet's
// text must not appear.
TEST_F(SheetReaderTest, InlineStringsAndTheActiveSheet)
{
    const QString file = path(QStringLiteral("inline.xlsx"));
    {
        TestWorkbook book(file, true);
        book.addSheet(QStringLiteral("第一"));
        book.set(1, 1, QStringLiteral("不是这张"));
        book.addSheet(QStringLiteral("地址"));
        book.setRow(1, {QStringLiteral("单位"), QStringLiteral("姓名")});
        book.setRow(2, {QStringLiteral("邮局"), 100000});
        book.activate();
        ASSERT_TRUE(book.close());
    }
    const auto sheet = open(file);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->cellText(1, 1), QStringLiteral("单位"));
    EXPECT_EQ(sheet->cellText(2, 1), QStringLiteral("邮局"));
    EXPECT_EQ(sheet->cellText(2, 2), QStringLiteral("100000"));
}

TEST_F(SheetReaderTest, OldBinaryWorkbookWithChineseText)
{
    // Made by tests/data/xls/make_addresses_xls.py.
    const auto sheet = open(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/addresses.xls"));
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->rowCount(), 3);
    EXPECT_EQ(sheet->cellText(1, 7), QStringLiteral("城市"));
    EXPECT_EQ(sheet->cellText(2, 1), QStringLiteral("北京大学"));
    EXPECT_EQ(sheet->cellText(2, 4), QStringLiteral("13800138000"));
    EXPECT_EQ(sheet->cellText(2, 6), QStringLiteral("海淀区颐和园路5号"));
    // Leading and trailing spaces in a cell are kept as they are, not trimmed.
    EXPECT_EQ(sheet->cellText(3, 1), QStringLiteral("  上海图书馆 "));
    EXPECT_EQ(sheet->cellText(3, 3), QString());
    EXPECT_EQ(sheet->cellText(3, 5), QStringLiteral("30000"));
}

// The fixture stores the workbook stream in the compound file's mini stream rather than in
// ordinary sectors.
TEST_F(SheetReaderTest, OldBinaryWorkbookOpensOnItsActiveSheet)
{
    // Two sheets, the second active; the workbook stream sits in the compound file's mini stream.
    const auto sheet = open(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/two_sheets.xls"));
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->cellText(1, 1), QStringLiteral("单位"));
    EXPECT_EQ(sheet->cellText(2, 1), QStringLiteral("北京大学"));
    EXPECT_EQ(sheet->rowCount(), 2);
}

// The texts vary in length by row modulo 37, so cell records of many sizes cross sector
// boundaries. Each of the two layouts is written to the same file and read back in full.
TEST_F(SheetReaderTest, OldBinaryWorkbookReadFromItsSectorsInChainOrder)
{
    // Records of every length cross the sectors of a 400 KB stream, read from the file in runs of
    // adjacent sectors; scattered, the chain starts in the middle of the file and jumps back.
    const auto text = [](int row) { return QStringLiteral("第%1行").arg(row) + QString(row % 37, QLatin1Char('x')); };
    XlsBuilder xls;
    for (int r = 0; r < 5000; ++r)
        xls.sheet += XlsBuilder::label(r, 0, text(r + 1)) + XlsBuilder::number(r, 1, r + 1);
    for (const bool scattered : {false, true}) {
        SCOPED_TRACE(scattered ? "scattered" : "in order");
        xls.scattered = scattered;
        const QString file = path(QStringLiteral("sectors.xls"));
        QFile f(file);
        const QByteArray bytes = xls.bytes();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
        f.close();
        const auto sheet = open(file);
        ASSERT_TRUE(sheet) << error.toStdString();
        ASSERT_EQ(sheet->rowCount(), 5000);
        int wrong = 0;
        for (int r = 1; r <= 5000; ++r)
            wrong += sheet->cellText(r, 1) != text(r) || sheet->cellText(r, 2) != QString::number(r);
        EXPECT_EQ(wrong, 0);
    }
}

// Each case gives null and a message that names the kind of failure and the file name, but not the
// folder. Then byte damage across several binary fixtures must never crash the reader, and a file
// that is not there gives its own message.
TEST_F(SheetReaderTest, FilesThatAreNoWorkbookAreRefusedWithAMessage)
{
    const QString good = path(QStringLiteral("good.xlsx"));
    {
        TestWorkbook book(good);
        for (int r = 1; r <= 200; ++r)
            book.setRow(r, {QStringLiteral("单位%1").arg(r), r});
        ASSERT_TRUE(book.close());
    }
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // Loaded first, so that a cut-off copy of a real binary workbook can be tried among the cases.
    const QByteArray xls = [] {
        QFile f(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/addresses.xls"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(xls.isEmpty());
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"text.xlsx", QByteArrayLiteral("单位,姓名\n"), "不是Excel工作簿"},
        {"empty.xls", QByteArray(), "不是Excel工作簿"},
        {"cut.xlsx", bytes.left(bytes.size() / 2), "损坏"},
        {"zip.xlsx", QByteArrayLiteral("PK\x03\x04") + QByteArray(300, 'x'), "损坏"},
        {"cut.xls", xls.left(1200), "损坏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        EXPECT_FALSE(open(file));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.name))) << error.toStdString();
        // QFileInfo(dir.path()).fileName() is the temporary folder's own name, which must not
        // appear in the message.
        EXPECT_FALSE(error.contains(QFileInfo(dir.path()).fileName())) << error.toStdString(); // not the folder
    }
    // Damage anywhere in an old binary workbook gives a sheet or a message, never a crash.
    const struct {
        const char* fixture;
        int step;
    } damaged[] = {
        {"xls/addresses.xls", 11},
        {"xls/two_sheets.xls", 11},
        {"xls/records.xls", 29},
        {"workbooks/gnumeric-formulas.xls", 29},
        {"workbooks/libreoffice-formulas.xls", 29},
    };
    // Flips one byte at every step-th offset, XOR 0xA5, across each fixture in turn. Each damaged
    // copy must either open or fail with a message; a crash would end the whole test run.
    for (const auto& [fixture, step] : damaged) {
        QFile f(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/") + QString::fromLatin1(fixture));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        for (qsizetype at = 0; at < whole.size(); at += step) {
            QByteArray damaged = whole;
            damaged[at] = static_cast<char>(damaged.at(at) ^ 0xA5);
            const QString file = path(QStringLiteral("damaged.xls"));
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(damaged);
            out.close();
            if (!open(file))
                EXPECT_FALSE(error.isEmpty());
        }
    }
    // A path with no file behind it gets the cannot-open message, not the damaged one.
    EXPECT_FALSE(open(path(QStringLiteral("missing.xlsx"))));
    EXPECT_TRUE(error.contains(QStringLiteral("无法打开"))) << error.toStdString();
}

// Cells as spreadsheet programs write them, in workbooks made byte by byte.
TEST_F(SheetReaderTest, XlsxCellsOfEveryKindReadAsShown)
{
    // Shared string indexes used below: 0 plain text, 1 to 3 empty in three spellings, 4 rich text
    // with a phonetic run, 5 escapes, 6 preserved blanks, 7 a formula's cached text, 8 lone and
    // paired surrogates.
    const QByteArray strings = "<si><t>北京</t></si>"
                               "<si><t/></si>"
                               "<si><t></t></si>"
                               "<si><r><t></t></r></si>"
                               "<si><r><t>北京</t></r><r><rPr><b/></rPr><t>大学</t></r>"
                               "<rPh sb=\"0\" eb=\"2\"><t>ペキン</t></rPh><phoneticPr fontId=\"1\"/></si>"
                               "<si><t>_x005F_x0041_ a_x000D_b _x4E2D_</t></si>"
                               "<si><t xml:space=\"preserve\">  甲 </t></si>"
                               "<si><t>MID</t></si>"
                               "<si><t>_xD800_a_xD83D__xDE00__xDC00_</t></si>";
    // Each case writes one row of cells against the same shared strings and compares columns from
    // A onwards.
    const struct {
        const char* name;
        QByteArray cells; // one row's <c> elements
        QStringList expected; // from column A
    } cases[] = {
        {"empty shared strings stay empty",
         R"(<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>)"
         R"(<c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>0</v></c>)",
         {"北京", "", "", "", "北京"}},
        {"rich text joined, phonetic runs left out", R"(<c r="A1" t="s"><v>4</v></c>)", {"北京大学"}},
        {"a surrogate without its pair replaced, a pair kept",
         R"(<c r="A1" t="s"><v>8</v></c>)",
         {QString::fromUtf16(u"\uFFFDa\U0001F600\uFFFD")}},
        {"escapes decoded, blanks kept",
         R"(<c r="A1" t="s"><v>5</v></c><c r="B1" t="s"><v>6</v></c>)",
         {"_x0041_ a\rb 中", "  甲 "}},
        {"formula results of every type",
         R"(<c r="A1" t="s"><f>MID(F1,1,3)</f><v>7</v></c><c r="B1" t="b"><f>1=1</f><v>1</v></c>)"
         R"(<c r="C1" t="b"><v>0</v></c><c r="D1" t="str"><f>A1&amp;"x"</f><v>MIDx</v></c>)"
         R"(<c r="E1" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="F1"><f>5/2</f><v>2.5</v></c>)"
         R"(<c r="G1" t="str"><f>A1</f></c>)",
         {"MID", "TRUE", "FALSE", "MIDx", "#DIV/0!", "2.5", ""}},
        {"numbers and dates",
         R"(<c r="A1" t="n"><v>1.5E+3</v></c><c r="B1"><v>13800138000</v></c><c r="C1" s="3"><v>30000</v></c>)"
         R"(<c r="D1" t="d"><v>2024-03-05T00:00:00</v></c><c r="E1"><v/></c>)",
         {"1500", "13800138000", "30000", "2024/3/5", ""}},
        {"cells without r follow the one before",
         R"(<c t="inlineStr"><is><t>甲</t></is></c><c r="C1" t="inlineStr"><is><r><t>乙</t></r><r><t>丙</t></r></is></c>)"
         R"(<c t="inlineStr"><is><t>丁</t></is></c>)",
         {"甲", "", "乙丙", "丁"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("cells.xlsx"));
        // Each case overwrites the same file name, so no case can read a leftover from the one
        // before.
        ASSERT_TRUE(ZipBuilder::workbook("<row r=\"1\">" + c.cells + "</row>", strings).write(file));
        const auto sheet = open(file);
        ASSERT_TRUE(sheet) << error.toStdString();
        QStringList row;
        for (int col = 1; col <= c.expected.size(); ++col)
            row << sheet->cellText(1, col);
        EXPECT_EQ(row, c.expected);
    }
    // Rows without r follow the one before as well; a part named in another case is found; the
    // directory in its 64-bit form is read.
    const QString file = path(QStringLiteral("rows.xlsx"));
    // The first row with no r becomes row 1, r="3" jumps to row 3, and the next row with no r
    // becomes row 4, which leaves row 2 empty and rowCount at 4.
    ZipBuilder rows = ZipBuilder::workbook("<row><c t=\"inlineStr\"><is><t>一</t></is></c></row>"
                                           "<row r=\"3\"><c t=\"inlineStr\"><is><t>三</t></is></c></row>"
                                           "<row><c t=\"inlineStr\"><is><t>四</t></is></c></row>");
    // Only the archive entry's name changes case; the relationships still point to sheet1.xml, so
    // the part has to be found regardless of case.
    rows.entries.last().name = QStringLiteral("xl/worksheets/Sheet1.xml");
    // zip64 makes ZipBuilder write the directory in its 64-bit form, which the reader must parse.
    rows.zip64 = true;
    ASSERT_TRUE(rows.write(file));
    const auto sheet = open(file);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->cellText(1, 1), QStringLiteral("一"));
    EXPECT_EQ(sheet->cellText(3, 1), QStringLiteral("三"));
    EXPECT_EQ(sheet->cellText(4, 1), QStringLiteral("四"));
    EXPECT_EQ(sheet->rowCount(), 4);
}

// A number reads as its style's format shows a date, a time or digits padded with zeros; other
// formats and unknown styles keep the general form.
TEST_F(SheetReaderTest, XlsxNumbersReadAsTheirStylesShowThem)
{
    // cellXfs indexes: 0 general, 1 the custom 000-00000000, 2 built-in 14, 3 built-in 31, 4
    // built-in 3, 5 the custom year-month-day code; cells use style 9 as an index with no entry.
    const QByteArray styles =
        R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<numFmts><numFmt numFmtId="164" formatCode="000-00000000"/>)"
        R"(<numFmt numFmtId="165" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts>)"
        R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)"
        R"(<cellXfs count="6"><xf numFmtId="0" xfId="0"/><xf numFmtId="164"/><xf numFmtId="14"/>)"
        R"(<xf numFmtId="31"/><xf numFmtId="3"/><xf numFmtId="165"/></cellXfs></styleSheet>)";
    // The values of B1, C1, E1 and F1 are the 1900 serial number of the date; the 1904 pass swaps
    // them for a serial of the same day.
    const QByteArray cells =
        R"(<row r="1"><c r="A1" s="1"><v>1062581234</v></c><c r="B1" s="2"><v>45356</v></c>)"
        R"(<c r="C1" s="3"><v>45356</v></c><c r="D1" s="4"><v>13800138000</v></c>)"
        R"(<c r="E1" s="0"><v>45356</v></c><c r="F1" s="9"><v>45356</v></c>)"
        R"(<c r="G1" s="5" t="d"><v>2024-03-05T14:30:00</v></c><c r="H1" t="d"><v>2024-03-05T14:30:00</v></c>)"
        R"(<c r="I1" s="1"><f>A1</f><v>1062581234</v></c></row>)";
    // Built-in 3 keeps the general form. H1, a date cell with no style, shows both date and time.
    // I1 is a formula whose cached value is formatted like A1.
    const QStringList expected = {"010-62581234", "2024/3/5",     "2024年3月5日",      "13800138000", "45356",
                                  "45356",        "2024年3月5日", "2024/3/5 14:30:00", "010-62581234"};
    for (const bool from1904 : {false, true}) {
        SCOPED_TRACE(from1904 ? "1904 date system" : "1900 date system");
        ZipBuilder zip;
        zip.add(QStringLiteral("xl/workbook.xml"),
                R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                    + QByteArray(from1904 ? R"(<workbookPr date1904="1"/>)" : "<workbookPr/>")
                    + R"(<sheets><sheet name="地址" sheetId="1" r:id="rId1"/></sheets></workbook>)");
        zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
                R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                R"(<Relationship Id="rId1" Target="worksheets/sheet1.xml" )"
                R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"/>)"
                R"(<Relationship Id="rId2" Target="styles.xml" )"
                R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"/>)"
                R"(</Relationships>)");
        zip.add(QStringLiteral("xl/styles.xml"), styles);
        zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
                R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                    + (from1904 ? QByteArray(cells).replace("45356", "43894") : cells) + "</sheetData></worksheet>");
        const QString file = path(QStringLiteral("styles.xlsx"));
        ASSERT_TRUE(zip.write(file));
        const auto sheet = open(file);
        ASSERT_TRUE(sheet) << error.toStdString();
        QStringList row;
        for (int col = 1; col <= expected.size(); ++col)
            row << sheet->cellText(1, col);
        QStringList want = expected;
        // The general-format cells E1 and F1 show the serial number as written, here 43894.
        if (from1904)
            want[4] = want[5] = QStringLiteral("43894"); // the general form shows the serial number itself
        EXPECT_EQ(row, want);
    }
}

// The cells of row 1 cover custom phone and zero-padded codes, dates, times and built-in formats
// that keep the general form, in both record formats.
TEST_F(SheetReaderTest, OldBinaryNumbersReadAsTheirStylesShowThem)
{
    // Made by tests/data/xls/make_record_cases.py (FORMATS there): FORMAT and XF records of both
    // record formats, the 1904 date system.
    const struct {
        int column;
        const char* text;
    } cells[] = {
        {1, "010-62581234"}, {2, "2024年3月5日"}, {3, "2024/3/5"}, {4, "2024年3月5日"},
        {5, "30001"},        {6, "13800138000"},  {7, "14:30"},    {8, "030001"},
    };
    for (const char* name : {"formats.xls", "biff5-formats.xls"}) {
        SCOPED_TRACE(name);
        const auto sheet = open(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/") + QString::fromLatin1(name));
        ASSERT_TRUE(sheet) << error.toStdString();
        for (const auto& c : cells)
            EXPECT_EQ(sheet->cellText(1, c.column).toStdString(), std::string(c.text)) << "column " << c.column;
    }
}

// A part is read in the encoding its byte-order mark or XML declaration tells, whichever part it
// is; an encoding not known, bytes not valid in it or a part cut inside a character leave the
// workbook damaged, with the cause in the log, never a cell read as something else.
TEST_F(SheetReaderTest, XlsxPartsInOtherEncodingsReadAsWritten)
{
    // The part names and one relationship Id below contain non-ASCII characters, so a part that is
    // decoded wrongly leads to a missing part rather than going unnoticed.
    const QByteArray type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The workbook part's name and the sheet's relationship are not ASCII, so that the
    // relationships and the workbook must be read in their encoding as well.
    const QString book = QStringLiteral("xl/工作簿§.xml"), bookRels = QStringLiteral("xl/_rels/工作簿§.xml.rels"),
                  styles = QStringLiteral("xl/styles.xml"), strings = QStringLiteral("xl/sharedStrings.xml"),
                  sheet = QStringLiteral("xl/worksheets/sheet1.xml"), rels = QStringLiteral("_rels/.rels");
    const std::map<QString, QByteArray> parts = {
        {rels, R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
               R"(<Relationship Id="rId1" Type=")"
                   + type + R"(officeDocument" Target="xl/工作簿§.xml"/></Relationships>)"},
        {book, R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
               R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
               R"(<sheets><sheet name="地址" sheetId="1" r:id="rId§表"/></sheets></workbook>)"},
        {bookRels, R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                   R"(<Relationship Id="rId§表" Type=")"
                       + type + R"(worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type=")" + type
                       + R"(sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type=")" + type
                       + R"(styles" Target="styles.xml"/></Relationships>)"},
        {styles, R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts>)"
                 R"(<numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
                 R"(<numFmt numFmtId="165" formatCode="&quot;§&quot;000000"/></numFmts>)"
                 R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs></styleSheet>)"},
        {strings,
         R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>北京</t></si></sst>)"},
        {sheet, R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                R"(<row r="1"><c r="A1" s="1" t="d"><v>2024-03-05T00:00:00</v></c><c r="B1" s="2"><v>30001</v></c>)"
                R"(<c r="C1" t="s"><v>0</v></c><c r="D1" t="inlineStr"><is><t>海淀区§</t></is></c></row>)"
                R"(</sheetData></worksheet>)"},
    };
    // What row 1 must read however a single part is encoded: a styled date, a code with a literal
    // §, a shared string and an inline string.
    const QStringList shown = {"2024年3月5日", "§030001", "北京", "海淀区§"};
    // xml behind a declaration naming encoding, as the encoding writes it, what it lacks as
    // character references; UTF-16 with its byte-order mark unless "UTF-16LE, no mark".
    const auto encoded = [](const QByteArray& xml, const char* encoding) {
        const QString text = QString::fromUtf8(xml), name = QString::fromLatin1(encoding);
        if (name.startsWith(QLatin1StringView("UTF-16"))) {
            const bool big = name.startsWith(QLatin1StringView("UTF-16BE"));
            // The declaration always says UTF-16, but the mark alone gives the byte order; the
            // no-mark case must be recognised as little-endian UTF-16 without it.
            const QString all = (name.endsWith(QLatin1StringView("no mark")) ? QString() : QString(QChar(0xFEFF)))
                                + QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + text;
            QByteArray out;
            for (QChar c : all) {
                // Splits each UTF-16 code unit into its high and low bytes and writes them
                // big-endian or little-endian.
                const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
                out.append(big ? hi : lo).append(big ? lo : hi);
            }
            return out;
        }
        // Other encodings get a declaration naming them, plus a standalone attribute and CRLF so
        // the declaration is not only the minimal form.
        QByteArray out = "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\" standalone=\"yes\"?>\r\n";
        for (QChar c : text) {
            QByteArray b;
            // ASCII characters, and every character in the UTF-8 case, go out as UTF-8. GB2312
            // goes through AnsiCodec. For ISO-8859-1 and windows-1252, characters below U+0100
            // become single bytes; anything else leaves b empty.
            if (c.unicode() < 0x80 || name == QLatin1StringView("UTF-8"))
                b = QString(c).toUtf8();
            else if (name == QLatin1StringView("GB2312"))
                b = AnsiCodec::fromUnicode(QString(c)); // "?" for what it lacks
            else if (c.unicode() < 0x100)
                b = QByteArray(1, static_cast<char>(c.unicode())); // ISO-8859-1, windows-1252
            // What the encoding cannot hold becomes a hexadecimal character reference: in
            // ISO-8859-1, 年 (U+5E74) is written as &#x5e74;.
            out += b.isEmpty() || b == "?" ? "&#x" + QByteArray::number(c.unicode(), 16) + ";" : b;
        }
        return out;
    };
    // The workbook with the given parts' bytes, the others in UTF-8.
    const auto workbook = [&](const std::map<QString, QByteArray>& bytes, bool deflate = true) {
        ZipBuilder zip;
        for (const auto& [name, xml] : parts) {
            const auto it = bytes.find(name);
            zip.add(name, it != bytes.end() ? it->second : encoded(xml, "UTF-8"), deflate);
        }
        const QString file = path(QStringLiteral("encoded.xlsx"));
        EXPECT_TRUE(zip.write(file));
        return file;
    };

    const struct {
        QString part;
        const char* encoding;
    } cases[] = {
        {styles, "GB2312"},     {styles, "ISO-8859-1"}, {strings, "GB2312"},
        {sheet, "UTF-16LE"},    {sheet, "UTF-16BE"},    {sheet, "UTF-16LE, no mark"},
        {sheet, "GB2312"},      {book, "UTF-16LE"},     {book, "windows-1252"},
        {bookRels, "UTF-16BE"}, {bookRels, "GB2312"},   {rels, "UTF-16LE"},
        {rels, "ISO-8859-1"},   {rels, "UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part.toStdString() + " in " + c.encoding);
        // Exactly one part is re-encoded per case, so a failure points to how that part was
        // decoded.
        const auto opened = open(workbook({{c.part, encoded(parts.at(c.part), c.encoding)}}));
        ASSERT_TRUE(opened) << error.toStdString();
        QStringList row;
        for (int column = 1; column <= shown.size(); ++column)
            row << opened->cellText(1, column);
        EXPECT_EQ(row, shown);
    }

    // A GB2312 character cut between the 64 kB pieces the zip is read in: the second string's
    // characters begin an odd number of bytes before the first piece ends.
    const QByteArray half = QByteArray("北京").repeated(16000);
    QByteArray pad, large;
    // Tries without and then with one extra x in the first string, until the second string begins
    // an odd number of bytes before 65536. Since its characters are two bytes each, one of them
    // then straddles that boundary.
    for (const char* x : {"", "x"}) {
        pad = x;
        large = encoded("<sst><si><t>" + pad + half + "</t></si><si><t>" + half + "</t></si></sst>", "GB2312");
        if ((65536 - (large.lastIndexOf("<si><t>") + 7)) % 2 == 1)
            break;
    }
    const qsizetype second = large.lastIndexOf("<si><t>") + 7;
    // The same parity stated from 65535, and a check that the second string starts inside the
    // first piece.
    ASSERT_TRUE(second < 65535 && (65535 - second) % 2 == 0);
    // Written stored rather than deflated, with the sheet naming both strings.
    const auto cut = open(workbook(
        {{strings, large},
         {sheet, encoded(R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                         R"(</row></sheetData></worksheet>)",
                         "UTF-8")}},
        false));
    ASSERT_TRUE(cut) << error.toStdString();
    EXPECT_TRUE(cut->cellText(1, 1) == QString::fromUtf8(pad + half));
    EXPECT_TRUE(cut->cellText(1, 2) == QString::fromUtf8(half));

    // Static because the message handler below must be a plain function pointer: a capturing
    // lambda would not convert, so it reaches this variable instead.
    static QString logged;
    logged.clear();
    // The previous handler is kept and put back at the end of the test.
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { logged += m + '\n'; });
    // Each case breaks one part in one way: an unknown encoding name, bytes that are invalid in
    // the declared encoding, a UTF-16BE part missing its last byte, or a declaration left open for
    // 2,000 spaces.
    const struct {
        QString part;
        QByteArray bytes;
        const char* cause;
    } refused[] = {
        {styles, encoded(parts.at(styles), "x-no-such-code"), "encoding x-no-such-code not known"},
        {strings, encoded(parts.at(strings), "GB2312").replace("\xB1\xB1", "\xB1\xFF"), "not valid GB2312"},
        {sheet, encoded(parts.at(sheet), "GB2312").replace("\xA1\xEC<", "\xA1<"), "not valid GB2312"},
        {book, encoded(parts.at(book), "windows-1252").replace("\xA7", "\x81"), "not valid windows-1252"},
        {bookRels, encoded(parts.at(bookRels), "UTF-16BE").chopped(1), "ends inside a UTF-16BE character"},
        {rels, "<?xml version=\"1.0\"" + QByteArray(2000, ' ') + "?>" + parts.at(rels), "declaration not closed"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.part.toStdString() + ": " + c.cause);
        logged.clear();
        // Set to Read first, so the check below proves that open itself reported Damaged.
        SheetOpen why = SheetOpen::Read;
        EXPECT_FALSE(SheetReader::open(workbook({{c.part, c.bytes}}), SheetRequest(), &error, &why));
        EXPECT_EQ(why, SheetOpen::Damaged);
        EXPECT_TRUE(error.contains(QStringLiteral("无法读取Excel工作簿"))) << error.toStdString();
        // The log line must name the part's path followed by ": " as well as the cause, so the
        // damaged part can be traced.
        EXPECT_TRUE(logged.contains(c.part + QStringLiteral(": ")) && logged.contains(QString::fromLatin1(c.cause)))
            << logged.toStdString();
    }
    qInstallMessageHandler(before);
}

// Each hostile file must give null and Damaged with the damaged message within three seconds; at
// the end, the unedited workbook the cases start from reads normally.
TEST_F(SheetReaderTest, HostileXlsxIsRefusedQuicklyAsDamaged)
{
    const QByteArray two = "<si><t>甲</t></si><si><t>乙</t></si>";
    const QByteArray row = R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)";
    const QByteArray good = ZipBuilder::workbook(row, two).bytes();
    // A sheet of 3 GB of blanks, packed into a few megabytes.
    const auto bomb = [](qint64 declared) {
        ZipBuilder zip = ZipBuilder::workbook(QByteArray());
        // Drops the empty sheet entry made by workbook() so that the packed one can take its name.
        zip.entries.removeLast();
        ZipBuilder::Entry& e = zip.addRepeated(QStringLiteral("xl/worksheets/sheet1.xml"),
                                               "<worksheet><sheetData><row r=\"1\">",
                                               QByteArray(1 << 20, ' '), 3000, "</row></sheetData></worksheet>");
        if (declared >= 0)
            e.size = declared;
        return zip.bytes();
    };
    const auto edited = [&](const std::function<void(ZipBuilder&)>& edit) {
        ZipBuilder zip = ZipBuilder::workbook(row, two);
        edit(zip);
        return zip.bytes();
    };
    // In a workbook built with shared strings, the sheet part is the last entry, as the
    // missing-sheet and missing-strings cases also assume.
    const auto sheetEntry = [](ZipBuilder& zip) -> ZipBuilder::Entry& { return zip.entries.last(); };
    // Cell styles past the most a spreadsheet keeps.
    const QByteArray manyStyles = edited([](ZipBuilder& z) {
        z.relateStyles();
        z.addRepeated(QStringLiteral("xl/styles.xml"), "<styleSheet><cellXfs>",
                      QByteArray("<xf numFmtId=\"14\"/>").repeated(1000), 140, "</cellXfs></styleSheet>");
    });
    // The cases include index 2 with only two strings, 32,768 characters against a limit of
    // 32,767, column XFE one past XFD, directory sizes off by 10 either way, and a checksum with
    // one bit flipped.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"more cell styles than a spreadsheet keeps", manyStyles},
        {"shared string index out of range",
         ZipBuilder::workbook(R"(<row r="1"><c r="A1" t="s"><v>2</v></c></row>)", two).bytes()},
        {"shared string index not a number",
         ZipBuilder::workbook(R"(<row r="1"><c r="A1" t="s"><v>x</v></c></row>)", two).bytes()},
        {"malformed XML", ZipBuilder::workbook(R"(<row r="1"><c r="A1" t="s"><v>1</v></row>)", two).bytes()},
        {"unknown cell type", ZipBuilder::workbook(R"(<row r="1"><c r="A1" t="q"><v>1</v></c></row>)", two).bytes()},
        {"a number that is none", ZipBuilder::workbook(R"(<row r="1"><c r="A1"><v>1,5</v></c></row>)", two).bytes()},
        {"not a finite number", ZipBuilder::workbook(R"(<row r="1"><c r="A1"><v>nan</v></c></row>)", two).bytes()},
        {"an infinite number", ZipBuilder::workbook(R"(<row r="1"><c r="A1"><v>-inf</v></c></row>)", two).bytes()},
        {"a text longer than a cell holds",
         ZipBuilder::workbook(
             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(32768, 'x') + "</t></is></c></row>", two)
             .bytes()},
        {"a shared string longer than a cell holds",
         ZipBuilder::workbook(row, "<si><t>" + QByteArray("_x4E2D_").repeated(32768) + "</t></si><si/>").bytes()},
        {"a cell past column XFD", ZipBuilder::workbook(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)", two).bytes()},
        {"cut zip", good.left(good.size() - 30)},
        {"cut inside the sheet", good.left(good.indexOf("xl/worksheets/sheet1.xml") + 40)},
        {"missing sheet part", edited([](ZipBuilder& z) { z.entries.removeLast(); })},
        {"missing shared strings", edited([](ZipBuilder& z) { z.entries.removeAt(z.entries.size() - 2); })},
        {"sheet larger than its directory says", edited([&](ZipBuilder& z) { sheetEntry(z).size -= 10; })},
        {"sheet smaller than its directory says", edited([&](ZipBuilder& z) { sheetEntry(z).size += 10; })},
        {"checksum wrong", edited([&](ZipBuilder& z) { sheetEntry(z).crc ^= 1; })},
        {"deflated data damaged", edited([&](ZipBuilder& z) { sheetEntry(z).packed[3] = char(0xFF); })},
        {"zip bomb", bomb(-1)},
        {"zip bomb whose directory says 100 kB", bomb(100000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("hostile.xlsx"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        QElapsedTimer clock;
        clock.start();
        SheetOpen why = SheetOpen::Read;
        error.clear();
        EXPECT_FALSE(SheetReader::open(file, SheetRequest(), &error, &why));
        EXPECT_EQ(why, SheetOpen::Damaged);
        EXPECT_TRUE(error.contains(QStringLiteral("无法读取Excel工作簿"))) << error.toStdString();
        // Quickly means under three seconds, including for the 3 GB bomb, so the reader must stop
        // long before unpacking all of it.
        EXPECT_LT(clock.elapsed(), 3000);
    }
    // The same sheet, honest, reads.
    QFile out(path(QStringLiteral("good.xlsx")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(good);
    out.close();
    const auto sheet = open(out.fileName());
    ASSERT_TRUE(sheet) << error.toStdString();
    // Shared string 1 is the second string.
    EXPECT_EQ(sheet->cellText(1, 1), QStringLiteral("乙"));
}

// 32,767 characters is the most a cell takes. The shared string is written as 32,767 escapes of
// seven bytes each, so the limit counts decoded characters, not bytes in the file.
TEST_F(SheetReaderTest, TextsUpToTheLongestACellHoldsAreReadWhole)
{
    const QByteArray longest = QByteArray("_x4E2D_").repeated(32767); // each character escaped
    const QString file = path(QStringLiteral("longest.xlsx"));
    ASSERT_TRUE(ZipBuilder::workbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>"
                                         + QByteArray(32767, 'x') + "</t></is></c></row>",
                                     "<si><t>" + longest + "</t></si>")
                    .write(file));
    const auto sheet = open(file);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->cellText(1, 1), QStringLiteral("中").repeated(32767));
    EXPECT_EQ(sheet->cellText(1, 2), QString(32767, QLatin1Char('x')));
}

// Rows from 3 and columns 2 to 10 are kept; cells set outside that range go into the grid but not
// into the map, so reading them back must give empty text.
TEST_F(SheetReaderTest, GridKeepsCellsSetInAnyOrder)
{
    // Cells set, replaced and emptied in a scrambled order read back as a plain map of them says.
    SheetRequest request;
    request.firstRow = 3;
    request.firstColumn = 2;
    request.columnCount = 9;
    SheetGrid grid(request);
    std::map<std::pair<int, int>, QString> expected;
    quint32 seed = 7;
    // A linear congruential generator with a fixed seed, so every run scrambles the cells in the
    // same order.
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<quint32>(n));
    };
    for (int step = 0; step < 5000; ++step) {
        // Mostly forward, now and then back to an earlier row.
        const int row = step / 100 + 1 - (next(5) == 0 ? next(10) : 0);
        const int column = next(12) + 1;
        // One text in four is empty, which clears the cell; the step number makes every other text
        // unique, so a stale value shows up.
        const QString text = next(4) == 0 ? QString() : QStringLiteral("%1:%2/%3").arg(row).arg(column).arg(step);
        // One cell in three is set through the shared pool rather than as its own text; both must
        // read back the same way.
        if (next(3) == 0)
            grid.setShared(row, column, grid.addShared(text));
        else
            grid.setText(row, column, text);
        if (row >= 3 && column >= 2 && column <= 10)
            expected[{row, column}] = text;
    }
    // Checks past the largest row and column set, so cells outside the grid must read as empty
    // too.
    for (int row = 1; row <= 55; ++row) {
        for (int column = 1; column <= 13; ++column) {
            const auto it = expected.find({row, column});
            ASSERT_EQ(grid.cellText(row, column), it == expected.end() ? QString() : it->second)
                << "row " << row << " column " << column;
        }
    }
}

// Every single byte is damaged in turn, alternating XOR 0x01 on odd offsets and 0xA5 on even ones,
// in a stored and a deflated copy of one small workbook.
TEST_F(SheetReaderTest, DamageAnywhereInAnXlsxGivesASheetOrAMessage)
{
    // Stored, not deflated, so that the damage reaches the XML as well as the zip.
    const QByteArray strings = "<si><t>北京</t></si><si><r><t>大</t></r><r><t>学</t></r></si><si><t/></si>";
    for (bool deflate : {false, true}) {
        const QByteArray whole =
            ZipBuilder::workbook(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                                 R"(<c r="C1" t="inlineStr"><is><t>a&amp;b</t></is></c><c r="D1"><v>1.5</v></c></row>)"
                                 R"(<row r="2"><c r="A2" t="b"><f>1=1</f><v>1</v></c><c t="s"><v>2</v></c></row>)",
                                 strings, deflate)
                .bytes();
        const QString file = path(QStringLiteral("damaged.xlsx"));
        for (qsizetype at = 0; at < whole.size(); ++at) {
            QByteArray damaged = whole;
            damaged[at] = static_cast<char>(damaged.at(at) ^ (at % 2 ? 0x01 : 0xA5));
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(damaged);
            out.close();
            if (!open(file))
                EXPECT_FALSE(error.isEmpty());
        }
    }
}

// The header row and 20,000 rows each hold A, B with no r, and a cell in XFD. The request starts
// at row 2, keeps seven columns and stops at the first row whose first two columns are empty.
TEST_F(SheetReaderTest, XlsxKeepsOnlyTheRequestedCellsAndStopsAtTheFirstBlankRow)
{
    // 20,000 rows, each with a cell in the last column.
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>单位</t></is></c></row>";
    for (int r = 2; r <= 20001; ++r)
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>甲</t></is></c><c t=\"inlineStr\">"
                               "<is><t>乙</t></is></c><c r=\"XFD%1\" t=\"inlineStr\"><is><t>远</t></is></c></row>")
                    .arg(r)
                    .toUtf8();
    // Row 20002 holds only column C, so reading ends there; the row after it, with no r, would be
    // 20003 and is never kept.
    rows += "<row r=\"20002\"><c r=\"C20002\"><v>1</v></c></row><row><c><v>9</v></c></row>";
    const QString file = path(QStringLiteral("xfd.xlsx"));
    ASSERT_TRUE(ZipBuilder::workbook(rows).write(file));
    SheetRequest request;
    request.firstRow = 2;
    request.columnCount = 7;
    request.stopColumns = 2;
    int calls = 0;
    request.progress = [&calls](int) { return ++calls > 0; };
    SheetOpen why = SheetOpen::Damaged;
    const auto sheet = SheetReader::open(file, request, &error, &why);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(sheet->cellText(1, 1), QString()); // above the first row asked for
    EXPECT_EQ(sheet->cellText(2, 2), QStringLiteral("乙"));
    // XFD lies past the seven columns asked for, so it is not kept.
    EXPECT_EQ(sheet->cellText(2, 16384), QString());
    // Row 20002 has only column C: the first blank row of A and B, where reading ends.
    EXPECT_EQ(sheet->rowCount(), 20001);
    EXPECT_EQ(sheet->cellText(20001, 1), QStringLiteral("甲"));

    // A progress callback that returns false at its first call cancels the read, and open reports
    // Cancelled with the cancelled message.
    request.progress = [](int) { return false; };
    EXPECT_FALSE(SheetReader::open(file, request, &error, &why));
    EXPECT_EQ(why, SheetOpen::Cancelled);
    EXPECT_TRUE(error.contains(QStringLiteral("已取消"))) << error.toStdString();
}

// Rows come in various orders. Reading the whole sheet always gives nine rows, and a request that
// stops at blank row 6 gives the same first five rows as the whole read.
TEST_F(SheetReaderTest, RowsWrittenOutOfOrderReadAsTheSheetShowsThem)
{
    // Five rows of A and B, a blank row 6, and rows 7 to 9, which the import's request does not
    // reach.
    const auto cells = [](int r) {
        return QStringLiteral(R"(<c r="A%1" t="inlineStr"><is><t>甲%1</t></is></c>)"
                              R"(<c r="B%1" t="inlineStr"><is><t>乙%1</t></is></c>)")
            .arg(r)
            .toUtf8();
    };
    const auto row = [&](int r) { return QStringLiteral("<row r=\"%1\">").arg(r).toUtf8() + cells(r) + "</row>"; };
    const QByteArray first = row(1) + row(2) + row(3) + row(4) + row(5);
    const QByteArray below = row(7) + row(8) + row(9);
    const QByteArray row2Again = R"(<row r="2"><c r="C2" t="inlineStr"><is><t>丙2</t></is></c></row>)";
    const struct {
        const char* name;
        QByteArray rows;
        // readTwice is watched through progress going backwards in measure.
        bool readTwice; // a row going back filled the row the first read stopped at
    } cases[] = {
        {"rows 1, 2, 4, 3, 5", row(1) + row(2) + row(4) + row(3) + row(5) + below, true},
        {"row 3's cells inside row 4",
         row(1) + row(2) + "<row r=\"4\">" + cells(4) + cells(3) + "</row>" + row(5) + below, true},
        {"row 3 last", row(1) + row(2) + row(4) + row(5) + below + row(3), true},
        {"backwards", row(9) + row(8) + row(7) + row(5) + row(4) + row(3) + row(2) + row(1), true},
        {"rows 8 and 9 swapped below the blank row", first + row(7) + row(9) + row(8), false},
        {"a cell of row 2 after the blank row", first + below + row2Again, false},
        {"a cell of row 2 before any blank row", first + row2Again + below, false},
        {"in order", first + below, false},
    };
    // Reads the file as the import does, records whether progress ever went down, and reports the
    // grid's used size, or −1 when the sheet is not a SheetGrid.
    const auto measure = [&](const QString& file, bool* wentBack, qint64* used) {
        SheetRequest request; // as the import asks
        request.columnCount = 7;
        request.stopColumns = 2;
        int last = 0;
        *wentBack = false;
        request.progress = [&](int permille) {
            *wentBack = *wentBack || permille < last;
            last = permille;
            return true;
        };
        auto sheet = SheetReader::open(file, request, &error);
        const auto* grid = dynamic_cast<const SheetGrid*>(sheet.get());
        *used = grid ? grid->used() : -1;
        return sheet;
    };
    bool inOrderBack = false;
    qint64 inOrderUsed = 0;
    ASSERT_TRUE(ZipBuilder::workbook(first + below).write(path(QStringLiteral("inorder.xlsx"))));
    ASSERT_TRUE(measure(path(QStringLiteral("inorder.xlsx")), &inOrderBack, &inOrderUsed));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("order.xlsx"));
        ASSERT_TRUE(ZipBuilder::workbook(c.rows).write(file));
        const auto whole = open(file);
        ASSERT_TRUE(whole) << error.toStdString();
        EXPECT_EQ(whole->rowCount(), 9);
        bool wentBack = false;
        qint64 used = 0;
        const auto picked = measure(file, &wentBack, &used);
        ASSERT_TRUE(picked) << error.toStdString();
        EXPECT_EQ(picked->rowCount(), 5);
        for (int r = 1; r <= 5; ++r)
            for (int column = 1; column <= 3; ++column) {
                EXPECT_EQ(picked->cellText(r, column), whole->cellText(r, column)) << "row " << r;
                // Column 3 stays empty except C2, and only in the cases that write it.
                EXPECT_EQ(picked->cellText(r, column).isEmpty(), column == 3 && (r != 2 || !c.rows.contains("C2")))
                    << "row " << r;
            }
        // Read a second time only where it changes what the request takes, and then keeping
        // no more than it takes.
        EXPECT_EQ(wentBack, c.readTwice);
        // Without C2 the cells kept are the same as for the in-order file, so the grid must use
        // exactly as much as it did there; a second read must not keep the first one's texts as
        // well.
        if (!c.rows.contains("C2"))
            EXPECT_EQ(used, inOrderUsed);
        if (c.readTwice) {
            // Stopped in the second read, as Esc does.
            SheetRequest request;
            request.stopColumns = 2;
            int last = 0;
            // std::exchange returns the old value, so the callback agrees while progress does not
            // fall and refuses at the first drop, in the second read.
            request.progress = [&](int permille) { return std::exchange(last, permille) <= permille; };
            SheetOpen why = SheetOpen::Read;
            EXPECT_FALSE(SheetReader::open(file, request, &error, &why));
            EXPECT_EQ(why, SheetOpen::Cancelled);
        }
    }
}

// Each text of 30,000 characters counts 60,000 bytes, and enough cells are filled to pass half of
// SheetGrid::Budget. A second fill while the first one still counted would pass the budget; after
// readWhole it must not throw, and usage must match a single fill.
TEST(SheetGridTest, AWholeReadGivesBackWhatTheFirstReadKept)
{
    // More than half the budget in texts, twice: only the second read's texts stay counted.
    const QString text(30000, u'字');
    const int cells = int(SheetGrid::Budget / 2 / (2 * text.size())) + 100;
    SheetGrid grid;
    const TextPool::Ref shared = grid.addShared(QStringLiteral("共"));
    const auto fill = [&] {
        for (int i = 0; i < cells; ++i)
            grid.setText(i + 1, 1, text);
        grid.setShared(cells + 1, 1, shared);
    };
    fill();
    const qint64 once = grid.used();
    EXPECT_GT(once, SheetGrid::Budget / 2);
    grid.readWhole();
    EXPECT_NO_THROW(fill());
    EXPECT_EQ(grid.used(), once);
    grid.finish();
    EXPECT_EQ(grid.rowCount(), cells + 1);
    // The shared string set after readWhole still resolves, so readWhole keeps the shared pool
    // while dropping the cells.
    EXPECT_EQ(grid.cellText(cells + 1, 1), QStringLiteral("共"));
    EXPECT_EQ(grid.cellText(cells, 1), text);
}

// The relationships name 100,000 parts that do not exist and the sheet is removed. Left alone,
// open finds the sheet missing and reports Damaged; with a progress callback that refuses, it
// reports Cancelled, so progress is consulted while the relationships are read.
TEST_F(SheetReaderTest, ProgressCanStopTheReadingOfTheRelationshipsAlready)
{
    // 100,000 relationships to parts that are not there and no sheet: stopped while they are
    // read, the reading is cancelled; left alone, it finds the sheet missing.
    QList<LargeWorkbook> all = LargeWorkbook::all();
    const auto many = std::find_if(
        all.begin(), all.end(), [](const LargeWorkbook& w) { return QByteArray(w.name).contains("100,000 targets"); });
    ASSERT_NE(many, all.end());
    ZipBuilder zip = many->zip;
    zip.entries.erase(
        std::remove_if(zip.entries.begin(), zip.entries.end(),
                       [](const ZipBuilder::Entry& e) { return e.name.endsWith(QLatin1StringView("sheet1.xml")); }),
        zip.entries.end());
    const QString file = path(QStringLiteral("relationships.xlsx"));
    ASSERT_TRUE(zip.write(file));
    SheetRequest request;
    SheetOpen why = SheetOpen::Read;
    // An empty request has no progress callback, so the read runs to the end.
    EXPECT_FALSE(SheetReader::open(file, request, &error, &why));
    EXPECT_EQ(why, SheetOpen::Damaged);
    request.progress = [](int) { return false; };
    EXPECT_FALSE(SheetReader::open(file, request, &error, &why));
    EXPECT_EQ(why, SheetOpen::Cancelled);
}

// One row of cells per record kind, each checked against what the cell shows, with the record
// named in the failure message.
TEST_F(SheetReaderTest, OldBinaryRecordsReadAsTheCellShowsThem)
{
    // Made by tests/data/xls/make_record_cases.py: each kind of cell record, shared strings split
    // across CONTINUE records, an embedded chart, the second sheet active.
    const auto sheet = open(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/records.xls"));
    ASSERT_TRUE(sheet) << error.toStdString();
    const struct {
        int row, column;
        const char* text;
        const char* record;
    } cells[] = {
        {1, 1, "甲乙丙abc", "shared string, 8-bit after the CONTINUE"},
        {1, 2, "", "empty shared string"},
        {1, 3, "北京27号", "shared rich text with a phonetic block"},
        {1, 4, "Zürich", "shared string after runs crossing a CONTINUE"},
        {2, 1, "LABEL 文本", "LABEL"},
        {2, 2, "富文本9号", "RSTRING"},
        {2, 3, "1.5", "NUMBER"},
        {2, 4, "-7", "RK whole"},
        {2, 5, "12.34", "RK hundredths"},
        {2, 6, "0.5", "RK double"},
        {3, 2, "1", "MULRK"},
        {3, 3, "2", "MULRK"},
        {3, 4, "3", "MULRK"},
        {4, 1, "TRUE", "BOOLERR"},
        {4, 2, "FALSE", "BOOLERR"},
        {4, 3, "#N/A", "BOOLERR error"},
        {4, 4, "#DIV/0!", "BOOLERR error"},
        {5, 1, "2.5", "FORMULA number"},
        {5, 2, "公式的文本结果", "FORMULA text in a STRING with a CONTINUE"},
        {5, 3, "TRUE", "FORMULA boolean"},
        {5, 4, "#REF!", "FORMULA error"},
        {5, 5, "", "FORMULA empty text"},
        {6, 1, "", "BLANK"},
        {6, 2, "", "MULBLANK"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(sheet->cellText(c.row, c.column).toStdString(), std::string(c.text)) << c.record;
    // The most characters a cell holds, a shared string across CONTINUE records.
    const QString longest = QStringLiteral("0123456789").repeated(3300).left(32767);
    EXPECT_TRUE(sheet->cellText(1, 5) == longest) << sheet->cellText(1, 5).size() << " characters";
    // Row 6 holds only BLANK and MULBLANK records, so five rows are counted.
    EXPECT_EQ(sheet->rowCount(), 5) << "the embedded chart's cell or the first sheet was read";
}

// Progress arrives in rising permille values between 0 and 1000; a callback that refuses at once
// ends the read as Cancelled with the cancelled message.
TEST_F(SheetReaderTest, OldBinaryWorkbookReportsProgressAndCanBeCancelled)
{
    const QString file = QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/records.xls");
    QList<int> seen;
    SheetRequest request;
    request.progress = [&](int permille) {
        seen << permille;
        return true;
    };
    QString message;
    ASSERT_TRUE(SheetReader::open(file, request, &message));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(seen.first() >= 0 && seen.last() <= 1000);

    request.progress = [](int) { return false; };
    SheetOpen result = SheetOpen::Read;
    EXPECT_FALSE(SheetReader::open(file, request, &message, &result));
    EXPECT_EQ(result, SheetOpen::Cancelled);
    EXPECT_TRUE(message.contains(QStringLiteral("已取消"))) << message.toStdString();
}

// Refusing from 200 permille on must happen while the shared strings are read, before 900. A
// reader that reported no progress until the sheet would first be asked near the end.
TEST_F(SheetReaderTest, OldBinaryWorkbookCanBeCancelledWhileItsSharedStringsAreRead)
{
    // 12,000 shared strings fill nearly all of the workbook stream, the sheet comes last.
    const QString file = QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/many-strings.xls");
    const auto sheet = open(file);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->cellText(1, 1), QStringLiteral("N")); // the last of the strings
    int stoppedAt = -1;
    SheetRequest request;
    // Esc once a fifth of the strings is read.
    request.progress = [&](int permille) {
        if (permille < 200)
            return true;
        stoppedAt = permille;
        return false;
    };
    SheetOpen result = SheetOpen::Read;
    EXPECT_FALSE(SheetReader::open(file, request, &error, &result));
    EXPECT_EQ(result, SheetOpen::Cancelled);
    EXPECT_LT(stoppedAt, 900) << "no progress while the shared strings were read";
}

// The older format keeps its text in the code page the workbook names, here 936, and every cell
// must be decoded through it.
TEST_F(SheetReaderTest, OlderBinaryFormatInItsCodePage)
{
    // A "Book" stream of the older format, its text in GBK (code page 936).
    const auto sheet = open(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/biff5-gbk.xls"));
    ASSERT_TRUE(sheet) << error.toStdString();
    const QStringList row = {"北京大学", "海淀区5号", "100871", "上海"};
    for (int c = 0; c < row.size(); ++c)
        EXPECT_EQ(sheet->cellText(1, c + 1), row.at(c)) << "column " << c + 1;
}

// Damaged binary fixtures and password-protected files both give null. The result is Password or
// Damaged, the message matches that result, and it names the file.
TEST_F(SheetReaderTest, HostileAndProtectedWorkbooksAreRefusedWithAMessage)
{
    // tests/data/xls/hostile/ is made by make_record_cases.py; the protected files by
    // tests/data/workbooks/make.sh (the password is "envprint").
    const struct {
        const char* file;
        SheetOpen result;
    } cases[] = {
        {"xls/hostile/sst-index.xls", SheetOpen::Damaged}, // shared string out of range
        {"xls/hostile/sst-count.xls", SheetOpen::Damaged}, // fewer strings than counted
        {"xls/hostile/continue-cut.xls", SheetOpen::Damaged}, // string longer than its record
        {"xls/hostile/cut-record.xls", SheetOpen::Damaged}, // stream ends inside a record
        {"xls/hostile/no-eof.xls", SheetOpen::Damaged}, // sheet without its end
        {"xls/hostile/lying-size.xls", SheetOpen::Damaged}, // record larger than the stream
        {"xls/hostile/sheet-offset.xls", SheetOpen::Damaged}, // sheet outside the stream
        {"xls/hostile/active-tab.xls", SheetOpen::Damaged}, // active tab past the sheets
        {"xls/hostile/sheet-kind.xls", SheetOpen::Damaged}, // a sheet of no known kind
        {"xls/hostile/sst-huge-count.xls", SheetOpen::Damaged}, // 4 billion strings counted, one there
        {"xls/hostile/long-string.xls", SheetOpen::Damaged}, // 32,768 characters, past a cell's limit
        {"xls/hostile/formula-without-text.xls", SheetOpen::Damaged},
        {"xls/hostile/column.xls", SheetOpen::Damaged}, // column 301 of 256
        {"xls/hostile/error-code.xls", SheetOpen::Damaged},
        {"xls/hostile/not-biff8.xls", SheetOpen::Damaged},
        {"xls/hostile/chain-loop.xls", SheetOpen::Damaged},
        {"xls/hostile/directory-loop.xls", SheetOpen::Damaged},
        {"xls/hostile/mini-loop.xls", SheetOpen::Damaged},
        {"xls/hostile/huge-stream.xls", SheetOpen::Damaged},
        {"xls/hostile/fat-outside.xls", SheetOpen::Damaged},
        {"xls/hostile/no-workbook.xls", SheetOpen::Damaged},
        {"workbooks/libreoffice-password.xls", SheetOpen::Password},
        {"workbooks/libreoffice-password.xlsx", SheetOpen::Password}, // an encrypted container
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/") + QString::fromLatin1(c.file);
        SheetOpen result = SheetOpen::Read;
        error.clear();
        EXPECT_FALSE(SheetReader::open(file, SheetRequest(), &error, &result));
        EXPECT_EQ(result, c.result);
        const char* says = c.result == SheetOpen::Password ? "工作簿有密码保护" : "无法读取Excel工作簿";
        EXPECT_TRUE(error.contains(QString::fromUtf8(says))) << error.toStdString();
        EXPECT_TRUE(error.contains(QFileInfo(file).fileName())) << error.toStdString();
    }
}
} // namespace
