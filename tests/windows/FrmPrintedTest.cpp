/*
 * Checks the window that lists the printed-envelope history: what it shows on opening, its date
 * and kind filters, how it rejects a bad date, Reset, Clear, spreadsheet export, printing, and how
 * the main window opens it. SetUp stores nine rows in a new database and installs it as ModMain's
 * shared connection before any window exists, so each FrmPrinted built in a test reads exactly
 * those rows. The helpers set the filter controls the way a user does and then call Search.
 * Answers to message boxes and file dialogs are queued in the folder's dialog recorder before the
 * action that asks, and the shown dialogs are read back afterwards.
 */
#include <gtest/gtest.h>

#include "FakePrinter.h"
#include "TempProgramFolder.h"
#include "UserInput.h"
#include "XlsxReader.h"

#include "platform/Dialogs.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "controls/Calendar.h"
#include "controls/FlatButton.h"
#include "windows/FrmPrinted.h"
#include "windows/ModalWindows.h"
#include "windows/PrintedListModel.h"
#include "windows/frmmain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

namespace {

// The three kind texts used in both the stored rows and the filters; EMS is also the kind the
// combo box shows when the window opens.
const QString EMS = QStringLiteral("特快专递信封");
const QString C5 = QStringLiteral("C5号标准信封");
const QString DL = QStringLiteral("DL号标准信封");

// A history of nine rows over three days and three kinds, one with a kind holding a quote and
// one whose date is not a date. The unit names the row.
class FrmPrintedTest : public ::testing::Test {
protected:
    // Holds the database file and the dialog recorder that every test queues answers into and
    // reads messages from.
    TempProgramFolder folder;
    std::shared_ptr<Database> db;

    void SetUp() override
    {
        // A new database for each test, set as ModMain's DbConn before any window is built,
        // because the window fills its list as soon as it is constructed (the title is checked
        // straight after construction).
        db = Database::create(folder.file(QStringLiteral("post.mdb")));
        ModMain::get().DbConn = db;
        add("u1", "2026-03-01", EMS);
        add("u2", "2026-03-01", C5);
        add("u3", "2026-03-02", EMS);
        add("u4", "2026-03-02", DL);
        add("u5", "2026-03-02", C5);
        add("u6", "2026-03-03", EMS);
        add("u7", "2026-03-03", DL);
        // u8's kind embeds quotes and an OR clause, so it only matches when the filter treats the
        // kind as literal text: a C5 search returns u2 and u5 but not u8, while a search for this
        // exact text returns u8 alone.
        add("u8", "2026-03-03", QStringLiteral("C5号' OR '1'='1"));
        // A date that is not a date: it is listed as stored, never falls inside a date range, and
        // is still found by a kind-only search.
        add("u9", "昨天", EMS);
    }

    // Binds every value as a parameter; all rows share one name and postcode, so the unit is the
    // only field that tells them apart.
    void add(const char* unit, const char* date, const QString& type)
    {
        db->exec(QStringLiteral("INSERT INTO prnted (printed_unit, printed_name, printed_date, printed_type, printed_code) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {QString::fromLatin1(unit), QStringLiteral("张三"), QString::fromUtf8(date), type,
                  QStringLiteral("010000")});
    }

    // Counts rows in the table itself rather than in the window's model, so Clear can be checked
    // against what is really stored.
    int stored() { return db->scalar(QStringLiteral("SELECT count(*) FROM prnted")).toInt(); }

    // The Unit column of each model row in display order; this is the list every filter case
    // compares.
    static QStringList units(const FrmPrinted& w)
    {
        QStringList out;
        for (int r = 0; r < w.model()->rowCount(); ++r)
            out << w.model()->text(r, PrintedListModel::Unit);
        return out;
    }

    static void date(Calendar* box, const char* text)
    {
        // Texts with slashes are typed key by key, so the box's own input handling sees them
        // exactly as it would a user's typing.
        const QString t = QString::fromLatin1(text);
        // The box refuses a typed "-": a date with dashes reaches it only through its Text property.
        if (t.contains(QLatin1Char('-')))
            box->setText(t);
        else
            typeInto(box->textBox(), t);
    }

