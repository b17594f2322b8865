/*
 * Checks that failures reach the user with the right ErrorText cause. The first tests raise real
 * SQLite failures, fill a tmpfs disk and throw a RuntimeError, and pass each failure through
 * causeOfFailure, which hands the caught exception to ErrorText::causeOf. The window test crosses
 * two causes, a read-only book and a book replaced by another program, with three commands: saving
 * in the editor, deleting and clearing the history. For each pair the fixture builds a fresh
 * program folder and main window, the cause is arranged and the command runs. The last message
 * must be the command's lead-in followed by the cause's sentence, and the table must keep its
 * rows.
 */
#include <gtest/gtest.h>

#include "FullDisk.h"
#include "TempProgramFolder.h"
#include "controls/FlatButton.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "platform/SqliteDb.h"
#include "shell/AddressRecordset.h"
#include "shell/Database.h"
#include "shell/ErrorText.h"
#include "shell/ModMain.h"
#include "windows/AddressListModel.h"
#include "windows/FrmDetail.h"
#include "windows/FrmPrinted.h"
#include "windows/ModalWindows.h"
#include "windows/PrintCommands.h"
#include "windows/frmmain.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using ErrorText::Cause;

// The cause a failure of run is given.
Cause causeOfFailure(const std::function<void()>& run)
{
    // A run that returns normally is a test failure and is reported as Unknown; anything thrown
    // that is not a std::exception is not caught here.
    try {
        run();
    } catch (const std::exception& e) {
        return ErrorText::causeOf(e);
    }
    ADD_FAILURE() << "did not fail";
    return Cause::Unknown;
}

TEST(KnownCauses, RealFailuresOfSQLiteAreTold)
{
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("post.mdb"));
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    // Every case that reaches the database writes through this one insert, so the failure checked
    // comes from a write.
    const auto insert = [](Database& db) {
        db.exec(QStringLiteral("INSERT INTO post (post_name) VALUES (?)"), {QStringLiteral("张三")});
    };
    struct Case {
        const char* what;
        std::function<void()> run;
        Cause cause;
    } cases[] = {
        {"write to a read-only book",
         [&] {
             auto db = Database::create(book);
             // query_only makes SQLite refuse any write on this connection, although the file
             // itself stays writable.
             db->exec(QStringLiteral("PRAGMA query_only=1"));
             insert(*db);
         },
         Cause::ReadOnly},
        {"write after the book was replaced under the program",
         [&] {
             // The cases share one book file, so this case removes it first and create starts from
             // no file.
             QFile::remove(book);
             auto db = Database::create(book);
             // The open connection keeps its handle on the old file while a second database takes
             // the book's name; where rename will not overwrite an existing file, the book is
             // removed and the rename retried.
             Database::create(other)->close();
             ASSERT_TRUE(QFile::rename(other, book) || (QFile::remove(book) && QFile::rename(other, book)));
             insert(*db);
         },
         Cause::Replaced},
        {"a LIKE pattern over SQLite's limit",
         [&] {
             auto db = Database::open(book);
             insert(*db); // LIKE runs only over a row
             // Each 长 is three bytes in UTF-8, so the pattern is 60000 bytes, over SQLite's
             // default limit of 50000 bytes for a LIKE pattern.
             db->query(QStringLiteral("SELECT id FROM post WHERE post_name LIKE ?"), {QString(20000, QChar(u'长'))});
         },
         Cause::PatternTooLong},
        {"a text over SQLite's limit",
         [&] { Database::open(book)->query(QStringLiteral("SELECT zeroblob(2000000000)")); }, Cause::TooLong},
        {"a trigger's message that reads like a full disk",
         [&] {
             auto db = Database::open(book);
             // The trigger raises the same words as the last case, yet the expected cause is
             // Unknown; only the RuntimeError below, carrying that text, counts as DiskFull.
             db->exec(QStringLiteral("CREATE TEMP TRIGGER t BEFORE INSERT ON post BEGIN "
                                     "SELECT RAISE(ABORT, 'database or disk is full'); END"));
             insert(*db);
         },
         Cause::Unknown},
        {"our own error carrying SQLite's text",
         [] { throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"), QStringLiteral("x: database or disk is full")); },
         Cause::DiskFull},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure inside this iteration with the case's name.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(causeOfFailure(c.run), c.cause);
    }
}

TEST(KnownCauses, AFullDiskIsToldAsSuch)
{
    // FullDisk needs a tmpfs mount; without one the test is skipped rather than failed.
    if (!FullDisk::available(FullDisk::Kind::Tmpfs))
        GTEST_SKIP() << "no tmpfs here";
    FullDisk disk(FullDisk::Kind::Tmpfs);
    ASSERT_TRUE(disk.isReady());
    // The book is created before the disk is filled, so only the insert runs out of space.
    auto db = Database::create(disk.filePath(QStringLiteral("post.mdb")));
    // Only 8192 bytes stay free, and the 200000-character address (600000 bytes in UTF-8) cannot
    // fit in them.
    ASSERT_TRUE(disk.fillLeaving(8192));
    EXPECT_EQ(causeOfFailure([&] {
                  db->exec(QStringLiteral("INSERT INTO post (post_addr) VALUES (?)"), {QString(200000, QChar(u'址'))});
              }),
              Cause::DiskFull);
}

// The main window over a book of two addresses and two printed envelopes.
class KnownCausesWindows : public ::testing::Test {
public:
    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<frmmain> w;

