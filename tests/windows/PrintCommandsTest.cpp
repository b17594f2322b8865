/*
 * Checks the main window's print commands on a ten-address book. It covers how rows are gathered
 * into the print job, the question asked before printing all, what reaches the printer and the
 * prnted history table, the no-printer message, routing from the toolbar and menu, and the
 * unexpected-error box. The fixture copies the C5 ini, writes option.ini, fills the post table and
 * the sender record, and loads the window over that folder. RecordingSteps stand in for the engine
 * where only the order of calls matters; the envelope tests use a fake printer and read the
 * history back. TearDown clears the installed steps and modal runner so that none carries into the
 * next test.
 */
#include <gtest/gtest.h>

#include "FakePrinter.h"
#include "TempProgramFolder.h"

#include "platform/Dialogs.h"
#include "shell/AddressRecordset.h"
#include "shell/AppVersion.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"
#include "windows/AddressListModel.h"
#include "windows/ModalWindows.h"
#include "windows/PrintCommands.h"
#include "windows/frmmain.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// Records the calls of the print commands; the engine answers `printed`.
class RecordingSteps : public PrintSteps {
public:
    QStringList calls;
    bool printed = true;
    // Holds PrintCount as it was when the engine ran, which shows the job was filled before
    // printing.
    int countAtPrint = -1;
    bool PrintEnvelopes(QWidget*) override
    {
        calls << QStringLiteral("print");
        countAtPrint = ModMain::get().PrintCount;
        // Tests set this to false to check that nothing goes on to save after a failed print.
        return printed;
    }
    bool SavePrinted(QWidget*) override
    {
        calls << QStringLiteral("save");
        return true;
    }
};

