/*
 * Checks the main window frmmain: loading a program folder made of option.ini and post.mdb, which
 * toolbar buttons and menu items are enabled by the list's contents and selection, the envelope
 * kind box and the kind it saves, the order and numbering of the address list, unloading with and
 * without a backup copy, close requests from another instance, and recovery from an unreadable
 * database. Most tests write the folder with makeBook and then call load. Effects outside the
 * window are caught by replacing process-wide hooks (the modal-window runner, the print steps, the
 * launcher and the contacts) and putting them back at the end. Settings written at unload are read
 * back from option.ini on disk through iniValue.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "UserInput.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/InstanceChannel.h"
#include "shell/AddressRecordset.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "windows/AddressListModel.h"
#include "windows/ModalWindows.h"
#include "windows/PrintCommands.h"
#include "windows/frmmain.h"
#include "windows/Contacts.h"
#include "toolbar/ovkToolbar.h"
#include "controls/cIconMenu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <future>

namespace {

// One address row; makeBook gives every row the postcode 100000.
struct Address {
    const char* unit;
    const char* name;
    const char* city;
};

// A program folder with option.ini and a post.mdb holding the given addresses.
class frmmainTest : public ::testing::Test {
protected:
    TempProgramFolder folder;

    // option.ini is written through AnsiCodec, so it is stored in the ANSI encoding the program
    // reads rather than as UTF-8; with no ini the file is empty. A new database then receives the
    // rows in the given order.
    void makeBook(std::initializer_list<Address> rows, const QByteArray& ini = QByteArray())
    {
        folder.write(QStringLiteral("option.ini"), AnsiCodec::fromUnicode(QString::fromUtf8(ini)));
        auto db = Database::create(folder.file(QStringLiteral("post.mdb")));
        for (const Address& a : rows)
            db->exec(QStringLiteral("insert into post (post_unit, post_name, post_city, post_code) values (?, ?, ?, ?)"),
                     {QString::fromUtf8(a.unit), QString::fromUtf8(a.name), QString::fromUtf8(a.city),
                      QStringLiteral("100000")});
    }

    // The shipped toolbar set and its pictures.
    void copyToolbar()
    {
        // Copies every file under the source tree's toolbar folder, subfolders included, keeping
        // each relative path under toolbar/ in the program folder.
        const QDir src(QStringLiteral(ENVPRINT_SOURCE_DIR "/data/toolbar"));
        QDirIterator it(src.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            QFile in(f);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            folder.write(QStringLiteral("toolbar/") + src.relativeFilePath(f), in.readAll());
        }
    }

    // Uses EXPECT rather than ASSERT, so a failed Load is reported but the window is still
    // returned to the test.
    std::unique_ptr<frmmain> load()
    {
        auto w = std::make_unique<frmmain>();
        EXPECT_TRUE(w->Load());
        return w;
    }

    // Reads the value through ModMain's Ini from the option.ini file on disk, so values written at
    // unload can be seen.
    QString iniValue(const char* section, const char* key)
    {
        return ModMain::get().Ini.ReadIni(QString::fromLatin1(section), QString::fromLatin1(key),
                                          folder.file(QStringLiteral("option.ini")));
    }
};

// Runs thirty rounds of event processing without waiting, so deferred work already queued, such as
// a posted unload, gets to run.
void settle()
{
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents();
}

// With the shipped toolbar set and an empty book there are 25 buttons. Buttons 1, 4, 5 and 8 are
// disabled while 3, 7, 11 and 25 stay enabled, and the edit and delete items are disabled both in
// the edit menu and in the pop-up.
TEST_F(frmmainTest, EmptyBookDisablesViewEditDeleteAndPreview)
{
    makeBook({});
    copyToolbar();
    auto w = load();
    ASSERT_EQ(w->toolbar()->ButtonCount(), 25);
    EXPECT_FALSE(w->toolbar()->ButtonEnabled(4));
    for (int b : {1, 4, 5, 8})
        EXPECT_FALSE(w->ButtonEnabled(b)) << "button " << b;
    for (int b : {3, 7, 11, 25})
        EXPECT_TRUE(w->ButtonEnabled(b)) << "button " << b;
    for (const char* caption : {"修改记录", "删除记录"}) {
        const QList<QAction*> items = w->menuItems(QString::fromUtf8(caption));
        ASSERT_EQ(items.size(), 2) << caption; // edit menu and pop-up
        for (QAction* a : items)
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
    EXPECT_FALSE(w->menuItem(QStringLiteral("popmenu"), 0)->isEnabled());
    EXPECT_FALSE(w->menuItem(QStringLiteral("popmenu"), 4)->isEnabled());
    EXPECT_TRUE(w->menuItem(QStringLiteral("Editmenu"), 0)->isEnabled());
    EXPECT_EQ(w->listModel()->rowCount(), 0);
}

// One row is enough to enable button 4 and edit-menu item 1.
TEST_F(frmmainTest, BookWithRowsLeavesTheEditItemsAlone)
{
    makeBook({{"甲公司", "张三", "北京"}});
    auto w = load();
    EXPECT_TRUE(w->ButtonEnabled(4));
    EXPECT_TRUE(w->menuItem(QStringLiteral("Editmenu"), 1)->isEnabled());
    EXPECT_FALSE(w->ButtonEnabled(1)); // disabled at start until a selection
}

// Pictures are looked up by caption and numbered from 0; captions that appear in more than one
// menu share a picture, so 打印 and 打印地址簿 both give 6, and 16 pictures are in use.
TEST_F(frmmainTest, MenuPicturesAreKeyedByCaption)
{
    makeBook({});
    auto w = load();
    cIconMenu* icons = w->menuIcons();
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->window(), w.get());
    // 0-based positions of pictures 1..18; items with the same caption share one.
    const struct {
        const char* caption;
        long index;
    } cases[] = {{"页面设置", 0}, {"打印地址簿", 6}, {"打印", 6}, {"修改记录", 10}, {"刷新", 7},
                 {"在线升级", 12}, {"打印所有记录", 17}, {"用户信息", 14}};
    for (const auto& c : cases)
        EXPECT_EQ(icons->IconIndex(QString::fromUtf8(c.caption)), c.index) << c.caption;
    EXPECT_EQ(icons->IconItemCount(), 16);
}

// The caption is the fixed name followed by the version.
TEST_F(frmmainTest, CaptionCarriesTheVersion)
{
    makeBook({});
    auto w = load();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("函印坊标准版  版本: 6.05"));
}

// Only a whole number from 0 to 5 selects a kind. Letters, an empty value, 7, -1, 3.5 or a missing
// key all give kind 0 and the first box entry. Each case uses a new folder whose ini holds nothing
// but the printstate section.
TEST_F(frmmainTest, PrintstateKeySelectsTheKindOnlyForZeroToFive)
{
    struct Case {
        QByteArray line;
        int kind;
        const char* box;
    } cases[] = {
        {"key=3", 3, "ZL号信封"}, {"key=5", 5, "B6号信封"}, {"key=0", 0, "特快专递信封"},
        {"key=abc", 0, "特快专递信封"}, {"key=", 0, "特快专递信封"}, {"key=7", 0, "特快专递信封"},
        {"key=-1", 0, "特快专递信封"}, {"key=3.5", 0, "特快专递信封"}, {"", 0, "特快专递信封"},
    };
    for (const Case& c : cases) {
        TempProgramFolder f;
        // The ini lines end in CR LF.
        f.write(QStringLiteral("option.ini"), "[printstate]\r\n" + c.line + "\r\n");
        Database::create(f.file(QStringLiteral("post.mdb")));
        frmmain w;
        ASSERT_TRUE(w.Load()) << c.line.constData();
        EXPECT_EQ(ModMain::get().CurrentKind, c.kind) << c.line.constData();
        EXPECT_EQ(w.envelopeBox()->currentText(), QString::fromUtf8(c.box)) << c.line.constData();
    }
}

// At start the arrow keys move in the list; they do not change the envelope kind unnoticed.
TEST_F(frmmainTest, AtStartTheListHasTheFocus)
{
    makeBook({{"甲公司", "张三", "北京"}, {"乙公司", "李四", "上海"}, {"丙公司", "王五", "广州"}});
    auto w = load();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_EQ(QApplication::focusWidget(), w->listView());
    const QString kind = w->envelopeBox()->currentText();
    const int kindNumber = ModMain::get().CurrentKind;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(w->envelopeBox()->currentText(), kind);
    EXPECT_EQ(ModMain::get().CurrentKind, kindNumber);
    EXPECT_GE(w->listView()->currentIndex().row(), 1);
}

// Choosing entry 4 sets kind 4. Any text that is not an entry, the empty text included, keeps the
// last kind, while typing an entry's exact text (C5号信封) selects that entry's kind, 2.
TEST_F(frmmainTest, BoxTextSetsTheKindAndOtherTextKeepsIt)
{
    makeBook({});
    auto w = load();
    w->show();
    QComboBox* box = w->envelopeBox();
    choose(box, 4);
    EXPECT_EQ(ModMain::get().CurrentKind, 4);
    typeInto(box, QStringLiteral("foo"));
    EXPECT_EQ(box->currentText(), QStringLiteral("foo"));
    EXPECT_EQ(ModMain::get().CurrentKind, 4);
    typeInto(box, QString());
    EXPECT_EQ(ModMain::get().CurrentKind, 4);
    typeInto(box, QStringLiteral("C5号信封"));
    EXPECT_EQ(ModMain::get().CurrentKind, 2);
}

// The sort section orders by city in pinyin order. Row numbers count from 1 in that order, units
// are trimmed of spaces, each row gives eight texts, and the Id column is hidden.
TEST_F(frmmainTest, RowNumbersRestartAtOneInQueryOrder)
{
    makeBook({{"  丙厂  ", "王五", "上海"}, {"甲公司", "张三", "北京"}, {"乙公司", "李四", "成都"}},
             "[sort]\r\nvalue=1\r\nname=城市\r\n");
    auto w = load();
    AddressListModel* m = w->listModel();
    ASSERT_EQ(m->rowCount(), 3);
    // Pinyin order of the cities: 北京, 成都, 上海.
    const QStringList cities = {m->text(0, AddressListModel::City), m->text(1, AddressListModel::City),
                                m->text(2, AddressListModel::City)};
    EXPECT_EQ(cities, (QStringList {"北京", "成都", "上海"}));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(m->text(r, AddressListModel::Number), QString::number(r + 1));
    EXPECT_EQ(m->text(2, AddressListModel::Unit), QStringLiteral("丙厂")); // trimmed
    EXPECT_EQ(m->itemTexts(2).size(), 8);
    EXPECT_TRUE(w->listView()->isColumnHidden(AddressListModel::Id));

    // A filter, then a refill: numbering starts again at 1.
    ModMain::get().PostRs->setFilter(AddressFilter::contains(QStringLiteral("李"), QString()));
    w->RefillList();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->text(0, AddressListModel::Number), QStringLiteral("1"));
    EXPECT_EQ(m->text(0, AddressListModel::Name), QStringLiteral("李四"));

    // 刷新 shows the whole book again in query order.
    w->menuItem(QStringLiteral("Editmenu"), 7)->trigger();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->text(1, AddressListModel::City), QStringLiteral("成都"));
    EXPECT_EQ(m->text(1, AddressListModel::Number), QStringLiteral("2"));
}

// The edit items follow the selection only when a menu opens. Enabled needs a current row that is
// also selected, and opening the pop-up with nothing selected disables toolbar buttons 1, 4, 5, 8
// and 9.
TEST_F(frmmainTest, SelectionDrivesTheEditItemsWhenTheMenuOpens)
{
    makeBook({{"甲公司", "张三", "北京"}, {"乙公司", "李四", "成都"}});
    auto w = load();
    w->show();
    QTableView* list = w->listView();
    QMenu* edit = w->menu(QStringLiteral("Editmenu"));
    QAction* modify = w->menuItem(QStringLiteral("Editmenu"), 1);

    // A menu is opened through its aboutToShow, the signal a click on its title sends first: the
    // pop-up itself is not under test.
    // No current item: opening the menu changes nothing.
    modify->setEnabled(false);
    emit edit->aboutToShow();
    EXPECT_FALSE(modify->isEnabled());

    list->setCurrentIndex(list->model()->index(1, 1));
    emit edit->aboutToShow();
    EXPECT_TRUE(modify->isEnabled());

    // The current item not selected (Ctrl-click took it away).
    list->selectionModel()->select(list->model()->index(1, 1),
                                   QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    emit edit->aboutToShow();
    EXPECT_FALSE(modify->isEnabled());
    emit w->menu(QStringLiteral("popmenu"))->aboutToShow();
    for (int b : {1, 4, 5, 8, 9})
        EXPECT_FALSE(w->ButtonEnabled(b)) << b;
}

// With autosave off, closing unloads the window, makes no backup, writes the box's index 2 as the
// printstate key, and asks nothing.
TEST_F(frmmainTest, UnloadWithoutAutosaveWritesTheKindOnly)
{
    makeBook({{"甲公司", "张三", "北京"}}, "[Autosave]\r\nsave=0\r\n");
    auto w = load();
    w->envelopeBox()->setCurrentIndex(2);
    w->close();
    EXPECT_TRUE(w->isUnloaded());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("dbbackup/post.mdb"))));
    EXPECT_EQ(iniValue("printstate", "key"), QStringLiteral("2"));
    EXPECT_EQ(folder.dialogs().shown.size(), 0);
}

// With autosave on, an existing backup is replaced without asking, and the copy is a valid
// database holding both rows.
TEST_F(frmmainTest, UnloadWithAutosaveOverwritesTheBackupWithoutAsking)
{
    makeBook({{"甲公司", "张三", "北京"}, {"乙公司", "李四", "成都"}}, "[Autosave]\r\nsave=1\r\n");
    folder.write(QStringLiteral("dbbackup/post.mdb"), "an older backup");
    auto w = load();
    w->envelopeBox()->setCurrentIndex(5);
    w->close();
    EXPECT_EQ(folder.dialogs().shown.size(), 0);
    EXPECT_EQ(iniValue("printstate", "key"), QStringLiteral("5"));
    const QString copy = folder.file(QStringLiteral("dbbackup/post.mdb"));
    ASSERT_TRUE(Database::isValidFile(copy));
    auto db = Database::open(copy);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from post")).toInt(), 2);
}

// A plain file named dbbackup blocks the backup folder, so closing shows one 操作失败 message of style
// 0 while still saving the kind.
TEST_F(frmmainTest, AutosaveCreatesTheBackupFolderAndReportsAFailure)
{
    makeBook({}, "[Autosave]\r\nsave=1\r\n");
    auto w = load();
    // A file where the folder should be: the copy cannot be made.
    folder.write(QStringLiteral("dbbackup"), "not a folder");
    w->close();
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_EQ(folder.dialogs().lastMessage()->text, QStringLiteral("操作失败"));
    EXPECT_EQ(folder.dialogs().lastMessage()->style, 0);
    // The kind is written all the same.
    EXPECT_EQ(iniValue("printstate", "key"), QStringLiteral("0"));

    // In a folder with no dbbackup at all, closing creates the folder and a valid copy inside it.
    TempProgramFolder fresh;
    fresh.write(QStringLiteral("option.ini"), "[Autosave]\r\nsave=1\r\n");
    Database::create(fresh.file(QStringLiteral("post.mdb")));
    {
        frmmain w2;
        ASSERT_TRUE(w2.Load());
        w2.close();
    }
    EXPECT_TRUE(Database::isValidFile(fresh.file(QStringLiteral("dbbackup/post.mdb"))));
}

// A close request arriving while a modal dialog is open rejects the dialog and then unloads the
// window once; a later close does not unload it again.
TEST_F(frmmainTest, CloseRequestDismissesAModalWindowThenUnloadsOnce)
{
    makeBook({{"甲公司", "张三", "北京"}});
    auto w = load();
    w->show();
    QSignalSpy unloaded(w.get(), &frmmain::unloaded);

    QTemporaryDir dir;
    InstanceChannel channel(dir.filePath(QStringLiteral("c")));
    ASSERT_EQ(channel.start(), InstanceChannel::State::Listening);
    QObject::connect(&channel, &InstanceChannel::closeRequested, w.get(), &frmmain::closeRequest);

    // The request is sent from another thread, because exec below blocks the main thread in the
    // dialog's own event loop; the zero-delay timer starts the sender once that loop is running.
    std::future<bool> sent;
    QTimer::singleShot(0, [&] {
        sent = std::async(std::launch::async, [n = channel.name()] { return InstanceChannel::sendClose(n); });
    });
    QTimer::singleShot(10000, [] { // never hang: a dialog still up after 10 s fails the test
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->done(99);
    });
    QDialog modal(w.get());
    const int result = modal.exec();
    EXPECT_EQ(result, QDialog::Rejected);
    QElapsedTimer t;
    t.start();
    // Keeps processing events for up to five seconds until the unload arrives.
    while (unloaded.count() == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    // Waits for the sending thread to finish and expects the request to have been delivered.
    EXPECT_TRUE(sent.get());
    settle();
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(w->isVisible());
    w->close();
    EXPECT_EQ(unloaded.count(), 1);
}

// post.mdb holds text that is not a database, and a template is copied in from the build.
// Answering No twice refuses both the restore and a new book: Load fails and the file is left
// untouched.
TEST_F(frmmainTest, UnreadableDatabaseOffersAFreshOneAndKeepsTheOldFile)
{
    folder.write(QStringLiteral("option.ini"), {});
    folder.write(QStringLiteral("post.mdb"), "this is not a database");
    ASSERT_TRUE(folder.copyFromBuild(QStringLiteral("template/post.mdb")));
    // No restore, no new book.
    folder.dialogs().messageAnswers = {MsgBox::No, MsgBox::No};
    {
        frmmain w;
        EXPECT_FALSE(w.Load());
        w.close();
    }
    EXPECT_EQ(folder.read(QStringLiteral("post.mdb")), QByteArray("this is not a database"));

    // Refusing the restore but accepting a new book gives a valid post.mdb, and the old bytes are
    // kept in exactly one post-damaged-*.mdb file.
    folder.dialogs().messageAnswers = {MsgBox::No, MsgBox::Yes};
    frmmain w;
    ASSERT_TRUE(w.Load());
    EXPECT_TRUE(Database::isValidFile(folder.file(QStringLiteral("post.mdb"))));
    const QStringList kept = QDir(folder.path()).entryList({QStringLiteral("post-damaged-*.mdb")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(folder.read(kept[0]), QByteArray("this is not a database"));
}

} // namespace

namespace {

// The recording launcher stores every path or URL it is asked to open and every program it is
// asked to start. The contacts are replaced for this test and restored at its end.
TEST_F(frmmainTest, ShellCommandsGoThroughTheLauncherAndReportFailures)
{
    makeBook({});
    auto w = load();
    folder.write(QStringLiteral("help/index.html"), "<html></html>");
    RecordingLauncher& launcher = folder.launcher();
    const Contacts saved = Contacts::current();
    Contacts::current() = {QStringLiteral("https://post.cn/"), QStringLiteral("help@post.cn"), QString()};

    w->menuItem(QStringLiteral("HelpMenu"), 0)->trigger(); // 内容
    w->ovkToolbar1_ButtonClick(21, QStringLiteral("mail"));
    w->menuItem(QStringLiteral("HelpMenu"), 2)->trigger(); // 网站
    ASSERT_EQ(launcher.opened.size(), 3);
    // The help item opens the folder's help page as a local file path, the mail key opens a
    // mailto: link, and the website item opens the web address.
    EXPECT_EQ(launcher.opened[0], folder.file(QStringLiteral("help/index.html")));
    EXPECT_TRUE(launcher.opened[1].startsWith(QStringLiteral("mailto:")));
    EXPECT_TRUE(launcher.opened[2].startsWith(QStringLiteral("http")));
    EXPECT_EQ(folder.dialogs().messageCount(), 0);

    // Keys are exact; an unknown key does nothing.
    w->ovkToolbar1_ButtonClick(21, QStringLiteral("Mail"));
    w->ovkToolbar1_ButtonClick(21, QStringLiteral("nothing"));
    EXPECT_EQ(launcher.opened.size(), 3);

    // The updater is missing from the folder, and the help page cannot be opened.
    w->menuItem(QStringLiteral("HelpMenu"), 1)->trigger(); // 在线升级
    // With no updater in the folder nothing is started and a message says so.
    EXPECT_TRUE(launcher.started.isEmpty());
    // With the launcher reporting failure, the help item still reaches the launcher, but the
    // window then shows a notice titled 提示.
    launcher.result = false;
    w->menuItem(QStringLiteral("HelpMenu"), 0)->trigger();
    ASSERT_EQ(folder.dialogs().messageCount(), 2);
    EXPECT_TRUE(folder.dialogs().shown[0].text.startsWith(QStringLiteral("无法启动升级程序")));
    EXPECT_TRUE(folder.dialogs().shown[1].text.startsWith(QStringLiteral("无法打开帮助文件")));
    EXPECT_EQ(folder.dialogs().shown[1].title, QStringLiteral("提示"));

    // A build without a web page or mail address says so and opens nothing.
    Contacts::current() = {};
    launcher.result = true;
    w->ovkToolbar1_ButtonClick(21, QStringLiteral("mail"));
    w->menuItem(QStringLiteral("HelpMenu"), 2)->trigger();
    // Four, because the failed help attempt was recorded too; with empty contacts the mail key and
    // the website item only show messages and open nothing.
    EXPECT_EQ(launcher.opened.size(), 4);
    ASSERT_EQ(folder.dialogs().messageCount(), 4);
    EXPECT_EQ(folder.dialogs().shown[2].text, QStringLiteral("本程序没有设置邮件地址。"));
    EXPECT_EQ(folder.dialogs().shown[3].text, QStringLiteral("本程序没有设置网站地址。"));
    Contacts::current() = saved;
}

// The desktop's opener starts at once and reports only when it ends whether a handler took the
// page: a stand-in xdg-open that ends with the case's code.
TEST_F(frmmainTest, HelpWebAndMailReportADesktopWithoutAHandler)
{
    makeBook({});
    auto w = load();
    folder.write(QStringLiteral("help/index.html"), "<html></html>");
    // A folder put ahead of PATH so a script named xdg-open is found there first; PathGuard puts
    // the old PATH back when the test ends.
    const QString bin = folder.file(QStringLiteral("fakebin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    struct PathGuard {
        QByteArray old = qgetenv("PATH");
        ~PathGuard() { qputenv("PATH", old); }
    } path;
    qputenv("PATH", QFile::encodeName(bin) + ':' + path.old);
    // The real launcher, so opening goes through whatever xdg-open is found on PATH.
    Launcher::setInstance(std::make_shared<QtLauncher>());
    const Contacts saved = Contacts::current();
    Contacts::current() = {QStringLiteral("https://post.cn/"), QStringLiteral("help@post.cn"), QString()};
    const struct {
        const char* what;
        int exitCode;
        std::function<void()> run;
        QString message; // "" none
    } cases[] = {
        {"help, no handler", 3, [&] { w->menuItem(QStringLiteral("HelpMenu"), 0)->trigger(); }, QStringLiteral("无法打开帮助文件")},
        {"mail, no handler", 4, [&] { w->ovkToolbar1_ButtonClick(21, QStringLiteral("mail")); }, QStringLiteral("无法新建邮件")},
        {"web, no handler", 4, [&] { w->menuItem(QStringLiteral("HelpMenu"), 2)->trigger(); }, QStringLiteral("无法打开网页")},
        {"help opened", 0, [&] { w->menuItem(QStringLiteral("HelpMenu"), 0)->trigger(); }, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString script = bin + QStringLiteral("/xdg-open");
        // The script and its marker are removed first, so each case runs its own script and an
        // earlier marker cannot end the wait early.
        QFile::remove(script);
        const QString ran = folder.file(QStringLiteral("ran"));
        QFile::remove(ran);
        // The script writes its first argument to the marker file and exits with the case's code;
        // the window learns the outcome only when the script ends.
        folder.write(QStringLiteral("fakebin/xdg-open"),
                     QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\nexit %2\n").arg(ran).arg(c.exitCode).toUtf8());
        // Made executable for its owner so the shell can run it.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folder.dialogs().shown.clear();
        c.run();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ran), 5000);
        if (c.message.isEmpty()) {
            // Leaves time for a late report, so a case that should stay silent really does.
            QTest::qWait(300);
            EXPECT_EQ(folder.dialogs().messageCount(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(folder.dialogs().messageCount(), 1, 5000);
            EXPECT_TRUE(folder.dialogs().shown[0].text.startsWith(c.message)) << qPrintable(folder.dialogs().shown[0].text);
            EXPECT_EQ(folder.dialogs().shown[0].title, QStringLiteral("提示"));
        }
    }
    Contacts::current() = saved;
}

// The updater in the folder is a runnable script. It must be started with
// ENVPRINT_UPDATE_MINIMIZED set to 1, and only for that call.
TEST_F(frmmainTest, TheUpdaterIsAskedToStartMinimizedAndOnlyIt)
{
    makeBook({});
    auto w = load();
    folder.write(QStringLiteral("update"), "#!/bin/sh\n");
    QFile::setPermissions(folder.file(QStringLiteral("update")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // What the started program would inherit, seen at the moment it is started.
    struct Seeing : Launcher {
        QList<QByteArray> flags;
        bool openUrl(const QString&) override { return true; }
        bool startProgram(const QString&, const QStringList&) override
        {
            // Reads the variable at the moment of the start call, which is what the started
            // program would inherit.
            flags << qgetenv("ENVPRINT_UPDATE_MINIMIZED");
            return true;
        }
    };
    auto seeing = std::make_shared<Seeing>();
    Launcher::setInstance(seeing);
    w->menuItem(QStringLiteral("HelpMenu"), 1)->trigger(); // 在线升级
    EXPECT_EQ(seeing->flags, QList<QByteArray>{"1"});
    // envprint's own environment, and so what else it starts, stays without it.
    EXPECT_FALSE(qEnvironmentVariableIsSet("ENVPRINT_UPDATE_MINIMIZED"));
    Launcher::setInstance(nullptr);
}

// The exit toolbar key, file-menu item 6 and tray-menu item 3 each unload and hide the window and
// save the box's index 1 as the printstate key.
TEST_F(frmmainTest, ExitFromToolbarMenuOrTrayUnloads)
{
    struct Case {
        const char* how;
        std::function<void(frmmain&)> run;
    } cases[] = {
        {"toolbar", [](frmmain& w) { w.ovkToolbar1_ButtonClick(25, QStringLiteral("exit")); }},
        {"file menu", [](frmmain& w) { w.menuItem(QStringLiteral("FileMenu"), 6)->trigger(); }},
        {"tray menu", [](frmmain& w) { w.menuItem(QStringLiteral("SysTrayMenu"), 3)->trigger(); }},
    };
    for (const Case& c : cases) {
        makeBook({});
        frmmain w;
        ASSERT_TRUE(w.Load());
        w.show();
        w.envelopeBox()->setCurrentIndex(1);
        c.run(w);
        EXPECT_TRUE(w.isUnloaded()) << c.how;
        EXPECT_FALSE(w.isVisible()) << c.how;
        EXPECT_EQ(iniValue("printstate", "key"), QStringLiteral("1")) << c.how;
        // The database is removed so the next case's makeBook creates it again.
        QFile::remove(folder.file(QStringLiteral("post.mdb")));
    }
}

// The print engine and history as the commands call them, recorded.
class CountingSteps : public PrintSteps {
public:
    QStringList calls;
    bool PrintEnvelopes(QWidget*) override
    {
        calls << QStringLiteral("print %1").arg(ModMain::get().PrintCount);
        return true;
    }
    bool SavePrinted(QWidget*) override
    {
        calls << QStringLiteral("save");
        return true;
    }
};

// With no saved toolbar set the window builds its default buttons. Each pair of cases checks that
// a toolbar key and its menu or pop-up item do the same thing. With two of the three rows
// selected, page setup opens FrmPrintDLG with PrintCount 0, preview opens FrmPreview with 2, print
// prints 2 and then saves, and print-all asks one question and then prints all 3 and saves.
TEST_F(frmmainTest, MenuAndPopupItemsRunTheSameCommandsAsTheirToolbarKeys)
{
    makeBook({{"甲公司", "张三", "北京"}, {"乙公司", "李四", "成都"}, {"丙厂", "王五", "上海"}});
    auto w = load();
    // No saved toolbar set in this folder: the buttons are there all the same.
    ASSERT_EQ(w->toolbar()->ButtonCount(), frmmain::ButtonCount);
    EXPECT_EQ(w->toolbar()->ButtonKey(8), QStringLiteral("preview"));
    EXPECT_EQ(w->toolbar()->ButtonStyle(18), 0);

    QStringList windows;
    ModalWindows::setRunner([&](const QString& name, QWidget*) {
        windows << QStringLiteral("%1 %2").arg(name).arg(ModMain::get().PrintCount);
    });
    auto steps = std::make_shared<CountingSteps>();
    PrintCommands::setSteps(steps);
    struct Restore {
        ~Restore()
        {
            ModalWindows::setRunner(nullptr);
            PrintCommands::setSteps(nullptr);
        }
    } restore;

    // Two rows selected, the last one current; the pop-up's opening enables the buttons (its
    // aboutToShow, as in SelectionDrivesTheEditItemsWhenTheMenuOpens).
    QItemSelectionModel* sel = w->listView()->selectionModel();
    // Selecting rows 0 and 2 as whole rows leaves row 2 current; opening the pop-up then enables
    // the buttons that need a selection.
    for (int r : {0, 2})
        sel->setCurrentIndex(w->listModel()->index(r, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    emit w->menu(QStringLiteral("popmenu"))->aboutToShow();

    const struct Case {
        const char* how;
        std::function<void(frmmain&)> run;
        QStringList windows;
        QStringList calls;
        int questions; // "是否打印全部记录?"
    } cases[] = {
        {"toolbar printset", [](frmmain& m) { m.ovkToolbar1_ButtonClick(7, QStringLiteral("printset")); },
         {"FrmPrintDLG 0"}, {}, 0},
        {"页面设置", [](frmmain& m) { m.menuItem(QStringLiteral("FileMenu"), 0)->trigger(); }, {"FrmPrintDLG 0"}, {}, 0},
        {"toolbar preview", [](frmmain& m) { m.ovkToolbar1_ButtonClick(8, QStringLiteral("preview")); },
         {"FrmPreview 2"}, {}, 0},
        {"pop-up 打印预览", [](frmmain& m) { m.menuItem(QStringLiteral("popmenu"), 4)->trigger(); }, {"FrmPreview 2"}, {}, 0},
        {"toolbar print", [](frmmain& m) { m.ovkToolbar1_ButtonClick(9, QStringLiteral("print")); }, {},
         {"print 2", "save"}, 0},
        {"pop-up 打印", [](frmmain& m) { m.menuItem(QStringLiteral("popmenu"), 0)->trigger(); }, {}, {"print 2", "save"}, 0},
        {"toolbar printAll", [](frmmain& m) { m.ovkToolbar1_ButtonClick(11, QStringLiteral("printAll")); }, {},
         {"print 3", "save"}, 1},
        {"pop-up 打印所有记录", [](frmmain& m) { m.menuItem(QStringLiteral("popmenu"), 2)->trigger(); }, {},
         {"print 3", "save"}, 1},
    };
    for (const Case& c : cases) {
        windows.clear();
        steps->calls.clear();
        // Each case starts from a zero PrintCount and empty records, so every value seen was set
        // by that case's own command.
        ModMain::get().PrintCount = 0;
        const int before = folder.dialogs().messageCount();
        // The queued OK answers the print-all question; in cases that ask nothing it is simply not
        // used.
        folder.dialogs().messageAnswers = {MsgBox::OK};
        c.run(*w);
        EXPECT_EQ(windows, c.windows) << c.how;
        EXPECT_EQ(steps->calls, c.calls) << c.how;
        EXPECT_EQ(folder.dialogs().messageCount() - before, c.questions) << c.how;
    }
}

} // namespace