    // Builds a fresh folder holding a book of two addresses and two printed rows for 张三, then
    // loads and shows a new main window over it; each case calls it, so each starts untouched.
    void start()
    {
        // The old window goes before the folder whose book it was loaded from.
        w.reset();
        folder.reset(); // before the next one: its end puts the real dialogs back
        folder = std::make_unique<TempProgramFolder>();
        auto db = Database::create(folder->file(QStringLiteral("post.mdb")));
        for (const char* name : {"张三", "李四"})
            db->exec(QStringLiteral("INSERT INTO post (post_name, post_tel, post_code) VALUES (?, '010', '100000')"), {QString::fromUtf8(name)});
        for (int i = 0; i < 2; ++i)
            db->exec(QStringLiteral("INSERT INTO prnted (printed_name, printed_date) VALUES ('张三', '2026-01-02')"));
        db->close();
        w = std::make_unique<frmmain>();
        // A failed load ends the case here, since ASSERT returns from this void function.
        ASSERT_TRUE(w->Load());
        w->show();
    }
    // Clears any modal runner a test installed, then drops the window; the folder goes with the
    // fixture.
    void TearDown() override
    {
        ModalWindows::setRunner(nullptr);
        w.reset();
    }
    // Opens its own connection to the book file on each call, so the count is what is stored on
    // disk, not what the window holds.
    qint64 count(const char* table)
    {
        auto db = Database::open(folder->file(QStringLiteral("post.mdb")));
        return db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    }
    // Refuses a hidden or disabled button, so a click no user could make fails the test instead of
    // being sent.
    static void click(FlatButton* b)
    {
        ASSERT_TRUE(b->isVisible());
        ASSERT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(KnownCausesWindows, EditorDeleteAndClearSayTheCauseInChinese)
{
    // This local struct named Cause hides ErrorText::Cause, which is why the enum is written out
    // in full below.
    struct Cause {
        const char* what;
        std::function<void(TempProgramFolder&)> arrange;
        ErrorText::Cause cause;
    } causes[] = {
        {"read-only book", [](TempProgramFolder&) { ModMain::get().DbConn->exec(QStringLiteral("PRAGMA query_only=1")); },
         ErrorText::Cause::ReadOnly},
        {"book replaced by another program",
         [](TempProgramFolder& f) {
             // An empty database is made beside the book and renamed over it with the C library's
             // rename, while the window's connection stays on the old file.
             Database::create(f.file(QStringLiteral("other.mdb")))->close();
             ASSERT_TRUE(::rename(qPrintable(f.file(QStringLiteral("other.mdb"))), qPrintable(f.file(QStringLiteral("post.mdb")))) == 0);
         },
         ErrorText::Cause::Replaced},
    };
    struct Command {
        const char* what;
        std::function<void(KnownCausesWindows&)> run;
        QString before; // what the message says first
        const char* table;
        // Rows the table must still hold after the failure; a replaced book is checked against its
        // own count instead.
        qint64 rowsKept;
    } commands[] = {
        {"editor: a record shown, 修改, a new telephone, 保存",
         [](KnownCausesWindows& t) {
             // Opens record 1 in view mode, switches to editing, retypes the telephone and saves;
             // the editor must stay open and keep the typed text.
             FrmDetail d(t.w.get());
             ASSERT_TRUE(d.Open(FrmDetail::Mode::View, 1));
             d.show();
             click(d.ctButtonEdit);
             // The old text is selected so the typing replaces 010 instead of adding to it.
             d.TxtTel->selectAll();
             QTest::keyClicks(d.TxtTel, QStringLiteral("020-123"));
             click(d.ctButtonSave);
             EXPECT_TRUE(d.isVisible());
             EXPECT_EQ(d.TxtTel->text(), QStringLiteral("020-123")); // nothing typed is lost
         },
         QStringLiteral("保存记录没有成功。\n\n"), "post", 2},
        {"delete",
         [](KnownCausesWindows& t) {
             QTableView* list = t.w->listView();
             // The first listed row's name cell is clicked with the mouse, so exactly one row is
             // selected for the delete.
             const QRect row = list->visualRect(t.w->listModel()->index(0, AddressListModel::Name));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
             ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);
             // Yes is queued for the confirmation question, so the delete goes ahead and reaches
             // the failing write.
             t.folder->dialogs().messageAnswers = {MsgBox::Yes};
             t.w->ovkToolbar1_ButtonClick(5, QStringLiteral("delete"));
         },
         QStringLiteral("删除记录没有成功，地址簿没有改动。\n"), "post", 2},
        {"清空 of the history",
         [](KnownCausesWindows& t) {
             FrmPrinted p(t.w.get());
             p.show();
             // OK is queued for the first message box the clear shows, so the clear reaches the
             // database.
             t.folder->dialogs().messageAnswers = {MsgBox::OK};
             click(p.FlatBtnClear);
         },
         QStringLiteral("打印记录没有清空:"), "prnted", 2},
    };
    for (const Cause& cause : causes) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(cause.what) + ", " + command.what);
            // start runs inside the loop, so a cause arranged for one pair never carries over to
            // the next.
            start();
            cause.arrange(*folder);
            // The replaced book is the other program's now: its rows are what must stay.
            const qint64 before = count(command.table);
            // Messages shown during start and arrange are dropped, so lastMessage is the command's
            // own.
            folder->dialogs().shown.clear();
            command.run(*this);
            const auto* m = folder->dialogs().lastMessage();
            ASSERT_TRUE(m);
            EXPECT_EQ(m->text, command.before + ErrorText::sentence(cause.cause));
            // With a read-only book the setup rows must remain: two addresses in post and two rows
            // in prnted. With a replaced book, the count taken after arranging must stay.
            EXPECT_EQ(count(command.table), cause.cause == ErrorText::Cause::Replaced ? before : command.rowsKept);
        }
    }
}

} // namespace