// A book of ten addresses, four of them with "分部" in the company, on the C5 kind, and the
// main window loaded over it.
class PrintCommandsTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    std::unique_ptr<frmmain> w;

    void SetUp() override
    {
        ASSERT_TRUE(folder.copyFromBuild(QStringLiteral("ini/C5.ini")));
        folder.write(QStringLiteral("option.ini"), "[font]\r\ntxtpricespace=7\r\n[printstate]\r\nkey=2\r\n");
        auto db = Database::create(folder.file(QStringLiteral("post.mdb")));
        for (int i = 0; i < 10; ++i) {
            // i % 3 == 1 gives 1, 4 and 7; adding 9 makes four branch companies, which is why a
            // "分部" search leaves four rows.
            const bool branch = i % 3 == 1 || i == 9; // 1, 4, 7, 9
            db->exec(QStringLiteral("INSERT INTO post (post_unit, post_name, post_headship, post_tel, post_code, "
                                    "post_addr, post_city) VALUES (?,?,?,?,?,?,?)"),
                     {QStringLiteral("公司%1%2").arg(i).arg(branch ? QStringLiteral("分部") : QString()),
                      QStringLiteral("收件人%1").arg(i), QStringLiteral("经理"), QStringLiteral("010-%1").arg(i),
                      QStringLiteral("10000%1").arg(i), QStringLiteral("北京路%1号").arg(i), QStringLiteral("北京")});
        }
        SenderStore(db).save({QStringLiteral("寄件地址"), QStringLiteral("寄件公司"), QStringLiteral("寄件人"),
                              QStringLiteral("518057"), QStringLiteral("0755"), QString()});
        db->close();
        w = std::make_unique<frmmain>();
        ASSERT_TRUE(w->Load());
        ASSERT_EQ(ModMain::get().CurrentKind, 2);
    }

    void TearDown() override
    {
        PrintCommands::setSteps(nullptr);
        ModalWindows::setRunner(nullptr);
        w.reset();
    }

    void search(const QString& unit)
    {
        ModMain::get().PostRs->setFilter(AddressFilter::contains(QString(), unit));
        // Rebuilds the list from the filtered recordset, so row numbers afterwards count only the
        // matching rows.
        w->RefillList();
    }

    // Selects the rows in the order given; the last becomes the current item.
    void select(const QList<int>& rows)
    {
        QItemSelectionModel* sel = w->listView()->selectionModel();
        // clearSelection leaves the current index alone, so an empty list leaves nothing selected
        // while some row may still be current.
        sel->clearSelection();
        for (int r : rows)
            sel->setCurrentIndex(w->listModel()->index(r, AddressListModel::Name),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QStringList column(const char* sql)
    {
        QStringList out;
        for (const auto& row : ModMain::get().DbConn->query(QString::fromUtf8(sql)).rows)
            out << row.value(0).toString();
        return out;
    }

    // A one-row job that shows whether a collector replaced the job or left it in place.
    static PrintRows oldJob() { return {{QStringLiteral("旧单位"), QStringLiteral("旧姓名")}}; }
};

TEST_F(PrintCommandsTest, CollectorsTakeTheListInListOrder)
{
    struct Case {
        const char* search; // company text the list is narrowed to, or ""
        QList<int> selected; // rows, in the order clicked; {-1} selects all
    } cases[] = {
        {"", {}}, {"", {7, 2, 5}}, {"", {-1}}, {"分部", {}}, {"分部", {3, 0}}, {"分部", {-1}},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.search) + " selection " + std::to_string(c.selected.size());
        search(QString::fromUtf8(c.search));
        AddressListModel& model = *w->listModel();
        const int n = model.rowCount();
        // An empty search keeps all ten rows; "分部" keeps four.
        ASSERT_EQ(n, *c.search ? 4 : 10) << label;
        QList<int> expected = c.selected;
        if (expected == QList<int> {-1}) {
            expected.clear();
            for (int r = 0; r < n; ++r)
                expected << r;
            w->listView()->selectAll();
        } else {
            select(c.selected);
        }
        // Collectors follow list order, not click order: clicks on {7, 2, 5} give rows 2, 5 and 7.
        std::sort(expected.begin(), expected.end());

        ModMain& mm = ModMain::get();
        mm.FillPrintJob(oldJob());
        w->CollectSelected();
        // With an empty selection the count drops to 0 even though the old job rows are kept.
        EXPECT_EQ(mm.PrintCount, expected.size()) << label;
        if (expected.isEmpty()) {
            EXPECT_EQ(mm.PrintJob, oldJob()) << label; // the old rows stay
        } else {
            ASSERT_EQ(mm.PrintJob.size(), expected.size()) << label;
            for (int k = 0; k < expected.size(); ++k) {
                const QStringList& row = mm.PrintJob[k];
                // Selected rows carry eight fields including Id, while CollectAll below yields
                // only the first seven item texts.
                ASSERT_EQ(row.size(), 8) << label;
                EXPECT_EQ(row[JobColumn::Unit], model.text(expected[k], AddressListModel::Unit)) << label;
                EXPECT_EQ(row[JobColumn::City], QStringLiteral("北京"));
                EXPECT_EQ(row[JobColumn::Id], model.text(expected[k], AddressListModel::Id)) << label;
                EXPECT_FALSE(row[JobColumn::Id].isEmpty());
            }
        }

        // Ignores the selection and takes every row of the filtered list.
        w->CollectAll();
        ASSERT_EQ(mm.PrintCount, n) << label;
        ASSERT_EQ(mm.PrintJob.size(), n);
        for (int r = 0; r < n; ++r) {
            EXPECT_EQ(mm.PrintJob[r].size(), 7) << label;
            EXPECT_EQ(mm.PrintJob[r], model.itemTexts(r).mid(0, 7)) << label;
        }
        if (*c.search)
            for (const QStringList& row : mm.PrintJob)
                EXPECT_TRUE(row[JobColumn::Unit].contains(QStringLiteral("分部")));
    }
}

TEST_F(PrintCommandsTest, PrintAllAsksFirstAndOnlyOkGoesOn)
{
    auto steps = std::make_shared<RecordingSteps>();
    PrintCommands::setSteps(steps);
    ModMain& mm = ModMain::get();
    mm.FillPrintJob(oldJob());

    folder.dialogs().messageAnswers = {MsgBox::Cancel};
    w->PrintAll();
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    const auto* m = folder.dialogs().lastMessage();
    EXPECT_EQ(m->text, QStringLiteral("是否打印全部记录?"));
    EXPECT_EQ(m->title, QStringLiteral("提示"));
    EXPECT_EQ(m->style, MsgBox::OKCancel | MsgBox::Exclamation);
    EXPECT_TRUE(steps->calls.isEmpty());
    EXPECT_EQ(mm.PrintJob, oldJob());
    // After Cancel the count is still 1, from the old job.
    EXPECT_EQ(mm.PrintCount, 1);

    folder.dialogs().messageAnswers = {MsgBox::OK};
    w->PrintAll();
    EXPECT_EQ(steps->calls, (QStringList {"print", "save"}));
    // After OK the engine sees all ten rows, and save follows because print returned true.
    EXPECT_EQ(steps->countAtPrint, 10);
}