    // Sets the filter controls as a user does; a kind of nullptr leaves ChkType off.
    static void filter(FrmPrinted& w, const char* from, const char* to, const QString* kind)
    {
        // The window is shown before any control is set, so the typing helpers act on visible
        // widgets.
        w.show();
        // ChkDate is ticked exactly when a start date is given; without one the boxes keep
        // whatever dates an earlier case left in them.
        tick(w.ChkDate, from != nullptr);
        if (from) {
            date(w.Calendar1, from);
            date(w.Calendar2, to);
        }
        if (kind)
            typeInto(w.ComboEnvelope, *kind);
        // The tick is set after the kind is typed, so the case's wish for ChkType holds whatever
        // the typing did to it.
        tick(w.ChkType, kind != nullptr);
    }
};

// On opening, the list holds all nine rows in stored order and ChkType is already ticked on EMS,
// so a Search with nothing changed filters by kind.
TEST_F(FrmPrintedTest, OpensOnTheWholeTableWithTheKindFilterTicked)
{
    FrmPrinted w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("已打印信封数:9"));
    EXPECT_EQ(units(w), QStringList({"u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9"}));
    EXPECT_TRUE(w.ChkType->isChecked());
    EXPECT_FALSE(w.ChkDate->isChecked());
    // The kind list offers six entries.
    EXPECT_EQ(w.ComboEnvelope->count(), 6);
    EXPECT_EQ(w.ComboEnvelope->currentText(), EMS);
    // Both calendars start on today's date written with slashes, unlike the dashed dates that are
    // stored.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    EXPECT_EQ(w.Calendar1->text().toString(), today);
    EXPECT_EQ(w.Calendar2->text().toString(), today);
    // Numbers from 1, dates as stored text, a date that is not one as stored.
    EXPECT_EQ(w.model()->text(0, PrintedListModel::Number), QStringLiteral("1"));
    EXPECT_EQ(w.model()->text(8, PrintedListModel::Number), QStringLiteral("9"));
    EXPECT_EQ(w.model()->text(0, PrintedListModel::Date), QStringLiteral("2026-03-01"));
    EXPECT_EQ(w.model()->text(8, PrintedListModel::Date), QStringLiteral("昨天"));
    // Column 6 of the header is the postcode column.
    EXPECT_EQ(w.model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("邮政编码"));

    // Searching at once takes the EMS rows only.
    ASSERT_TRUE(w.Search());
    // u9 is kept: only the kind filter is on, so its unreadable date plays no part.
    EXPECT_EQ(units(w), QStringList({"u1", "u3", "u6", "u9"}));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("已打印信封数:4"));
}

TEST_F(FrmPrintedTest, FilterTable)
{
    // A null from or to turns the date filter off and a null kind leaves ChkType unticked. The
    // range includes both ends: the second and third days give u3 to u8. Unpadded month and day
    // match the same three rows as padded ones. A start after the end gives an empty list rather
    // than an error. Dashed dates given through the Text property are accepted as well.
    const struct Case {
        const char* what;
        const char* from;
        const char* to;
        const QString* kind;
        QStringList units;
    } cases[] = {
        {"no filter", nullptr, nullptr, nullptr, {"u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9"}},
        {"kind", nullptr, nullptr, &C5, {"u2", "u5"}},
        {"dates, both ends in", "2026/03/02", "2026/03/03", nullptr, {"u3", "u4", "u5", "u6", "u7", "u8"}},
        {"dates and kind", "2026/03/01", "2026/03/02", &EMS, {"u1", "u3"}},
        {"one day", "2026/3/2", "2026/3/2", nullptr, {"u3", "u4", "u5"}},
        {"start after end", "2026/03/03", "2026/03/01", nullptr, {}},
        {"dashes", "2026-03-03", "2026-03-03", &DL, {"u7"}},
    };
    // One window is reused for every case, so each case also shows that the previous case's filter
    // does not carry over.
    FrmPrinted w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filter(w, c.from, c.to, c.kind);
        // Search returns true for valid input even when no row matches.
        ASSERT_TRUE(w.Search());
        EXPECT_EQ(units(w), c.units);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("已打印信封数:%1").arg(c.units.size()));
    }
    // A kind text with quotes is a value, never SQL.
    const QString quoted = QStringLiteral("C5号' OR '1'='1");
    filter(w, nullptr, nullptr, &quoted);
    ASSERT_TRUE(w.Search());
    EXPECT_EQ(units(w), QStringList({"u8"}));
    const QString quote = QStringLiteral("'");
    // A lone quote matches nothing, and neither it nor any earlier case raises a message box.
    filter(w, nullptr, nullptr, &quote);
    ASSERT_TRUE(w.Search());
    EXPECT_EQ(units(w), QStringList());
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
}

