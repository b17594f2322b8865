/*
 * Tests the exchange of the address book with workbooks. Export writes every address as text to an
 * .xlsx; import reads .xlsx or .xls from the start cell in option.ini until the first row without
 * an address, then asks whether to append or to replace. Each test builds a fresh book in a
 * temporary program folder, scripts file and message dialogs through ScriptedDialogs, and checks
 * the stored rows, the messages shown and, for a refused import, that post.mdb's bytes are
 * unchanged. Damaged, hostile, password-protected and very large workbooks must be refused with a
 * message naming only the file.
 */
#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "TempProgramFolder.h"
#include "TestWorkbook.h"
#include "XlsxReader.h"
#include "ZipBuilder.h"

#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "workbook/SheetReader.h"
#include "shell/AddressRecordset.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "windows/AddressListModel.h"
#include "windows/ExcelExchange.h"
#include "windows/frmmain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Lets GoogleTest print QString and QStringList values as readable text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

// The titles export writes in its first row, in the order of the book's seven columns.
const QStringList Headers = {"单位", "姓名", "职务", "电话", "邮编", "地址", "城市"};
// The append-or-replace question; questions() counts messages with exactly this text.
const QString Question = QStringLiteral("你确定将在当前数据中追加数据？否则将清空当前数据库!!!");

class ExcelExchangeTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    std::shared_ptr<Database> db;
    QProgressBar bar;
    // Counts calls of the callback excelInput takes; tests expect one for each import that changed
    // the book.
    int rebuilt = 0;

    void SetUp() override
    {
        // An empty book, put in ModMain so export and import work on it.
        db = Database::create(folder.file(QStringLiteral("post.mdb")));
        ModMain::get().DbConn = db;
        // Hidden at the start, so a test can check that the code hides the bar again when it is
        // done.
        bar.hide();
    }

    ScriptedDialogs& dialogs() { return folder.dialogs(); }

    void add(const QVariantList& fields) { DatabaseFixture::addAddress(*db, fields); }
    // Every field but the company and the name is the same for each name, so rows differ only by
    // those two.
    void addNamed(const QStringList& names)
    {
        for (const QString& n : names)
            add({QStringLiteral("单位") + n, n, QString(), QString(), QStringLiteral("100000"), QStringLiteral("路"),
                 QStringLiteral("北京")});
    }

    // The book in id order, a row's seven columns joined by "|" (Null as "<null>").
    QStringList book()
    {
        QStringList out;
        for (const QVariantList& row :
             db->query(QStringLiteral("SELECT post_unit, post_name, post_headship, post_tel, post_code, post_addr, "
                                      "post_city FROM post ORDER BY id"))
                 .rows) {
            QStringList t;
            for (const QVariant& v : row)
                t << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
            out << t.join(QLatin1Char('|'));
        }
        return out;
    }
    // The second field of each row from book(), counting from 0; for example "单位a|a|..." gives
    // "a".
    QStringList names()
    {
        QStringList out;
        for (const QString& row : book())
            out << row.section(QLatin1Char('|'), 1, 1);
        return out;
    }

    // Queues the path for the file dialog and the answers for the messages, runs the import with
    // the counting callback, and returns excelInput's result.
    bool importFile(const QString& path, QList<int> answers = {})
    {
        dialogs().fileAnswers << path;
        dialogs().messageAnswers = answers;
        return ExcelExchange::excelInput(nullptr, &bar, [this] { ++rebuilt; });
    }
    bool told(const QString& text) const
    {
        // The const_cast is only there to reach dialogs(), which is not const; nothing is changed.
        for (const QString& m : const_cast<ExcelExchangeTest*>(this)->dialogs().messages())
            if (m.contains(text))
                return true;
        return false;
    }
    int questions()
    {
        int n = 0;
        for (const auto& s : dialogs().shown)
            n += s.text == Question ? 1 : 0;
        return n;
    }

    // Writes rows into a new workbook with rows[0][0] at firstRow, firstColumn, counted from 1;
    // firstRow 2 puts it in row 2. A failed close fails the test but the path is still returned.
    QString sheet(const QString& name, const QList<QVariantList>& rows, int firstRow = 1, int firstColumn = 1)
    {
        const QString path = folder.file(name);
        TestWorkbook w(path);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c)
                w.set(firstRow + r, firstColumn + c, rows.at(r).at(c));
        EXPECT_TRUE(w.close());
        return path;
    }
};

// ---------------------------------------------------------------- export