TEST_F(PrintCommandsTest, NothingIsLoggedWhenTheEngineDidNotPrint)
{
    auto steps = std::make_shared<RecordingSteps>();
    steps->printed = false;
    PrintCommands::setSteps(steps);
    select({1});
    w->PrintSelected();
    folder.dialogs().messageAnswers = {MsgBox::OK};
    w->PrintAll();
    // Each engine call returns false, so neither command saves; PrintAll still asks first and gets
    // OK.
    EXPECT_EQ(steps->calls, (QStringList {"print", "print"}));
}

TEST_F(PrintCommandsTest, PrintedEnvelopesAndHistoryRowsMatchTheJob)
{
    struct Case {
        const char* name;
        bool all;
        const char* search;
        QList<int> selected;
        int pages;
    } cases[] = {
        {"three selected", false, "", {7, 2, 5}, 3},
        {"all after a search", true, "分部", {}, 4},
        {"nothing selected", false, "", {}, 0},
    };
    for (const Case& c : cases) {
        FakePrinterScope printer;
        // The history, recorded dialogs and fake printer are reset per case, so the counts below
        // belong to that case alone.
        ModMain::get().DbConn->exec(QStringLiteral("DELETE FROM prnted"));
        folder.dialogs().shown.clear();
        search(QString::fromUtf8(c.search));
        select(c.selected);
        QStringList expectedNames, expectedAddrs;
        QList<int> rows = c.selected;
        // The print-all case selects nothing, so its expected rows are every row of the filtered
        // list.
        if (c.all)
            for (int r = 0; r < w->listModel()->rowCount(); ++r)
                rows << r;
        std::sort(rows.begin(), rows.end());
        for (int r : rows) {
            expectedNames << w->listModel()->text(r, AddressListModel::Name);
            expectedAddrs << w->listModel()->text(r, AddressListModel::Addr);
        }

        if (c.all) {
            folder.dialogs().messageAnswers = {MsgBox::OK};
            w->PrintAll();
            EXPECT_EQ(folder.dialogs().messageCount(), 1) << c.name; // the question only
        } else {
            w->PrintSelected();
            EXPECT_EQ(folder.dialogs().messageCount(), 0) << c.name;
        }
        // One print job when anything is printed, and one page per envelope; an empty selection
        // starts no job.
        EXPECT_EQ(printer.backend->begins, c.pages ? 1 : 0) << c.name;
        EXPECT_EQ(printer.backend->pages(), c.pages) << c.name;
        EXPECT_EQ(column("SELECT printed_name FROM prnted ORDER BY rowid"), expectedNames) << c.name;
        EXPECT_EQ(column("SELECT DISTINCT printed_type FROM prnted"),
                  c.pages ? QStringList {QStringLiteral("C5号标准信封")} : QStringList()) << c.name;
        // The recipient and the sender are on the envelope.
        const QStringList drawn = printer.backend->out.texts();
        for (const QString& addr : expectedAddrs)
            EXPECT_TRUE(drawn.contains(addr)) << c.name;
        if (c.pages)
            EXPECT_TRUE(drawn.contains(QStringLiteral("寄件公司"))) << c.name;
    }
}

TEST_F(PrintCommandsTest, NoPrinterIsReportedAndNothingIsLogged)
{
    for (bool all : {false, true}) {
        FakePrinterScope printer;
        // Clearing the names and default and reinstalling the backend leaves the application
        // seeing no printer at all.
        printer.backend->names.clear();
        printer.backend->defaultName.clear();
        AppPrinter::setBackend(printer.backend);
        folder.dialogs().shown.clear();
        select({0, 1});
        if (all) {
            folder.dialogs().messageAnswers = {MsgBox::OK};
            w->PrintAll();
        } else {
            w->PrintSelected();
        }
        const auto* m = folder.dialogs().lastMessage();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->text, QStringLiteral("没有正确安装打印机"));
        EXPECT_EQ(m->title, QStringLiteral("提示"));
        EXPECT_EQ(printer.backend->begins, 0);
        EXPECT_EQ(column("SELECT count(*) FROM prnted"), QStringList {"0"}) << all;
    }
}