// Month 13 and day 40: Search fails with one message, the nine rows already listed stay, and the
// window's filter is left without a date range.
TEST_F(FrmPrintedTest, ABadDateIsReportedAndTheListKept)
{
    FrmPrinted w;
    filter(w, "2026/03/02", "2026/13/40", nullptr);
    EXPECT_FALSE(w.Search());
    EXPECT_EQ(folder.dialogs().messages(), QStringList({QStringLiteral("请输入正确的日期。")}));
    EXPECT_EQ(w.model()->rowCount(), 9);
    EXPECT_FALSE(w.filter().byDate());
}

// Typed in and searched as a user does: the mistyped date is still there, selected, in the
// box that holds it.
TEST_F(FrmPrintedTest, AMistypedDateIsKeptSelectedForCorrection)
{
    const struct {
        const char* what;
        const char* from;
        const char* to;
        // Selects which calendar holds the invalid text in this case: month 13 in the first box, a
        // 30th of February in the second.
        int bad; // 1 or 2
    } cases[] = {
        {"first box", "2026/13/01", "2026/03/02", 1},
        {"second box", "2026/03/01", "2026/2/30", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder and its recorder outlive each window in this loop, so the messages recorded
        // by the previous case are cleared first.
        folder.dialogs().shown.clear();
        FrmPrinted w;
        w.show();
        w.activateWindow();
        // The window must be active for real clicks and keys to reach it and for the focus check
        // at the end to mean anything.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.ChkDate, Qt::LeftButton, {}, QPoint(8, w.ChkDate->height() / 2));
        ASSERT_TRUE(w.ChkDate->isChecked());
        for (auto [box, text] : {std::pair{w.Calendar1, c.from}, std::pair{w.Calendar2, c.to}}) {
            QTest::mouseClick(box->textBox(), Qt::LeftButton);
            // Select-all and Delete empty the box first, so the typed text replaces today's date
            // instead of being added to it.
            box->textBox()->selectAll();
            QTest::keyClick(box->textBox(), Qt::Key_Delete);
            QTest::keyClicks(box->textBox(), QString::fromLatin1(text));
        }
        // The search is started by a real click on the button, which only works if the button is
        // visible and enabled.
        ASSERT_TRUE(w.ctBtnSearch->isVisible() && w.ctBtnSearch->isEnabled());
        QTest::mouseClick(w.ctBtnSearch, Qt::LeftButton);
        EXPECT_EQ(folder.dialogs().messages(), QStringList({QStringLiteral("请输入正确的日期。")}));
        Calendar* bad = c.bad == 1 ? w.Calendar1 : w.Calendar2;
        const QString typed = QString::fromLatin1(c.bad == 1 ? c.from : c.to);
        EXPECT_EQ(bad->text().toString(), typed);
        EXPECT_EQ(bad->textBox()->selectedText(), typed);
        // After the message, the invalid text is still in its box, fully selected, with keyboard
        // focus there so the user can retype it.
        EXPECT_TRUE(bad->textBox()->hasFocus());
    }
}

// Choosing an entry ticks ChkType, even when the entry chosen is the one already current, so the
// tick does not depend only on the index changing.
TEST_F(FrmPrintedTest, ChoosingAKindTicksTheKindFilter)
{
    FrmPrinted w;
    w.show();
    tick(w.ChkType, false);
    choose(w.ComboEnvelope, 3);
    EXPECT_EQ(w.ComboEnvelope->currentIndex(), 3);
    EXPECT_TRUE(w.ChkType->isChecked());
    // The same entry chosen again.
    tick(w.ChkType, false);
    choose(w.ComboEnvelope, 3);
    EXPECT_TRUE(w.ChkType->isChecked());
}

// Reset brings back all nine rows but leaves the date tick, the typed dates and the chosen kind
// exactly as they were set.
TEST_F(FrmPrintedTest, ResetShowsEverythingAndKeepsTheControls)
{
    FrmPrinted w;
    filter(w, "2026/03/01", "2026/03/01", &C5);
    ASSERT_TRUE(w.Search());
    ASSERT_EQ(w.model()->rowCount(), 1);
    w.Reset();
    EXPECT_EQ(w.model()->rowCount(), 9);
    EXPECT_TRUE(w.ChkDate->isChecked());
    EXPECT_EQ(w.Calendar1->text().toString(), QStringLiteral("2026/03/01"));
    EXPECT_EQ(w.ComboEnvelope->currentText(), C5);
}

// Clear asks first. Cancel leaves both the table and the filtered list of two C5 rows as they are.
// OK empties the whole table, not just the filtered rows, and the list and the title both drop to
// zero.
TEST_F(FrmPrintedTest, ClearDeletesTheWholeHistoryOnlyAfterOK)
{
    FrmPrinted w;
    filter(w, nullptr, nullptr, &C5);
    ASSERT_TRUE(w.Search());

    // Each queued answer is used by the next message box shown.
    folder.dialogs().messageAnswers = {MsgBox::Cancel};
    EXPECT_FALSE(w.Clear());
    EXPECT_EQ(stored(), 9);
    EXPECT_EQ(w.model()->rowCount(), 2);
    const auto* asked = folder.dialogs().lastMessage();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->text, QStringLiteral("确定清空已打印记录?"));
    EXPECT_EQ(asked->title, QStringLiteral("清空打印记录"));
    EXPECT_EQ(asked->buttons(), int(MsgBox::OKCancel));
    EXPECT_EQ(asked->icon(), int(MsgBox::Exclamation));

    folder.dialogs().messageAnswers = {MsgBox::OK};
    EXPECT_TRUE(w.Clear());
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("已打印信封数:0"));
}

