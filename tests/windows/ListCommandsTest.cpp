/*
 * Drives the main window's list commands over a book of five addresses listed by city. The fixture
 * writes option.ini and the book, then loads the window. Its helpers select rows and put the
 * recorded mouse position on the current row, and read the cities back from the list model and
 * from the stored table. The tests cover delete confirmation and rollback, the rule that edit and
 * delete need the last release on a selected current item, how a list click enables the item
 * commands, and what each toolbar button, menu item and shortcut reaches. They also cover printing
 * the book as a table. TearDown clears the modal runner and print steps that tests install.
 */
#include <gtest/gtest.h>

#include "FakePrinter.h"
#include "TempProgramFolder.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "windows/Contacts.h"
#include "shell/AddressRecordset.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "windows/AddressListModel.h"
#include "windows/FrmDetail.h"
#include "windows/ListCommands.h"
#include "windows/ModalWindows.h"
#include "windows/PrintCommands.h"
#include "windows/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

// Five addresses listed by city, so the list order is not the id order:
// 北京 (id 2), 成都 (3), 广州 (4), 杭州 (5), 上海 (1). The C5 kind.
class ListCommandsTest : public ::testing::Test {
protected:
    // Declared before w, so the window is destroyed before the folder it runs in.
    TempProgramFolder folder;
    std::unique_ptr<frmmain> w;

    void SetUp() override
    {
        // value=1 with name=城市 sets the sort that gives the list order in the class comment; the
        // name is passed through AnsiCodec::fromUnicode, and lines end in CRLF.
        folder.write(QStringLiteral("option.ini"),
                     "[printstate]\r\nkey=2\r\n[sort]\r\nvalue=1\r\nname=" + AnsiCodec::fromUnicode(QStringLiteral("城市"))
                         + "\r\n");
        auto db = Database::create(folder.file(QStringLiteral("post.mdb")));
        // Inserted in this order, so the ids run 上海=1, 北京=2, 成都=3, 广州=4, 杭州=5, which differs from
        // the listed order.
        for (const char* city : {"上海", "北京", "成都", "广州", "杭州"})
            db->exec(QStringLiteral("INSERT INTO post (post_unit, post_name, post_code, post_city) VALUES (?,?,?,?)"),
                     {QString::fromUtf8(city) + QStringLiteral("公司"), QString::fromUtf8(city) + QStringLiteral("人"),
                      QStringLiteral("100000"), QString::fromUtf8(city)});
        db->close();
        w = std::make_unique<frmmain>();
        ASSERT_TRUE(w->Load());
        w->show();
    }

    // Also called in the middle of DeleteAsksOnceAndDeletesTheSelection, so it must leave the
    // fixture ready for another SetUp.
    void TearDown() override
    {
        ModalWindows::setRunner(nullptr);
        PrintCommands::setSteps(nullptr);
        w.reset();
    }