TEST_F(ExcelExchangeTest, ExportWritesTheWholeBookAsTextThatReadsBack)
{
    // Export must write every address even though the recordset is filtered to one, and write the
    // cells as text, so the leading 0 of 030000 and the phone numbers keep their form.
    add({QStringLiteral("北京大学"), QStringLiteral("张三"), QStringLiteral("教授"), QStringLiteral("010-62751234"),
         QStringLiteral("100871"), QStringLiteral("海淀区颐和园路5号"), QStringLiteral("北京")});
    add({QStringLiteral("邮局"), QStringLiteral("李四"), QVariant(), QStringLiteral("0571-8888"),
         QStringLiteral("030000"), QStringLiteral("001号"), QVariant()});
    ModMain& mm = ModMain::get();
    // Filtered to 张三 alone; afterwards the recordset must be open again with no filter.
    mm.PostRs = std::make_shared<AddressRecordset>(db, 0, QString());
    mm.PostRs->setFilter(AddressFilter::contains(QStringLiteral("张三"), QString()));

    const QString typed = folder.file(QStringLiteral("地址簿")); // no suffix: ".xlsx" is added
    dialogs().fileAnswers << typed;
    ExcelExchange::excelOutput(nullptr, &bar);

    const QString path = typed + QStringLiteral(".xlsx");
    ASSERT_TRUE(QFileInfo::exists(path)) << dialogs().messages().join('\n').toStdString();
    const QList<QStringList> expected = {
        Headers,
        {"北京大学", "张三", "教授", "010-62751234", "100871", "海淀区颐和园路5号", "北京"},
        {"邮局", "李四", "", "0571-8888", "030000", "001号", ""},
    };
    XlsxReader xlsx(path);
    ASSERT_TRUE(xlsx.isValid());
    QList<QStringList> written = xlsx.texts();
    for (QStringList& row : written)
        while (row.size() < 7)
            row << QString(); // the reader leaves out empty cells at a row's end
    EXPECT_EQ(written, expected);
    // Every non-empty cell carries a type, so no value was stored as a number.
    const auto cells = xlsx.cells();
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < cells.at(r).size(); ++c)
            if (!cells.at(r).at(c).text.isEmpty())
                EXPECT_NE(cells.at(r).at(c).type, QString()) << "a number at " << r << "," << c;
    // Counting from 0, row 2 column 5 is the second address's 001号, a value beginning with digits,
    // which must carry the text format @.
    EXPECT_EQ(cells.at(2).at(5).numberFormat, QStringLiteral("@"));

    QString error;
    // The program's own reader, counting from 1, must read back the same texts.
    const auto back = SheetReader::open(path, &error);
    ASSERT_TRUE(back) << error.toStdString();
    for (int r = 0; r < expected.size(); ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(back->cellText(r + 1, c + 1), expected.at(r).at(c));

    // The first shown entry is the save dialog, whose title, folder and overwrite check are
    // tested.
    const auto& request = dialogs().shown.first().file;
    EXPECT_EQ(request.title, QStringLiteral("导出地址数据库到EXCEL..."));
    EXPECT_EQ(request.folder, QDir::homePath());
    EXPECT_TRUE(request.confirmOverwrite);
    ASSERT_TRUE(dialogs().lastMessage());
    EXPECT_EQ(dialogs().lastMessage()->text, QStringLiteral("数据已经全部导出"));
    EXPECT_EQ(dialogs().lastMessage()->title, QStringLiteral("完成"));
    // The recordset was opened again without the filter; the bar is gone.
    EXPECT_EQ(mm.PostRs->recordCount(), 2);
    EXPECT_TRUE(mm.PostRs->filter().isNone());
    EXPECT_TRUE(bar.isHidden());
}

// The workbook is .xlsx content, so its name ends in ".xlsx" whatever the user typed.
TEST_F(ExcelExchangeTest, ExportNameEndsInXlsx)
{
    add({QStringLiteral("邮局"), QStringLiteral("李四"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    ModMain::get().PostRs = std::make_shared<AddressRecordset>(db, 0, QString());
    // Only a name already ending in .xlsx, in any case, is kept; any other, .xls included, gets
    // .xlsx added, and nothing is written under the typed name.
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"地址.xls", "地址.xls.xlsx"},
        {"book.2024", "book.2024.xlsx"},
        {"Book.XLSX", "Book.XLSX"},
        {"名单", "名单.xlsx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs().fileAnswers << folder.file(QString::fromUtf8(c.typed));
        ExcelExchange::excelOutput(nullptr, &bar);
        EXPECT_TRUE(XlsxReader(folder.file(QString::fromUtf8(c.written))).isValid())
            << dialogs().messages().join('\n').toStdString();
        if (QString::fromUtf8(c.typed) != QString::fromUtf8(c.written))
            EXPECT_FALSE(QFileInfo::exists(folder.file(QString::fromUtf8(c.typed))));
    }
}

// After a print job is filled, export writes the job's rows in the job's order c, a, e instead of
// the book; the eighth field of each job row is not written.
TEST_F(ExcelExchangeTest, ExportAfterAPrintWritesTheJobsRows)
{
    addNamed({"a", "b", "c", "d", "e"});
    PrintRows job;
    for (const char* n : {"c", "a", "e"})
        job << QStringList({QStringLiteral("单位") + n, QString::fromLatin1(n), "", "", "100000", "路", "北京", "9"});
    ModMain::get().FillPrintJob(job);
    ASSERT_EQ(ModMain::get().PrintCount, 3);
    const QString path = folder.file(QStringLiteral("job.xlsx"));
    dialogs().fileAnswers << path;
    ExcelExchange::excelOutput(nullptr, &bar);
    const auto rows = XlsxReader(path).texts();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0), Headers);
    EXPECT_EQ(rows.at(1), QStringList({"单位c", "c", "", "", "100000", "路", "北京"}));
    EXPECT_EQ(rows.at(3).at(1), QStringLiteral("e"));
}

// With an empty book no file is written even though a print job holds a row, and the user is told
// there are no records.
TEST_F(ExcelExchangeTest, ExportOfAnEmptyBookWritesNothingEvenWithAJob)
{
    ModMain::get().FillPrintJob({QStringList({"单位", "张三", "", "", "100000", "路", "北京", "1"})});
    const QString path = folder.file(QStringLiteral("empty.xlsx"));
    dialogs().fileAnswers << path;
    ExcelExchange::excelOutput(nullptr, &bar);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(dialogs().lastMessage());
    EXPECT_EQ(dialogs().lastMessage()->text, QStringLiteral("当前数据库没有记录！"));
    EXPECT_EQ(dialogs().lastMessage()->title, QStringLiteral("提示"));
}

// The folder does not exist: export reports that nothing was exported and never says all was.
TEST_F(ExcelExchangeTest, ExportThatCannotBeWrittenIsReported)
{
    addNamed({"a"});
    const QString path = folder.file(QStringLiteral("no/such/folder/book.xlsx"));
    dialogs().fileAnswers << path;
    ExcelExchange::excelOutput(nullptr, &bar);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(told(QStringLiteral("地址没有导出")));
    EXPECT_FALSE(told(QStringLiteral("数据已经全部导出")));
}

// ---------------------------------------------------------------- import

