#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "TempProgramFolder.h"
#include "TestWorkbook.h"
#include "XlsxReader.h"

#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SheetReader.h"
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

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

const QStringList Headers = {"单位", "姓名", "职务", "电话", "邮编", "地址", "城市"};
const QString Question = QStringLiteral("你确定将在当前数据中追加数据？否则将清空当前数据库!!!");

class ExcelExchangeTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    std::shared_ptr<Database> db;
    QProgressBar bar;
    int rebuilt = 0;

    void SetUp() override
    {
        db = Database::create(folder.file(QStringLiteral("post.mdb")));
        ModMain::get().DbConn = db;
        bar.hide();
    }

    ScriptedDialogs& dialogs() { return folder.dialogs(); }

    void add(const QVariantList& fields) { DatabaseFixture::addAddress(*db, fields); }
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
    QStringList names()
    {
        QStringList out;
        for (const QString& row : book())
            out << row.section(QLatin1Char('|'), 1, 1);
        return out;
    }

    bool importFile(const QString& path, QList<int> answers = {})
    {
        dialogs().fileAnswers << path;
        dialogs().messageAnswers = answers;
        return ExcelExchange::excelInput(nullptr, &bar, [this] { ++rebuilt; });
    }
    bool told(const QString& text) const
    {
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
    add({QStringLiteral("北京大学"), QStringLiteral("张三"), QStringLiteral("教授"), QStringLiteral("010-62751234"),
         QStringLiteral("100871"), QStringLiteral("海淀区颐和园路5号"), QStringLiteral("北京")});
    add({QStringLiteral("邮局"), QStringLiteral("李四"), QVariant(), QStringLiteral("0571-8888"),
         QStringLiteral("030000"), QStringLiteral("001号"), QVariant()});
    ModMain& mm = ModMain::get();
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
    const auto cells = xlsx.cells();
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < cells.at(r).size(); ++c)
            if (!cells.at(r).at(c).text.isEmpty())
                EXPECT_NE(cells.at(r).at(c).type, QString()) << "a number at " << r << "," << c;
    EXPECT_EQ(cells.at(2).at(5).numberFormat, QStringLiteral("@"));

    QString error;
    const auto back = SheetReader::open(path, &error);
    ASSERT_TRUE(back) << error.toStdString();
    for (int r = 0; r < expected.size(); ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(back->cellText(r + 1, c + 1), expected.at(r).at(c));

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
        if (c.firstRow == 3) // the two rows above the start cell hold other things
            rows.prepend({"表头"}), rows.prepend({"通讯录"});
        const QString path = sheet(QStringLiteral("import.xlsx"), rows, 1, c.firstColumn);
        EXPECT_TRUE(importFile(path));
        EXPECT_EQ(book().join(QLatin1Char('\n')).toStdString(), c.expected.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(questions(), 0); // the book was empty
        EXPECT_EQ(dialogs().lastMessage()->text, QStringLiteral("数据已经全部导入"));
    }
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
        EXPECT_EQ(rebuilt, c.changed ? c.imports : 0);
        EXPECT_EQ(questions(), c.imports);
        EXPECT_EQ(told(QStringLiteral("数据已经全部导入")), c.changed);
    }
    const ScriptedDialogs::Shown* question = nullptr;
    for (const auto& s : dialogs().shown)
        if (s.text == Question)
            question = &s;
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title, QStringLiteral("重要提示"));
    EXPECT_EQ(question->buttons(), int(MsgBox::YesNo));
    EXPECT_TRUE(question->style & MsgBox::EscapeCancels);
}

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
    EXPECT_FALSE(ExcelExchange::excelInput(nullptr, &bar));
    EXPECT_EQ(dialogs().shown.size(), shown + 2); // the notice and the dialog
}

TEST_F(ExcelExchangeTest, ImportFromAnOldBinaryWorkbook)
{
    folder.write(QStringLiteral("option.ini"), "[Envelope]\r\nExcelRow=2\r\nExcelCol=1\r\n");
    EXPECT_TRUE(importFile(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/addresses.xls")));
    EXPECT_EQ(book(), QStringList({"北京大学|张三|教授|13800138000|100871|海淀区颐和园路5号|北京",
                                   "上海图书馆|李四||021-64455555|030000|淮海中路1555号|上海"}));
}

TEST_F(ExcelExchangeTest, TheFileMenuItemsRunExportAndImport)
{
    addNamed({"a", "b"});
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

} // namespace