    // Selects the list rows in order (the last one current); the last release lies on the current row.
    void clickRows(const QList<int>& rows)
    {
        // setCurrentIndex with Select|Rows adds each row without clearing the others. For {4, 0,
        // 2} it selects 上海, 北京 and 广州 and leaves 广州 current.
        QItemSelectionModel* sel = w->listView()->selectionModel();
        sel->clearSelection();
        for (int r : rows)
            sel->setCurrentIndex(w->listModel()->index(r, AddressListModel::Name),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // ListMouseX and ListMouseY are set to the centre of the current row, so the window sees
        // the last release on that item.
        const QPoint at = w->listView()->visualRect(w->listView()->currentIndex()).center();
        w->ListMouseX = float(at.x());
        w->ListMouseY = float(at.y());
    }

    QStringList listedCities() const
    {
        QStringList out;
        for (int r = 0; r < w->listModel()->rowCount(); ++r) {
            // Each refill must renumber, so row r's number column reads r + 1.
            EXPECT_EQ(w->listModel()->text(r, AddressListModel::Number), QString::number(r + 1));
            out << w->listModel()->text(r, AddressListModel::City);
        }
        return out;
    }

    QStringList storedCities() const
    {
        QStringList out;
        // Read through the window's own connection in id order, so neither the list's sort nor its
        // filter affects the result.
        for (const auto& row : ModMain::get().DbConn->query(QStringLiteral("SELECT post_city FROM post ORDER BY id")).rows)
            out << row.value(0).toString();
        return out;
    }
};

TEST_F(ListCommandsTest, DeleteAsksOnceAndDeletesTheSelection)
{
    // asked is the count the question names; stored is by id and listed is by city, both as
    // expected after the answer.
    const struct Case {
        const char* what;
        int answer;
        QList<int> rows;
        int asked;
        QStringList stored; // by id
        QStringList listed;
    } cases[] = {
        {"No, one row", MsgBox::No, {1}, 1, {"上海", "北京", "成都", "广州", "杭州"}, {"北京", "成都", "广州", "杭州", "上海"}},
        {"No, three rows", MsgBox::No, {0, 2, 4}, 3, {"上海", "北京", "成都", "广州", "杭州"},
         {"北京", "成都", "广州", "杭州", "上海"}},
        {"Yes, one row", MsgBox::Yes, {1}, 1, {"上海", "北京", "广州", "杭州"}, {"北京", "广州", "杭州", "上海"}},
        {"Yes, three rows", MsgBox::Yes, {4, 0, 2}, 3, {"成都", "杭州"}, {"成都", "杭州"}},
    };
    bool first = true;
    for (const Case& c : cases) {
        // std::exchange returns the old value and sets first to false, so every case but the first
        // tears down and rebuilds from an empty folder.
        if (!std::exchange(first, false)) {
            TearDown();
            // The global recordset and connection are dropped before the book is removed, so SetUp
            // creates a new book and nothing still refers to the old one.
            ModMain::get().PostRs.reset();
            ModMain::get().DbConn.reset();
            folder.dialogs().shown.clear();
            ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("post.mdb"))));
            SetUp();
        }
        clickRows(c.rows);
        folder.dialogs().messageAnswers = {c.answer};
        w->ovkToolbar1_ButtonClick(5, QStringLiteral("delete"));
        // Only the question is shown, whatever the answer.
        ASSERT_EQ(folder.dialogs().messageCount(), 1) << c.what;
        const auto* q = folder.dialogs().lastMessage();
        EXPECT_EQ(q->text, QStringLiteral("你确认要删除 %1 条记录？").arg(c.asked)) << c.what;
        EXPECT_EQ(q->title, QStringLiteral("删除记录")) << c.what;
        EXPECT_EQ(q->style, MsgBox::YesNo | MsgBox::Exclamation) << c.what;
        EXPECT_EQ(storedCities(), c.stored) << c.what;
        EXPECT_EQ(listedCities(), c.listed) << c.what;
        if (c.answer == MsgBox::No) {
            // The selection just collected stays the job.
            EXPECT_EQ(ModMain::get().PrintCount, c.asked) << c.what;
            ASSERT_EQ(ModMain::get().PrintJob.size(), c.asked) << c.what;
        } else {
            // After a delete the print job count is back to zero.
            EXPECT_EQ(ModMain::get().PrintCount, 0) << c.what;
        }
    }
}

TEST_F(ListCommandsTest, AFailedDeleteChangesNothingAndSaysSo)
{
    // 杭州 (id 5) cannot be deleted: 广州, deleted before it, comes back.
    ModMain::get().DbConn->exec(QStringLiteral(
        "CREATE TRIGGER keep5 BEFORE DELETE ON post WHEN old.id = 5 BEGIN SELECT RAISE(ABORT, 'row is held'); END"));
    // A search first: afterwards the list shows the book as stored, unfiltered.
    ModMain::get().PostRs->setFilter(AddressFilter::contains(QString(), QStringLiteral("州")));
    // The filter keeps only the cities containing 州, so the list shows two rows.
    w->RefillList();
    ASSERT_EQ(listedCities(), (QStringList {"广州", "杭州"}));
    // Both rows are selected, with 杭州 current and the release on it.
    clickRows({0, 1});
    folder.dialogs().messageAnswers = {MsgBox::Yes};
    w->menuItem(QStringLiteral("Editmenu"), 2)->trigger();
    // Two messages: the question, then the failure report.
    ASSERT_EQ(folder.dialogs().messageCount(), 2);
    const auto* m = folder.dialogs().lastMessage();
    EXPECT_TRUE(m->text.startsWith(QStringLiteral("删除记录没有成功，地址簿没有改动。"))) << m->text.toStdString();
    // The text the trigger raised is carried into the message.
    EXPECT_TRUE(m->text.contains(QStringLiteral("row is held")));
    EXPECT_EQ(storedCities(), (QStringList {"上海", "北京", "成都", "广州", "杭州"}));
    EXPECT_EQ(listedCities(), (QStringList {"北京", "成都", "广州", "杭州", "上海"}));
}