TEST_F(ExcelExchangeTest, ImportReadsFromTheStartCellUntilTheFirstEmptyAddress)
{
    const QVariantList stop = {"", " ", "", "", "", "", "深圳"}; // only the city: the import ends here
    // Each case writes its own option.ini; ExcelRow and ExcelCol give the start cell counted from
    // 1, and bad values fall back to 1 and 1, as the third case shows. Fields are trimmed, numbers
    // become text, and short postal codes get a leading 0 here: 30000 becomes 030000 and 1 becomes
    // 01. A row counts as an address if any of its first six fields holds more than spaces, so a
    // row with a city alone ends the import.
    const struct {
        const char* name;
        QByteArray ini;
        int firstRow, firstColumn;
        QList<QVariantList> rows;
        QStringList expected;
    } cases[] = {
        {"strings and numbers, header skipped",
         "[Envelope]\r\nExcelRow=2\r\nExcelCol=1\r\n",
         1, 1,
         {{"单位", "姓名", "职务", "电话", "邮编", "地址", "城市"},
          {" 北京大学 ", "张三", "教授", 13800138000.0, 100871, "海淀区颐和园路5号", " 北京"},
          {"邮局", "李四", "", "010-1234", 30000, "中山路", "上海"},
          {"银行", "王五", "", "", "30000", "解放路", ""},
          {"学校", "", "", "", QVariant(), "人民路", "广州"},
          {"", "", "", "", "", "", "深圳"},
          {"不导入", "赵六", "", "", "", "", ""}},
         {"北京大学|张三|教授|13800138000|100871|海淀区颐和园路5号|北京", "邮局|李四||010-1234|030000|中山路|上海",
          "银行|王五|||030000|解放路|", "学校|||||人民路|广州"}},
        {"row and column offsets",
         "[Envelope]\r\nExcelRow=3\r\nExcelCol=2\r\n",
         3, 2,
         {{"甲", "A", "", "", "", "", "", "列外"}, {"乙", "B", "职", "", "123456", "", ""}, stop},
         {"甲|A|||||", "乙|B|职||123456||"}},
        {"start cell not a number or below 1",
         "[Envelope]\r\nExcelRow=abc\r\nExcelCol=-2\r\n",
         1, 1,
         {{"甲", "A", "", "", "1", "", ""}, stop},
         {"甲|A|||01||"}},
        {"nothing before the stop row", QByteArray(), 1, 1, {stop, {"甲"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(QStringLiteral("DELETE FROM post"));
        folder.write(QStringLiteral("option.ini"), c.ini);
        QList<QVariantList> rows = c.rows;
        // For start row 3 two filler rows go above, and the data columns begin at firstColumn, so
        // ExcelCol=2 finds them.
        if (c.firstRow == 3) // the two rows above the start cell hold other things
            rows.prepend({"表头"}), rows.prepend({"通讯录"});
        const QString path = sheet(QStringLiteral("import.xlsx"), rows, 1, c.firstColumn);
        // An import returns true only when it found addresses.
        EXPECT_EQ(importFile(path), !c.expected.isEmpty());
        EXPECT_EQ(book().join(QLatin1Char('\n')).toStdString(), c.expected.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(questions(), 0); // the book was empty
        EXPECT_TRUE(dialogs().lastMessage()->text.endsWith(c.expected.isEmpty()
                                                               ? QStringLiteral("没有找到地址，地址簿没有改变。")
                                                               : QStringLiteral("数据已经全部导入")));
    }
    // The record is never cleared across cases, so the first entry is the first case's format
    // notice, and the file dialog comes right after it.
    EXPECT_EQ(dialogs().shown.first().text, QStringLiteral("EXCEL格式\n\n顺序：单位|姓名|职务|电话|邮政编码|地址|城市"));
    const auto& request = dialogs().shown.at(1).file;
    EXPECT_EQ(request.title, QStringLiteral("从EXCEL中导入到数据库..."));
    EXPECT_EQ(request.folder, QDir::homePath());
    EXPECT_TRUE(request.filter.contains(QStringLiteral("*.xlsx;*.xls")));
}

TEST_F(ExcelExchangeTest, YesAppendsNoReplacesEscChangesNothing)
{
    const QString path = sheet(QStringLiteral("cd.xlsx"), {{"单位c", "c"}, {"单位d", "d"}});
    const struct {
        const char* name;
        // Each import shows a notice answered OK, then the question: Yes appends, No replaces,
        // Cancel (Esc) leaves a and b. In Yes twice the third answer goes to the message ending
        // the first import, so the second import again sees OK then Yes, giving a, b, c, d, c, d.
        QList<int> answers; // per import: the notice, then the question
        int imports;
        QStringList expected;
        bool changed;
    } cases[] = {
        {"Yes twice", {MsgBox::OK, MsgBox::Yes, MsgBox::OK, MsgBox::OK, MsgBox::Yes}, 2, {"a", "b", "c", "d", "c", "d"}, true},
        {"No", {MsgBox::OK, MsgBox::No}, 1, {"c", "d"}, true},
        {"Esc or the close box", {MsgBox::OK, MsgBox::Cancel}, 1, {"a", "b"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(QStringLiteral("DELETE FROM post"));
        addNamed({"a", "b"});
        dialogs().shown.clear();
        rebuilt = 0;
        dialogs().messageAnswers = c.answers;
        bool changed = false;
        for (int i = 0; i < c.imports; ++i) {
            dialogs().fileAnswers << path;
            changed = ExcelExchange::excelInput(nullptr, &bar, [this] { ++rebuilt; });
        }
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(names(), c.expected);
        // The callback runs once for each import that changed the book and never otherwise.
        EXPECT_EQ(rebuilt, c.changed ? c.imports : 0);
        EXPECT_EQ(questions(), c.imports);
        EXPECT_EQ(told(QStringLiteral("数据已经全部导入")), c.changed);
    }
    // The last question shown; its title, buttons and EscapeCancels flag are checked.
    const ScriptedDialogs::Shown* question = nullptr;
    for (const auto& s : dialogs().shown)
        if (s.text == Question)
            question = &s;
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title, QStringLiteral("重要提示"));
    EXPECT_EQ(question->buttons(), int(MsgBox::YesNo));
    EXPECT_TRUE(question->style & MsgBox::EscapeCancels);
}

// A trigger aborts the insert of the third row. After No (replace) the book must still hold a and
// b exactly, so the removal of the old rows and the inserts are undone together.
TEST_F(ExcelExchangeTest, AFailedInsertAfterNoLeavesTheBookAsItWas)
{
    addNamed({"a", "b"});
    db->exec(QStringLiteral("CREATE TRIGGER third BEFORE INSERT ON post WHEN NEW.post_name = '坏' "
                            "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    const QStringList before = book();
    const QString path = sheet(QStringLiteral("bad.xlsx"), {{"单位c", "c"}, {"单位d", "d"}, {"单位x", "坏"}, {"单位e", "e"}});
    EXPECT_FALSE(importFile(path, {MsgBox::OK, MsgBox::No}));
    EXPECT_EQ(book(), before);
    EXPECT_EQ(rebuilt, 0);
    EXPECT_TRUE(told(QStringLiteral("地址没有导入，地址簿没有改变。")));
    EXPECT_FALSE(told(QStringLiteral("数据已经全部导入")));
    EXPECT_TRUE(bar.isHidden());
}

// Comma-separated text under an .xlsx name is refused before any question is asked.
TEST_F(ExcelExchangeTest, AFileThatIsNoWorkbookChangesNothingAndAsksNothing)
{
    addNamed({"a"});
    folder.write(QStringLiteral("list.xlsx"), QByteArrayLiteral("单位,姓名\r\n北京,张三\r\n"));
    EXPECT_FALSE(importFile(folder.file(QStringLiteral("list.xlsx"))));
    EXPECT_EQ(names(), QStringList({"a"}));
    EXPECT_EQ(questions(), 0);
    EXPECT_TRUE(told(QStringLiteral("不是Excel工作簿")));
    // A cancelled file dialog: nothing more is shown.
    const int shown = static_cast<int>(dialogs().shown.size());
    // No file answer is queued, so the file dialog returns nothing.
    EXPECT_FALSE(ExcelExchange::excelInput(nullptr, &bar));
    EXPECT_EQ(dialogs().shown.size(), shown + 2); // the notice and the dialog
}

// Workbooks with no address from the start cell: the start row empty, an empty sheet, and a chart
// sheet as the active tab, each as .xlsx and as .xls. Each is refused with a message naming the
// file and the start cell, and nothing asked or changed.
TEST_F(ExcelExchangeTest, AnImportThatFindsNoAddressAsksNothingAndChangesNothing)
{
    addNamed({"a", "b", "c"});
    const QByteArray address = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>单位</t></is></c>)"
                               R"(<c r="B1" t="inlineStr"><is><t>张三</t></is></c></row>)";
    // A worksheet with an address, and a chart sheet, which is active.
    ZipBuilder chart = ZipBuilder::workbook(address);
    // The default workbook.xml and its rels are removed, walking backwards so removeAt does not
    // skip entries, and replaced by ones listing a chart sheet as the second tab, made active by
    // activeTab="1".
    for (qsizetype i = chart.entries.size() - 1; i >= 0; --i)
        if (chart.entries.at(i).name.startsWith(QStringLiteral("xl/workbook.xml"))
            || chart.entries.at(i).name == QStringLiteral("xl/_rels/workbook.xml.rels"))
            chart.entries.removeAt(i);
    chart.add(
        QStringLiteral("xl/workbook.xml"),
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<bookViews><workbookView activeTab="1"/></bookViews><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/>)"
        R"(<sheet name="Chart1" sheetId="2" r:id="rId2"/></sheets></workbook>)");
    chart.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)"
              R"(worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" )"
              R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" )"
              R"(Target="chartsheets/sheet1.xml"/></Relationships>)");
    chart.add(
        QStringLiteral("xl/chartsheets/sheet1.xml"),
        R"(<chartsheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews><drawing r:id="rId1"/></chartsheet>)");
    folder.write(QStringLiteral("chart.xlsx"), chart.bytes());
    folder.write(QStringLiteral("empty.xlsx"), ZipBuilder::workbook(QByteArray()).bytes());
    // The address is in row 2 while the start row is 1, so the start row is empty.
    sheet(QStringLiteral("first-row-empty.xlsx"), {{"单位", "张三"}}, 2);
    // The .xls files are made by tests/data/xls/make_record_cases.py.
    const QString xls = QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/");
    const struct {
        const char* name;
        QString path;
        QByteArray ini;
        int row, column; // the start cell the message names
    } cases[] = {
        {".xlsx, the start row empty", folder.file(QStringLiteral("first-row-empty.xlsx")), QByteArray(), 1, 1},
        {".xlsx, an empty sheet", folder.file(QStringLiteral("empty.xlsx")),
         "[Envelope]\r\nExcelRow=3\r\nExcelCol=2\r\n", 3, 2},
        {".xlsx, a chart sheet active", folder.file(QStringLiteral("chart.xlsx")), QByteArray(), 1, 1},
        {".xls, the start row empty", xls + QStringLiteral("first-row-empty.xls"), QByteArray(), 1, 1},
        {".xls, an empty sheet", xls + QStringLiteral("empty-sheet.xls"), "[Envelope]\r\nExcelRow=3\r\nExcelCol=2\r\n",
         3, 2},
        {".xls, a chart sheet active", xls + QStringLiteral("chart-active.xls"), QByteArray(), 1, 1},
    };
    // The book's bytes before all cases; each case compares against them.
    const QByteArray before = folder.read(QStringLiteral("post.mdb"));
    ASSERT_FALSE(before.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write(QStringLiteral("option.ini"), c.ini);
        dialogs().shown.clear();
        // If a question were shown it would get No; questions() shows that none came.
        EXPECT_FALSE(importFile(c.path, {MsgBox::OK, MsgBox::No, MsgBox::OK}));
        EXPECT_EQ(questions(), 0);
        ASSERT_TRUE(dialogs().lastMessage());
        EXPECT_EQ(dialogs().lastMessage()->text.toStdString(),
                  QStringLiteral("工作簿“%1”从第%2行第%3列起没有找到地址，地址簿没有改变。")
                      .arg(QFileInfo(c.path).fileName(), QString::number(c.row), QString::number(c.column))
                      .toStdString());
        EXPECT_EQ(dialogs().lastMessage()->title, QStringLiteral("提示"));
        EXPECT_EQ(folder.read(QStringLiteral("post.mdb")), before);
        EXPECT_EQ(rebuilt, 0);
    }
}

TEST_F(ExcelExchangeTest, ImportFromAnOldBinaryWorkbook)
{
    folder.write(QStringLiteral("option.ini"), "[Envelope]\r\nExcelRow=2\r\nExcelCol=1\r\n");
    EXPECT_TRUE(importFile(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/addresses.xls")));
    EXPECT_EQ(book(), QStringList({"北京大学|张三|教授|13800138000|100871|海淀区颐和园路5号|北京",
                                   "上海图书馆|李四||021-64455555|030000|淮海中路1555号|上海"}));
}

// Items 3 and 4 of the File menu run import and export through the main window: export then import
// with Yes turns the two addresses into four, with ExcelRow=2 skipping the title row.
TEST_F(ExcelExchangeTest, TheFileMenuItemsRunExportAndImport)
{
    addNamed({"a", "b"});
    // The fixture's connection and ModMain's are both released before the main window's Load.
    db.reset();
    ModMain::get().DbConn.reset();
    folder.write(QStringLiteral("option.ini"), "[Envelope]\r\nExcelRow=2\r\n");
    frmmain w;
    ASSERT_TRUE(w.Load());
    const QString path = folder.file(QStringLiteral("menu.xlsx"));
    dialogs().fileAnswers << path;
    w.menuItem(QStringLiteral("FileMenu"), 4)->trigger();
    ASSERT_TRUE(QFileInfo::exists(path));
    dialogs().fileAnswers << path;
    dialogs().messageAnswers = {MsgBox::OK, MsgBox::Yes};
    w.menuItem(QStringLiteral("FileMenu"), 3)->trigger();
    EXPECT_EQ(w.listModel()->rowCount(), 4);
    EXPECT_EQ(ModMain::get().PostRs->recordCount(), 4);
}


// Malformed workbooks opened through the menu: a shared string index past the two strings, a cut
// zip, XML with an unclosed cell, a huge sheet with its true size and the same with a false size,
// and no sheet. Each is told as damaged, with no inner term like xml or zip, and the book and list
// stay as they were.
TEST_F(ExcelExchangeTest, HostileWorkbooksChangeNothingAndSayWhy)
{
    addNamed({"a", "b"});
    db.reset();
    ModMain::get().DbConn.reset();
    frmmain w;
    ASSERT_TRUE(w.Load());
    const QByteArray strings = "<si><t>单位</t></si><si><t>张三</t></si>";
    const QByteArray good = ZipBuilder::workbook(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)",
                                                 strings).bytes();
    ZipBuilder bomb = ZipBuilder::workbook(QByteArray(), strings);
    bomb.entries.removeLast();
    ZipBuilder::Entry& sheet = bomb.addRepeated(QStringLiteral("xl/worksheets/sheet1.xml"),
                                                "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>",
                                                QByteArray(1 << 20, ' '), 3800, "</row></sheetData></worksheet>");
    const QByteArray honestBomb = bomb.bytes();
    // The same workbook written again with the sheet entry's size set to 5000, which does not
    // match its content.
    sheet.size = 5000;
    const QByteArray lyingBomb = bomb.bytes();
    ZipBuilder noSheet = ZipBuilder::workbook("", strings);
    noSheet.entries.removeLast();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"index.xlsx", ZipBuilder::workbook(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>2</v></c></row>)", strings).bytes()},
        {"cut.xlsx", good.left(good.size() * 2 / 3)},
        {"xml.xlsx", ZipBuilder::workbook(R"(<row r="1"><c r="A1" t="s"><v>0</v></row>)", strings).bytes()},
        {"bomb.xlsx", honestBomb},
        {"lying.xlsx", lyingBomb},
        {"nosheet.xlsx", noSheet.bytes()},
    };
    const QByteArray before = folder.read(QStringLiteral("post.mdb"));
    ASSERT_FALSE(before.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QString::fromLatin1(c.name));
        folder.write(QString::fromLatin1(c.name), c.bytes);
        dialogs().shown.clear();
        dialogs().fileAnswers << path;
        dialogs().messageAnswers = {MsgBox::OK, MsgBox::No};
        w.menuItem(QStringLiteral("FileMenu"), 3)->trigger();
        EXPECT_EQ(questions(), 0);
        ASSERT_TRUE(dialogs().lastMessage());
        const QString told = dialogs().lastMessage()->text;
        EXPECT_EQ(told.toStdString(),
                  QStringLiteral("地址没有导入，地址簿没有改变。\n无法读取Excel工作簿“%1”，文件可能已损坏。")
                      .arg(QString::fromLatin1(c.name))
                      .toStdString());
        // The file name is taken out before the search, since xml.xlsx itself contains one of the
        // words.
        const QString words = QString(told).remove(QString::fromLatin1(c.name));
        for (const char* inner : {"xml", "zip", "CRC", "sheet", "bytes"})
            EXPECT_FALSE(words.contains(QString::fromLatin1(inner), Qt::CaseInsensitive)) << told.toStdString();
        EXPECT_EQ(folder.read(QStringLiteral("post.mdb")), before);
        EXPECT_EQ(w.listModel()->rowCount(), 2);
    }
}

// What the process holds at most while fn runs, beyond what it held before, in MB; -1 where the
// system cannot tell, or where a sanitizer's allocator makes the figure its own.
double peakGrowthMB(const std::function<void()>& fn)
{
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer fn still runs, so the test's other checks hold, but no figure is
    // given.
    fn();
    return -1;
#else
    // Reads one field of /proc/self/status, given in kB, and returns it in MB, for example "VmHWM:
    // 204800 kB" as 200; -1 when the file or the field cannot be read.
    const auto status = [](const char* field) {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return -1.0;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
        return -1.0;
    };
#if defined(__GLIBC__)
    // Memory freed before, which the allocator keeps and fn could take again unseen, goes back first.
    malloc_trim(0);
#endif
    QFile peak(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs resets the peak resident size the kernel keeps to the present size,
    // so VmHWM read afterwards is the peak reached during fn.
    const bool reset = peak.open(QIODevice::WriteOnly) && peak.write("5") == 1; // peak := now
    peak.close();
    const double before = status("VmRSS:");
    fn();
    // Peak during fn minus resident size before it; -1 if the reset or the first reading failed.
    return reset && before >= 0 ? status("VmHWM:") - before : -1.0;
#endif
}

TEST_F(ExcelExchangeTest, SmallWorkbooksThatUnpackLargeAreBoundedInMemory)
{
    addNamed({"a", "b"});
    db.reset();
    ModMain::get().DbConn.reset();
    frmmain w;
    ASSERT_TRUE(w.Load());
    for (const auto& c : LargeWorkbook::all()) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QStringLiteral("large") + c.suffix());
        ASSERT_TRUE(c.write(path));
        const QByteArray before = folder.read(QStringLiteral("post.mdb"));
        dialogs().shown.clear();
        dialogs().fileAnswers << path;
        dialogs().messageAnswers = {MsgBox::OK, MsgBox::Yes};
        // Those refused for memory stop at the budget of 190 MB; the others stay far below it.
        const double grown = peakGrowthMB([&] { w.menuItem(QStringLiteral("FileMenu"), 3)->trigger(); });
        // A negative figure means it could not be measured, so only the message and the book are
        // checked.
        if (grown >= 0)
            EXPECT_LT(grown, 200);
        ASSERT_TRUE(dialogs().lastMessage());
        const QString told = dialogs().lastMessage()->text;
        // An imported workbook must add its addresses, the last of them equal to
        // LargeWorkbook::Address.
        if (c.outcome == LargeWorkbook::Outcome::Imported) {
            EXPECT_EQ(told, QStringLiteral("数据已经全部导入"));
            const QList<QVariantList> last =
                ModMain::get()
                    .DbConn
                    ->query(QStringLiteral(
                        "SELECT post_unit, post_name, post_headship, post_tel, post_code, post_addr, post_city "
                        "FROM post ORDER BY id DESC LIMIT 1"))
                    .rows;
            ASSERT_EQ(last.size(), 1);
            QStringList fields;
            for (const QVariant& v : last.first())
                fields << v.toString();
            EXPECT_EQ(fields.join(QLatin1Char('|')), QString::fromUtf8(LargeWorkbook::Address));
            EXPECT_EQ(w.listModel()->rowCount(), 2 + c.addresses);
            // Back to the two addresses for the next case, as a delete in the list would leave them.
            ModMain::get().DbConn->exec(QStringLiteral("DELETE FROM post WHERE post_name = '张三'"));
            // Brings the list back to two rows for the next case's count.
            w.RequeryList();
            continue;
        }
        EXPECT_EQ(questions(), 0);
        const QString says = c.outcome == LargeWorkbook::Outcome::TooLarge
                                 ? QStringLiteral("内存不足，工作簿“%1”太大。")
                                 : QStringLiteral("无法读取Excel工作簿“%1”，文件可能已损坏。");
        EXPECT_EQ(
            told.toStdString(),
            (QStringLiteral("地址没有导入，地址簿没有改变。\n") + says.arg(QFileInfo(path).fileName())).toStdString());
        EXPECT_EQ(folder.read(QStringLiteral("post.mdb")), before);
        EXPECT_EQ(w.listModel()->rowCount(), 2);
    }
}