// The temporary trigger aborts only the deletion of u9. Because Clear runs in one transaction, the
// other eight deletions are undone too, and the window reports the failure and still lists all
// nine rows.
TEST_F(FrmPrintedTest, ClearIsOneTransaction)
{
    // A trigger that refuses the last row's deletion: nothing is deleted.
    db->exec(QStringLiteral("CREATE TEMP TRIGGER keep_u9 BEFORE DELETE ON prnted WHEN old.printed_unit = 'u9' "
                            "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    FrmPrinted w;
    folder.dialogs().messageAnswers = {MsgBox::OK};
    EXPECT_FALSE(w.Clear());
    EXPECT_EQ(stored(), 9);
    EXPECT_EQ(w.model()->rowCount(), 9);
    EXPECT_TRUE(folder.dialogs().lastMessage()->text.startsWith(QStringLiteral("打印记录没有清空")));
}

TEST_F(FrmPrintedTest, ExportWritesEveryColumnOfTheFilteredRows)
{
    // The seeded rows are removed so the export holds a single known row with every exported
    // column filled.
    db->exec(QStringLiteral("DELETE FROM prnted"));
    QVariantList ems;
    // Values in the same order as the column list of the INSERT below.
    for (const char* v : {"单位", "姓名", "职务", "电话", "010000", "地址", "物品", "g1", "g2", "g3", "1", "2", "3",
                          "100", "发件人", "交寄人", "特快专递信封", "是", "2026-03-04"})
        ems << QString::fromUtf8(v);
    db->exec(QStringLiteral("INSERT INTO prnted (printed_unit, printed_name, printed_headship, printed_tel, "
                            "printed_code, printed_addr, printed_inside, printed_goods1, printed_goods2, "
                            "printed_goods3, printed_goodsnum1, printed_goodsnum2, printed_goodsnum3, "
                            "printed_goodsvalue, printed_user, printed_Carrier, printed_type, printed_price, "
                            "printed_date) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             ems);
    // A C5 row on the same day, which the EMS filter must leave out of the file.
    add("c5", "2026-03-04", C5);

    FrmPrinted w;
    ASSERT_TRUE(w.Search()); // EMS only
    const QString path = folder.file(QStringLiteral("历史.xlsx"));
    // The answer has spaces around it and no extension; Export trims it and adds .xlsx, so the
    // file lands at the path built just above.
    folder.dialogs().fileAnswers = {QStringLiteral("  ") + folder.file(QStringLiteral("历史")) + QStringLiteral(" ")};
    ASSERT_TRUE(w.Export());
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
    const auto& save = folder.dialogs().shown.first();
    EXPECT_EQ(save.kind, QStringLiteral("save"));
    EXPECT_EQ(save.title, QStringLiteral("导出打印记录到Excel..."));

    const XlsxReader r(path);
    ASSERT_TRUE(r.isValid());
    const auto rows = r.texts();
    ASSERT_EQ(rows.size(), 2);
    // The header both equals exportHeaders and is spelled out in full. Its order differs from the
    // table's: date and type come first, the 交寄人 column is filled from printed_Carrier and 发件人
    // from printed_user, and 是否保价 comes last, filled from printed_price.
    EXPECT_EQ(rows[0], PrintedHistory::exportHeaders());
    EXPECT_EQ(rows[0].join(QLatin1Char(',')),
              QStringLiteral("日期,类型,单位,姓名,职务,电话,邮编,地址,EMS内容选项,物品一名称,物品二名称,物品三名称,"
                             "物品一数量,物品二数量,物品三数量,物品价值,交寄人,发件人,是否保价"));
    EXPECT_EQ(rows[1], QStringList({"2026-03-04", "特快专递信封", "单位", "姓名", "职务", "电话", "010000", "地址", "物品",
                                    "g1", "g2", "g3", "1", "2", "3", "100", "交寄人", "发件人", "是"}));
    const auto cells = r.cells();
    // The postcode cell is a text cell with the "@" format, so 010000 keeps its leading zero
    // instead of becoming a number.
    EXPECT_EQ(cells[1][6].numberFormat, QStringLiteral("@"));
    EXPECT_EQ(cells[1][6].type, QStringLiteral("s"));
}

// A day with no rows: Export still succeeds, writes a file holding only the header, and shows one
// notice. The upper-case extension is accepted as given.
TEST_F(FrmPrintedTest, ExportOfNothingSaysSoAndWritesTheHeader)
{
    FrmPrinted w;
    filter(w, "2030/01/01", "2030/01/01", nullptr);
    ASSERT_TRUE(w.Search());
    const QString path = folder.file(QStringLiteral("empty.XLSX"));
    folder.dialogs().fileAnswers = {path};
    ASSERT_TRUE(w.Export());
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_EQ(folder.dialogs().lastMessage()->text, QStringLiteral("当前记录为空!!!"));
    EXPECT_EQ(folder.dialogs().lastMessage()->title, QStringLiteral("提示"));
    EXPECT_EQ(XlsxReader(path).texts(), QList<QStringList>({PrintedHistory::exportHeaders()}));
}

// An address of 33000 characters is over the 32767 characters one worksheet cell can hold. The
// file keeps the first 32767, and the message names the record by unit and name.
TEST_F(FrmPrintedTest, ExportCutsATooLongFieldAndSaysWhichRecord)
{
    db->exec(QStringLiteral("DELETE FROM prnted"));
    const QString longAddress = QStringLiteral("长").repeated(33000);
    db->exec(QStringLiteral("INSERT INTO prnted (printed_unit, printed_name, printed_addr, printed_type, printed_date) "
                            "VALUES (?,?,?,?,?)"),
             {QStringLiteral("北京大学"), QStringLiteral("张三"), longAddress, QStringLiteral("C5号信封"),
              QStringLiteral("2026-03-04")});
    FrmPrinted w;
    filter(w, "2026/03/04", "2026/03/04", nullptr);
    ASSERT_TRUE(w.Search());
    const QString path = folder.file(QStringLiteral("long.xlsx"));
    folder.dialogs().fileAnswers = {path};
    ASSERT_TRUE(w.Export());
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_EQ(folder.dialogs().lastMessage()->text,
              QStringLiteral("以下记录有超过32767个字符的内容，在工作簿中只写了前32767个字符：\n北京大学/张三"));
    const auto rows = XlsxReader(path).texts();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(7), longAddress.left(32767));
}

TEST_F(FrmPrintedTest, ACancelledOrFailedExportWritesNothing)
{
    FrmPrinted w;
    // An empty answer means the save dialog was cancelled: Export returns false, shows no message
    // and writes no file.
    folder.dialogs().fileAnswers = {QString()};
    EXPECT_FALSE(w.Export());
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files), QStringList());

    // A path under /proc cannot be created, so Export fails and reports it once.
    folder.dialogs().fileAnswers = {QStringLiteral("/proc/no/such/folder/out.xlsx")};
    EXPECT_FALSE(w.Export());
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_TRUE(folder.dialogs().lastMessage()->text.startsWith(QStringLiteral("打印记录没有导出")));
}

TEST_F(FrmPrintedTest, PrintsTheListLandscapeWithItsTitle)
{
    // Catches printer output for the length of this test, so the pages can be inspected instead of
    // printed.
    FakePrinterScope printer;
    FrmPrinted w;
    ASSERT_TRUE(w.Search());
    // One landscape page: the title first, then the nine column headers, then only EMS rows (u6
    // in, u2 out), and a page-number footer last.
    EXPECT_TRUE(w.PrintList());
    ASSERT_EQ(printer.backend->layouts.size(), 1);
    EXPECT_EQ(printer.backend->layouts[0].orientation(), QPageLayout::Landscape);
    const QStringList texts = printer.backend->out.texts();
    EXPECT_EQ(texts.value(0), QStringLiteral("已打印记录"));
    EXPECT_EQ(texts.mid(1, 9), QStringList({"序号", "日期", "单位", "姓名", "职务", "电话", "邮政编码", "地址", "类型"}));
    EXPECT_TRUE(texts.contains(QStringLiteral("u6")));
    EXPECT_FALSE(texts.contains(QStringLiteral("u2")));
    EXPECT_EQ(texts.last(), QStringLiteral("第 1 页"));
}

TEST_F(FrmPrintedTest, TheToolbarKeyAndTheMenuItemOpenTheWindow)
{
    QStringList opened;
    // The runner records window names instead of opening the windows; Restore puts the default
    // back when the test ends, even after a failed assertion.
    ModalWindows::setRunner([&](const QString& name, QWidget*) { opened << name; });
    struct Restore {
        ~Restore() { ModalWindows::setRunner(nullptr); }
    } restore;
    frmmain m;
    // Toolbar button 13 with key "printed" and item 4 of the edit menu both open the same history
    // window.
    m.ovkToolbar1_ButtonClick(13, QStringLiteral("printed"));
    m.menuItem(QStringLiteral("Editmenu"), 4)->trigger();
    EXPECT_EQ(opened, QStringList({"FrmPrinted", "FrmPrinted"}));
}

} // namespace