TEST_F(ListCommandsTest, EditAndDeleteNeedTheLastReleaseOnAnItem)
{
    QStringList editors;
    // Posts a call that runs once the event loop turns, for instance inside a modal editor's own
    // loop. It records the editor's title and city and closes it, or records nothing when no
    // FrmDetail is the active modal widget.
    const auto closeEditor = [&] {
        std::function<void()> poll = [&] {
            if (auto* d = qobject_cast<FrmDetail*>(QApplication::activeModalWidget())) {
                editors << d->windowTitle() + QLatin1Char(' ') + d->TxtCity->text();
                d->close();
            }
        };
        QTimer::singleShot(0, poll);
    };
    // Keyboard only: a selection, but no release over the list yet.
    w->listView()->setFocus();
    // ListMouseX and ListMouseY are not touched here, so no release lies on the item that is now
    // selected.
    w->listView()->selectionModel()->setCurrentIndex(w->listModel()->index(2, 1),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The delete button is enabled, so any refusal below comes from the commands themselves, not
    // from the button state.
    ASSERT_TRUE(w->ButtonEnabled(5));
    // No is queued, so a question asked by mistake would still leave the book as it is.
    folder.dialogs().messageAnswers = {MsgBox::No};
    for (QAction* a : {w->menuItem(QStringLiteral("Editmenu"), 1), w->menuItem(QStringLiteral("Editmenu"), 2),
                       w->menuItem(QStringLiteral("popmenu"), 7), w->menuItem(QStringLiteral("popmenu"), 8)}) {
        closeEditor();
        a->trigger();
        // Lets the posted call run now when no editor opened, so it cannot fire during the next
        // trigger.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(editors.isEmpty());
    EXPECT_EQ(folder.dialogs().messageCount(), 0);

    // A release on empty space below the last row: still nothing, and the pop-up still opens.
    const QPoint below(5, w->listView()->viewport()->height() - 2);
    // Asserted rather than assumed: the point must lie below the last of the five rows.
    ASSERT_FALSE(w->listView()->indexAt(below).isValid());
    QMenu* pop = w->menu(QStringLiteral("popmenu"));
    QTest::mouseClick(w->listView()->viewport(), Qt::RightButton, {}, below);
    // Waits up to about 200 ms for the pop-up, which opens through the event loop after the click.
    for (int i = 0; i < 20 && !pop->isVisible(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(pop->isVisible());
    pop->close();
    for (QAction* a : {w->menuItem(QStringLiteral("popmenu"), 7), w->menuItem(QStringLiteral("popmenu"), 8)}) {
        closeEditor();
        a->trigger();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(editors.isEmpty());
    EXPECT_EQ(folder.dialogs().messageCount(), 0);

    // A release on an item whose row a Ctrl-click took out of the selection: the current row is
    // not what the user chose, so nothing opens or is deleted.
    clickRows({1, 2});
    // Deselecting the current row leaves it current but unselected.
    w->listView()->selectionModel()->select(w->listView()->currentIndex(),
                                            QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    for (QAction* a : {w->menuItem(QStringLiteral("Editmenu"), 1), w->menuItem(QStringLiteral("Editmenu"), 2)}) {
        closeEditor();
        a->trigger();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(editors.isEmpty());
    EXPECT_EQ(folder.dialogs().messageCount(), 0);

    // A release on an item: the pop-up's edit opens the selected, current row like the toolbar's.
    clickRows({2});
    closeEditor();
    w->menuItem(QStringLiteral("popmenu"), 7)->trigger();
    // List row 2 is 广州, and the title is the editor's edit-mode title.
    EXPECT_EQ(editors, QStringList {"C5号信封－修改 广州"});
    w->menuItem(QStringLiteral("popmenu"), 8)->trigger();
    // The delete asks about the one selected, current row.
    EXPECT_EQ(folder.dialogs().messages(), QStringList {"你确认要删除 1 条记录？"});
}

TEST_F(ListCommandsTest, ItemCommandsFollowTheCurrentItem)
{
    // (current item?, selected?) for both starting states: no current item changes nothing.
    const struct Case {
        const char* what;
        bool current;
        bool selected;
        bool start;
        bool expected;
    } cases[] = {
        {"no current item, all on", false, false, true, true},
        {"no current item, all off", false, false, false, false},
        {"current and selected", true, true, false, true},
        {"current, not selected", true, false, true, false},
    };
    for (const Case& c : cases) {
        QItemSelectionModel* sel = w->listView()->selectionModel();
        {
            // The blocker keeps the selection change from reaching the window, so only the
            // explicit ListView1_Click below updates the commands.
            const QSignalBlocker block(sel);
            sel->clear();
            if (c.current)
                sel->setCurrentIndex(w->listModel()->index(1, 1), c.selected
                                                                      ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                                      : QItemSelectionModel::NoUpdate);
        }
        for (int i : {0, 4, 7, 8})
            w->menuItem(QStringLiteral("popmenu"), i)->setEnabled(c.start);
        for (int b : {1, 4, 5, 8, 9})
            w->setButtonEnabled(b, c.start);
        w->ListView1_Click();
        for (int i : {0, 4, 7, 8})
            EXPECT_EQ(w->menuItem(QStringLiteral("popmenu"), i)->isEnabled(), c.expected) << c.what << " item " << i;
        for (int b : {1, 4, 5, 8, 9})
            EXPECT_EQ(w->ButtonEnabled(b), c.expected) << c.what << " button " << b;
        // The others are not the click's to change.
        EXPECT_TRUE(w->menuItem(QStringLiteral("popmenu"), 2)->isEnabled()) << c.what;
        EXPECT_TRUE(w->ButtonEnabled(3)) << c.what;
    }
}

// The engine and the history writer, recorded.
class Steps : public PrintSteps {
public:
    // Set by the test before the steps are installed.
    QStringList* events = nullptr;
    bool PrintEnvelopes(QWidget*) override
    {
        *events << QStringLiteral("print %1").arg(ModMain::get().PrintCount);
        return true;
    }
    bool SavePrinted(QWidget*) override { return true; }
};

TEST_F(ListCommandsTest, EveryKeyItemAndShortcutReachesItsCommand)
{
    // The help index exists, so the help commands have a file to open.
    folder.write(QStringLiteral("help/index.html"), "<html></html>");
    FakePrinterScope printer;
    QStringList events;
    // Each modal window the commands open is recorded by name; the runner here does not show it.
    ModalWindows::setRunner([&](const QString& name, QWidget*) { events << name; });
    auto steps = std::make_shared<Steps>();
    steps->events = &events;
    PrintCommands::setSteps(steps);
    RecordingLauncher& launcher = folder.launcher();
    // The web and mail commands need addresses, so test ones are set; the saved contacts go back
    // at the end.
    const Contacts savedContacts = Contacts::current();
    Contacts::current() = {QStringLiteral("https://post.cn/"), QStringLiteral("help@post.cn"), QString()};

    // What one command did: windows, editors, questions and messages, print jobs, launches,
    // and the list's length when it changed.
    const auto run = [&](const std::function<void()>& command, int answer) {
        events.clear();
        launcher.opened.clear();
        launcher.started.clear();
        folder.dialogs().shown.clear();
        folder.dialogs().messageAnswers = {answer};
        const int begins = printer.backend->begins;
        const int rows = w->listModel()->rowCount();
        bool done = false;
        std::function<void()> poll = [&] {
            if (done)
                return;
            if (auto* d = qobject_cast<FrmDetail*>(QApplication::activeModalWidget())) {
                events << QStringLiteral("editor ") + d->windowTitle();
                d->close();
                return;
            }
            // The poll re-arms every 5 ms while the command runs, so an editor opened inside a
            // nested event loop is found and closed; once done is set, it stops.
            QTimer::singleShot(5, poll);
        };
        QTimer::singleShot(0, poll);
        command();
        done = true;
        // Lets the last pending poll run and see done, so no poll carries over to the next case.
        QCoreApplication::processEvents();
        for (const QString& m : folder.dialogs().messages())
            events << QStringLiteral("message ") + m.section(QStringLiteral("："), 0, 0);
        for (const QString& o : launcher.opened)
            events << QStringLiteral("open ")
                          + (o.startsWith(QStringLiteral("mailto:")) ? QStringLiteral("mail")
                             : o.startsWith(QStringLiteral("http")) ? QStringLiteral("web")
                                                                      : QFileInfo(o).fileName());
        // Each job the fake printer began during the command counts as one printed table.
        for (int i = begins; i < printer.backend->begins; ++i)
            events << QStringLiteral("table");
        if (w->listModel()->rowCount() != rows)
            events << QStringLiteral("list %1").arg(w->listModel()->rowCount());
        return events;
    };
    const auto toolbar = [&](int index, const char* key) {
        // index and key are captured by value because the command runs after this helper has
        // returned.
        return [this, index, key] { w->ovkToolbar1_ButtonClick(index, QString::fromLatin1(key)); };
    };
    const auto item = [&](const char* menu, int index) {
        return [this, menu, index] { w->menuItem(QString::fromLatin1(menu), index)->trigger(); };
    };
    const auto shortcut = [&](QKeyCombination key) {
        return [this, key] {
            // The window is made active and the list focused, so the key reaches the window's
            // shortcuts from the list.
            QApplication::setActiveWindow(w.get());
            w->listView()->setFocus();
            QTest::keyClick(w->listView(), key.key(), key.keyboardModifiers());
        };
    };
    const QString preview = QStringLiteral("FrmPreview");
    // Each case has the way the command is reached, the answer queued for its first message and
    // the events expected. No and Cancel keep delete and print-all from acting, so every case
    // finds the same five-row book.
    const struct Case {
        const char* how;
        std::function<void()> run;
        int answer;
        QStringList events;
    } cases[] = {
        {"View", toolbar(1, "View"), 0, {"editor C5号信封－详细"}},
        {"new", toolbar(3, "new"), 0, {"editor C5号信封－添加记录"}},
        {"edit", toolbar(4, "edit"), 0, {"editor C5号信封－修改"}},
        {"delete", toolbar(5, "delete"), MsgBox::No, {"message 你确认要删除 1 条记录？"}},
        {"printset", toolbar(7, "printset"), 0, {"FrmPrintDLG"}},
        {"preview", toolbar(8, "preview"), 0, {preview}},
        {"print", toolbar(9, "print"), 0, {"print 1"}},
        {"printAll", toolbar(11, "printAll"), MsgBox::Cancel, {"message 是否打印全部记录?"}},
        {"printed", toolbar(13, "printed"), 0, {"FrmPrinted"}},
        {"find", toolbar(15, "find"), 0, {"FrmFind"}},
        {"codefind", toolbar(16, "codefind"), 0, {"FrmCode"}},
        {"web", toolbar(20, "web"), 0, {"open web"}},
        {"mail", toolbar(21, "mail"), 0, {"open mail"}},
        {"content", toolbar(23, "content"), 0, {"open index.html"}},
        {"页面设置", item("FileMenu", 0), 0, {"FrmPrintDLG"}},
        {"打印地址簿", item("FileMenu", 1), 0, {"table"}},
        {"添加记录", item("Editmenu", 0), 0, {"editor C5号信封－添加记录"}},
        {"修改记录", item("Editmenu", 1), 0, {"editor C5号信封－修改"}},
        {"删除记录", item("Editmenu", 2), MsgBox::No, {"message 你确认要删除 1 条记录？"}},
        {"已打印记录", item("Editmenu", 4), 0, {"FrmPrinted"}},
        {"查询记录", item("Editmenu", 6), 0, {"FrmFind"}},
        {"恢复数据库", item("ToolMenu", 1), 0, {"FrmComeback"}},
        {"备份数据库", item("ToolMenu", 2), 0, {"FrmDbBackup"}},
        {"查询邮政编码、区号", item("ToolMenu", 4), 0, {"FrmCode"}},
        {"新旧格式信封对照", item("ToolMenu", 5), 0, {"FrmOldEnvelope"}},
        {"选项", item("Optionmenu", 0), 0, {"FrmSetting"}},
        {"用户信息", item("Optionmenu", 1), 0, {"FrmOption"}},
        {"内容", item("HelpMenu", 0), 0, {"open index.html"}},
        {"在线升级 without the updater", item("HelpMenu", 1), 0, {"message 无法启动升级程序"}},
        {"网站", item("HelpMenu", 2), 0, {"open web"}},
        {"关于...", item("HelpMenu", 4), 0, {"FrmAbout"}},
        {"tray 升级", item("SysTrayMenu", 1), 0, {"message 无法启动升级程序"}},
        {"pop-up 打印", item("popmenu", 0), 0, {"print 1"}},
        {"pop-up 打印所有记录", item("popmenu", 2), MsgBox::Cancel, {"message 是否打印全部记录?"}},
        {"pop-up 打印预览", item("popmenu", 4), 0, {preview}},
        {"pop-up 添加记录", item("popmenu", 6), 0, {"editor C5号信封－添加记录"}},
        {"pop-up 修改记录", item("popmenu", 7), 0, {"editor C5号信封－修改"}},
        {"pop-up 删除记录", item("popmenu", 8), MsgBox::No, {"message 你确认要删除 1 条记录？"}},
        {"pop-up 查询记录", item("popmenu", 10), 0, {"FrmFind"}},
        {"Ctrl+P", shortcut(Qt::CTRL | Qt::Key_P), 0, {"table"}},
        {"Ctrl+A", shortcut(Qt::CTRL | Qt::Key_A), 0, {"editor C5号信封－添加记录"}},
        {"Ctrl+E", shortcut(Qt::CTRL | Qt::Key_E), 0, {"editor C5号信封－修改"}},
        {"Ctrl+D", shortcut(Qt::CTRL | Qt::Key_D), MsgBox::No, {"message 你确认要删除 1 条记录？"}},
        {"F3", shortcut(QKeyCombination(Qt::Key_F3)), 0, {"FrmFind"}},
        {"F12", shortcut(QKeyCombination(Qt::Key_F12)), 0, {"FrmCode"}},
        {"F1", shortcut(QKeyCombination(Qt::Key_F1)), 0, {"open index.html"}},
    };
    for (const Case& c : cases) {
        // Row 3 (杭州) is selected and current, with the release on it, before each case, so the
        // item commands have an item and print reports a job of one.
        clickRows({3});
        EXPECT_EQ(run(c.run, c.answer), c.events) << c.how;
    }
    // 刷新 and F5 after a search: the whole book.
    for (const std::function<void()>& refresh : std::initializer_list<std::function<void()>> {
             item("popmenu", 11), item("Editmenu", 7), shortcut(QKeyCombination(Qt::Key_F5))}) {
        ModMain::get().PostRs->setFilter(AddressFilter::contains(QString(), QStringLiteral("州")));
        w->RefillList();
        // The filter leaves two rows and the refresh shows all five again, which run reports as
        // "list 5".
        EXPECT_EQ(run(refresh, 0), QStringList {"list 5"});
    }
    // The saved contacts go back, so later tests do not see the test addresses.
    Contacts::current() = savedContacts;
}

TEST_F(ListCommandsTest, AddressBookPrintsAsALandscapeTable)
{
    FakePrinterScope printer;
    // The filter leaves two rows; the table prints what is listed, not the whole book.
    ModMain::get().PostRs->setFilter(AddressFilter::contains(QString(), QStringLiteral("州")));
    w->RefillList();
    w->menuItem(QStringLiteral("FileMenu"), 1)->trigger();
    ASSERT_EQ(printer.backend->begins, 1);
    EXPECT_EQ(printer.backend->ends, 1);
    // The first job's page layout must be landscape.
    EXPECT_EQ(printer.backend->layouts[0].orientation(), QPageLayout::Landscape);
    const QStringList texts = printer.backend->out.texts();
    // Title, the eight visible captions (no id), and each row as listed.
    const QStringList expected = {"地址打印", "序号", "单位", "姓名", "职务", "电话", "邮政编码", "地址", "城市",
                                  "1", "广州公司", "广州人", "", "", "100000", "", "广州",
                                  "2", "杭州公司", "杭州人", "", "", "100000", "", "杭州", "第 1 页"};
    EXPECT_EQ(texts, expected);
    // The columns keep the screen's alignments: the name centred, the company left.
    const QList<TableSnapshot::Column> columns = ListCommands::BookTable(*w->listView()).columns;
    ASSERT_EQ(columns.size(), 8);
    EXPECT_EQ(columns[2].alignment, TableSnapshot::Centre);
    EXPECT_EQ(columns[1].alignment, TableSnapshot::Left);
    // Each row's number cell carries the list's picture.
    int pictures = 0;
    for (const auto& box : printer.backend->out.boxes)
        pictures += box.picture;
    EXPECT_EQ(pictures, 2);
    EXPECT_EQ(folder.dialogs().messageCount(), 0);

    // Without a printer: the message and nothing printed.
    printer.backend->names.clear();
    w->menuItem(QStringLiteral("FileMenu"), 1)->trigger();
    // begins stays at 1, so nothing new was printed.
    EXPECT_EQ(printer.backend->begins, 1);
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_EQ(folder.dialogs().lastMessage()->text, QStringLiteral("没有正确安装打印机"));
    EXPECT_EQ(folder.dialogs().lastMessage()->title, QStringLiteral("提示"));
}

} // namespace