// Rows 2 to 20001 each have a cell in XFD, the last column a sheet has, which must be passed over.
// With ExcelCol=2 the seven fields are columns B to H, so F holds the postal code (30000 becomes
// 030000); row 20002 holds only the city in H and ends the import, leaving row 20003 out.
TEST_F(ExcelExchangeTest, ACellInTheLastColumnOfEveryRowIsPassedOver)
{
    folder.write(QStringLiteral("option.ini"), "[Envelope]\r\nExcelRow=2\r\nExcelCol=2\r\n");
    QByteArray rows = R"(<row r="1"><c r="B1" t="inlineStr"><is><t>单位</t></is></c></row>)";
    for (int r = 2; r <= 20001; ++r)
        rows += QStringLiteral(R"(<row r="%1"><c r="A%1"><v>%1</v></c><c r="B%1" t="inlineStr"><is><t>单位%1</t></is></c>)"
                               R"(<c r="F%1"><v>30000</v></c><c r="XFD%1" t="inlineStr"><is><t>远</t></is></c></row>)")
                    .arg(r)
                    .toUtf8();
    rows += R"(<row r="20002"><c r="H20002" t="inlineStr"><is><t>只有城市</t></is></c></row>)"
            R"(<row r="20003"><c r="B20003" t="inlineStr"><is><t>不导入</t></is></c></row>)";
    folder.write(QStringLiteral("xfd.xlsx"), ZipBuilder::workbook(rows).bytes());
    EXPECT_TRUE(importFile(folder.file(QStringLiteral("xfd.xlsx"))));
    const QStringList stored = book();
    ASSERT_EQ(stored.size(), 20000);
    EXPECT_EQ(stored.first(), QStringLiteral("单位2||||030000||"));
    EXPECT_EQ(stored.last(), QStringLiteral("单位20001||||030000||"));
}