TEST_F(PrintCommandsTest, ToolbarAndMenuReachTheCommands)
{
    auto steps = std::make_shared<RecordingSteps>();
    PrintCommands::setSteps(steps);
    QStringList windows;
    ModalWindows::setRunner([&](const QString& name, QWidget*) { windows << name; });

    // "print" needs a current item that is selected.
    w->setButtonEnabled(9, true);
    w->ovkToolbar1_ButtonClick(9, QStringLiteral("print"));
    EXPECT_TRUE(steps->calls.isEmpty());
    select({4});
    w->listView()->selectionModel()->select(w->listView()->currentIndex(),
                                            QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    w->ovkToolbar1_ButtonClick(9, QStringLiteral("print"));
    EXPECT_TRUE(steps->calls.isEmpty());
    select({4});
    w->ovkToolbar1_ButtonClick(9, QStringLiteral("print"));
    EXPECT_EQ(steps->calls, (QStringList {"print", "save"}));
    // Only the one selected row was in the job when the engine ran.
    EXPECT_EQ(steps->countAtPrint, 1);
    EXPECT_EQ(folder.dialogs().messageCount(), 0);

    // "printAll" always asks first; keys compare exactly.
    folder.dialogs().messageAnswers = {MsgBox::Cancel};
    w->ovkToolbar1_ButtonClick(11, QStringLiteral("printAll"));
    EXPECT_EQ(folder.dialogs().messageCount(), 1);
    // Keys compare case-sensitively, so "printall" asks nothing and the message count stays 1.
    w->ovkToolbar1_ButtonClick(11, QStringLiteral("printall"));
    EXPECT_EQ(folder.dialogs().messageCount(), 1);

    w->menuItem(QStringLiteral("Optionmenu"), 1)->trigger();
    w->menuItem(QStringLiteral("Optionmenu"), 0)->trigger();
    // The names come in trigger order: menu item 1 first, then item 0.
    EXPECT_EQ(windows, (QStringList {"FrmOption", "FrmSetting"}));
}

TEST(PrintCommandsUnexpectedErrorTest, TextTitleAndTelephoneLine)
{
    const QString head = QStringLiteral("错误：磁盘已满\n\n模块：frmmain\n程序：批量打印\n\n");
    const QString tail = QStringLiteral("在要求帮助时,请提供在使用软件过程\n中弹出这个「对话框」时所显示的内容。");
    struct Case {
        const char* telephone;
        QString text;
    } cases[] = {
        {"0755-12345678", head + QStringLiteral("此软件技术支持电话:0755-12345678,\n") + tail},
        {"", head + tail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintCommands::UnexpectedErrorText(QStringLiteral("frmmain"), QStringLiteral("批量打印"),
                                                     QStringLiteral("磁盘已满"), QString::fromUtf8(c.telephone)),
                  c.text)
            << c.telephone;
    // legacyText(6, 0, 5) appears in the title as "6.05".
    EXPECT_EQ(PrintCommands::UnexpectedErrorTitle(AppVersion::legacyText(6, 0, 5)),
              QStringLiteral("意想不到的错误!版本:6.05"));
}

TEST(PrintCommandsUnexpectedErrorTest, ACollectorThatFailsShowsTheBoxAndLeavesNothingToPrint)
{
    TempProgramFolder folder;
    // A list whose model is not the address list.
    QTableView list;
    // A plain 3×9 item model instead of the address list makes the collector fail.
    QStandardItemModel other(3, 9);
    list.setModel(&other);
    list.selectAll();
    ModMain& mm = ModMain::get();
    mm.FillPrintJob({{QStringLiteral("旧")}});
    PrintCommands::CollectSelected(list, nullptr);
    // The failure leaves a count of 0, though the old job had one row.
    EXPECT_EQ(mm.PrintCount, 0);
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    const auto* m = folder.dialogs().lastMessage();
    EXPECT_EQ(m->style, MsgBox::OKOnly | MsgBox::Critical);
    EXPECT_EQ(m->title, QStringLiteral("意想不到的错误!版本:") + AppVersion::text());
    EXPECT_TRUE(m->text.contains(QStringLiteral("模块：frmmain\n程序：批量打印")));
}

} // namespace