TEST_F(ExcelExchangeTest, RowsWrittenOutOfOrderAreAllImported)
{
    // A script's export: rows 1, 2, 4, 3, 5 and nothing after them.
    QByteArray rows;
    for (const int r : {1, 2, 4, 3, 5})
        rows += QStringLiteral(
                    R"(<row r="%1"><c r="A%1" t="inlineStr"><is><t>单位%1</t></is></c>)"
                    R"(<c r="B%1" t="inlineStr"><is><t>姓名%1</t></is></c><c r="E%1"><v>10087%1</v></c></row>)")
                    .arg(r)
                    .toUtf8();
    folder.write(QStringLiteral("order.xlsx"), ZipBuilder::workbook(rows).bytes());
    EXPECT_TRUE(importFile(folder.file(QStringLiteral("order.xlsx"))));
    EXPECT_TRUE(told(QStringLiteral("数据已经全部导入")));
    QStringList expected;
    for (int r = 1; r <= 5; ++r)
        expected << QStringLiteral("单位%1|姓名%1|||10087%1||").arg(r);
    // Stored in row order 1 to 5 though row 4 came before row 3 in the file.
    EXPECT_EQ(book(), expected);
}

// A long import moves the main window's bar upward in at least three steps below its maximum of
// 1000; Esc while reading stops the import before any question, leaves the book as it was, tells
// the user as information and hides the bar.
TEST_F(ExcelExchangeTest, TheBarMovesWhileReadingAndEscStopsBeforeAnythingIsWritten)
{
    addNamed({"a", "b"});
    QList<QVariantList> rows;
    for (int r = 0; r < 3000; ++r)
        rows << QVariantList{QStringLiteral("北京市海淀区第%1中学").arg(r), QStringLiteral("张%1").arg(r), "", "",
                             100000 + r, QStringLiteral("中关村大街%1号").arg(r), "北京"};
    const QString path = sheet(QStringLiteral("long.xlsx"), rows);
    db.reset();
    ModMain::get().DbConn.reset();
    frmmain w;
    ASSERT_TRUE(w.Load());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* bar = w.findChild<QProgressBar*>(QStringLiteral("PBDb"));
    ASSERT_TRUE(bar);

    // Reading: the bar is shown and goes up in steps.
    QList<int> seen;
    // Only values seen while the bar is shown with its maximum of 1000 are recorded; the
    // connection is removed after the import.
    const auto watch = QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
        if (bar->isVisible() && bar->maximum() == 1000 && v > 0)
            seen << v;
    });
    dialogs().fileAnswers << path;
    dialogs().messageAnswers = {MsgBox::OK, MsgBox::Yes};
    w.menuItem(QStringLiteral("FileMenu"), 3)->trigger();
    QObject::disconnect(watch);
    EXPECT_EQ(w.listModel()->rowCount(), 3002);
    ASSERT_GE(seen.size(), 3);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // A first value below the maximum shows that the bar moved before the end.
    EXPECT_LT(seen.first(), 1000);

    // Esc while the workbook is read: nothing asked, nothing written, and the user is told so.
    const QByteArray before = folder.read(QStringLiteral("post.mdb"));
    dialogs().shown.clear();
    dialogs().fileAnswers << path;
    dialogs().messageAnswers = {MsgBox::OK, MsgBox::No};
    // Queued, so the key is sent only when the event loop runs again, once the import has started
    // reading.
    QTimer::singleShot(0, &w, [&] { QTest::keyClick(&w, Qt::Key_Escape); });
    w.menuItem(QStringLiteral("FileMenu"), 3)->trigger();
    EXPECT_EQ(questions(), 0);
    EXPECT_EQ(folder.read(QStringLiteral("post.mdb")), before);
    EXPECT_EQ(w.listModel()->rowCount(), 3002);
    ASSERT_TRUE(dialogs().lastMessage());
    EXPECT_EQ(dialogs().lastMessage()->text,
              QStringLiteral("地址没有导入，地址簿没有改变。\n已取消读取工作簿“long.xlsx”。"));
    EXPECT_EQ(dialogs().lastMessage()->icon(), int(MsgBox::Information));
    EXPECT_TRUE(bar->isHidden());
}

// However an import is refused, its message names the workbook by its file name, never by its
// folder; only Esc, the user's own choice, is told as information.
TEST_F(ExcelExchangeTest, EveryRefusalNamesTheWorkbookByItsFileName)
{
    addNamed({"a", "b"});
    // A folder long enough to break a message inside it, were the whole path shown.
    const QString dir = QStringLiteral("导入的工作簿/每月从各个分公司收集来的通讯录");
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        folder.write(dir + u'/' + name, bytes);
        return folder.file(dir + u'/' + name);
    };
    const auto shipped = [](const char* name) {
        QFile f(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/workbooks/") + QString::fromLatin1(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray address = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>单位</t></is></c>)"
                               R"(<c r="B1" t="inlineStr"><is><t>张三</t></is></c></row>)";
    const QByteArray good = ZipBuilder::workbook(address).bytes();
    ASSERT_TRUE(QDir().mkpath(folder.file(dir)));
    // Refused for memory: the last such case (number formats over the budget) is read in well under a second.
    const QList<LargeWorkbook> large = LargeWorkbook::all();
    // Searched from the end, so the last TooLarge case in the list is taken.
    const auto tooLarge = std::find_if(large.rbegin(), large.rend(), [](const LargeWorkbook& l) {
        return l.outcome == LargeWorkbook::Outcome::TooLarge;
    });
    ASSERT_NE(tooLarge, large.rend());
    ASSERT_TRUE(tooLarge->write(folder.file(dir + QStringLiteral("/超大的表.xlsx"))));
    QList<QVariantList> rows;
    for (int r = 0; r < 3000; ++r)
        rows << QVariantList{
            QStringLiteral("单位%1").arg(r), QStringLiteral("张%1").arg(r), "", "", 100000, "路", "北京"};
    // Three thousand rows, as in the Esc test above.
    const QString longBook = sheet(dir + QStringLiteral("/通讯录.xlsx"), rows);
    const QByteArray password = shipped("libreoffice-password.xls"), passwordX = shipped("libreoffice-password.xlsx");
    ASSERT_FALSE(password.isEmpty());
    ASSERT_FALSE(passwordX.isEmpty());

    const QString refused = QStringLiteral("地址没有导入，地址簿没有改变。\n");
    const struct {
        const char* name;
        QString path;
        QString says;
        int icon;
        // Only the Esc case sets esc; its message is Information, the no-address case Exclamation,
        // all others Critical.
        bool esc = false;
    } cases[] = {
        {"missing", folder.file(dir + QStringLiteral("/不在了.xlsx")),
         refused + QStringLiteral("无法打开文件“不在了.xlsx”。"), MsgBox::Critical},
        {"not a workbook", put(QStringLiteral("名单.xlsx"), "单位,姓名\r\n北京,张三\r\n"),
         refused + QStringLiteral("文件“名单.xlsx”不是Excel工作簿(.xlsx或.xls)。"), MsgBox::Critical},
        {"damaged", put(QStringLiteral("坏的.xlsx"), good.left(good.size() * 2 / 3)),
         refused + QStringLiteral("无法读取Excel工作簿“坏的.xlsx”，文件可能已损坏。"), MsgBox::Critical},
        {"password, .xls", put(QStringLiteral("加密.xls"), password),
         refused + QStringLiteral("工作簿有密码保护，不能读取“加密.xls”。请在电子表格程序中取消密码后再导入。"),
         MsgBox::Critical},
        {"password, .xlsx", put(QStringLiteral("加密.xlsx"), passwordX),
         refused + QStringLiteral("工作簿有密码保护，不能读取“加密.xlsx”。请在电子表格程序中取消密码后再导入。"),
         MsgBox::Critical},
        {"Esc while reading", longBook, refused + QStringLiteral("已取消读取工作簿“通讯录.xlsx”。"),
         MsgBox::Information, true},
        {"too large", folder.file(dir + QStringLiteral("/超大的表.xlsx")),
         refused + QStringLiteral("内存不足，工作簿“超大的表.xlsx”太大。"), MsgBox::Critical},
        {"no address", put(QStringLiteral("空的.xlsx"), ZipBuilder::workbook(QByteArray()).bytes()),
         QStringLiteral("工作簿“空的.xlsx”从第1行第1列起没有找到地址，地址簿没有改变。"), MsgBox::Exclamation},
    };
    db.reset();
    ModMain::get().DbConn.reset();
    frmmain w;
    ASSERT_TRUE(w.Load());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QByteArray before = folder.read(QStringLiteral("post.mdb"));
    ASSERT_FALSE(before.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().shown.clear();
        dialogs().fileAnswers << c.path;
        dialogs().messageAnswers = {MsgBox::OK, MsgBox::No};
        if (c.esc)
            QTimer::singleShot(0, &w, [&] { QTest::keyClick(&w, Qt::Key_Escape); });
        w.menuItem(QStringLiteral("FileMenu"), 3)->trigger();
        ASSERT_TRUE(dialogs().lastMessage());
        const ScriptedDialogs::Shown& told = *dialogs().lastMessage();
        EXPECT_EQ(told.text.toStdString(), c.says.toStdString());
        // No part of the folder and no slash appears in the text.
        EXPECT_FALSE(told.text.contains(QStringLiteral("分公司")) || told.text.contains(u'/'));
        EXPECT_EQ(told.icon(), c.icon);
        EXPECT_EQ(told.title, QStringLiteral("提示"));
        EXPECT_EQ(questions(), 0);
        EXPECT_EQ(folder.read(QStringLiteral("post.mdb")), before);
        EXPECT_EQ(w.listModel()->rowCount(), 2);
    }
}

// Fields over 32767 characters, the most a cell holds, are cut to that length, and a second
// message names the addresses cut by company/name: the first five and a total of 8. Text shaped
// like the workbook format's _xHHHH_ character escape must read back literally.
TEST_F(ExcelExchangeTest, ExportCutsTooLongFieldsNamesTheirAddressesAndKeepsEscapeLikeText)
{
    // 33000 characters, longer than a cell holds.
    const QString longAddress = QStringLiteral("长").repeated(33000);
    for (int i = 1; i <= 7; ++i)
        add({QStringLiteral("单位%1").arg(i), QStringLiteral("张%1").arg(i), "", "", "100000", longAddress, "北京"});
    // A row with neither company nor name, still counted among the eight.
    add({"", "", QString(40000, QLatin1Char('x')), "", "", "", ""}); // no company, no name
    add({QStringLiteral("_x0041_公司"), QStringLiteral("_x005F_x0041__x4e2d_"), "", "", "", "a_x000D_b", ""});
    const QString path = folder.file(QStringLiteral("cut.xlsx"));
    dialogs().fileAnswers << path;
    ExcelExchange::excelOutput(nullptr, &bar);

    const QStringList told = dialogs().messages();
    ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
    EXPECT_EQ(told.at(0), QStringLiteral("数据已经全部导出"));
    EXPECT_EQ(told.at(1), QStringLiteral("以下地址有超过32767个字符的内容，在工作簿中只写了前32767个字符：\n"
                                         "单位1/张1、单位2/张2、单位3/张3、单位4/张4、单位5/张5等8个"));

    QString error;
    const auto back = SheetReader::open(path, &error);
    ASSERT_TRUE(back) << error.toStdString();
    // Row 2 is the first address under the title row, column 6 its address.
    EXPECT_EQ(back->cellText(2, 6), longAddress.left(32767));
    EXPECT_EQ(back->cellText(2, 7), QStringLiteral("北京"));
    // Row 9 is the eighth address, whose third field was 40000 characters long.
    EXPECT_EQ(back->cellText(9, 3), QString(32767, QLatin1Char('x')));
    EXPECT_EQ(back->cellText(10, 1), QStringLiteral("_x0041_公司"));
    EXPECT_EQ(back->cellText(10, 2), QStringLiteral("_x005F_x0041__x4e2d_"));
    EXPECT_EQ(back->cellText(10, 6), QStringLiteral("a_x000D_b"));
}
} // namespace
