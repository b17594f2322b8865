/*
 * Tests the fixture database as the program sees it: the table layout that code reading by column
 * position relies on, how NULL and quoted text survive bound parameters, which files count as a
 * valid database, pinyin sorting, the single sender row, the template copied into the build
 * folder, literal LIKE matching, the rollback journal and refused self-backups. Each test opens
 * its own DatabaseFixture, so every test starts from a new file created from
 * Database::schemaSql().
 */
#include "DatabaseFixture.h"

#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "platform/SqliteDb.h"
#include "shell/SenderStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Each table is read with select * and its names are compared from position 1 on, because code
// that reads rows by index depends on this order and not just on the names being present.
TEST(DatabaseSchema, SelectStarKeepsTheColumnPositions)
{
    DatabaseFixture fx;
    auto db = fx.open();
    struct Case {
        const char* table;
        QStringList fromPosition1;
    };
    // Position 0 is a column these lists leave out, so each table has one column more than its
    // list: post lists 7 names and must return 8 columns.
    const Case cases[] = {
        {"post", {"post_unit", "post_name", "post_headship", "post_tel", "post_code", "post_addr", "post_city"}},
        {"users", {"user_addr", "user_unit", "user_name", "user_postcode", "user_tel", "user_carrier"}},
        {"prnted",
         {"printed_unit", "printed_name", "printed_headship", "printed_tel", "printed_code", "printed_addr",
          "printed_inside", "printed_goods1", "printed_goods2", "printed_goods3", "printed_goodsnum1",
          "printed_goodsnum2", "printed_goodsnum3", "printed_goodsvalue", "printed_user", "printed_Carrier",
          "printed_type", "printed_price", "printed_date"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QStringList cols = db->query(QStringLiteral("select * from %1  ").arg(c.table)).columns;
        // ASSERT rather than EXPECT, so that mid(1) is only compared when the count is right and a
        // failure shows one clear message.
        ASSERT_EQ(cols.size(), c.fromPosition1.size() + 1);
        EXPECT_EQ(cols.mid(1), c.fromPosition1);
    }
    // Only the five named pcode columns are checked, by selecting them, so their position in that
    // table is not tested here.
    EXPECT_EQ(db->query("select code_province,code_city,code_tel,code_code,code_py from pcode").columns.size(), 5);
}

TEST(DatabaseSchema, UnwrittenHistoryColumnsStayNull)
{
    DatabaseFixture fx;
    auto db = fx.open();
    // Only three columns are written, so every other history column must come back as SQL NULL
    // rather than as an empty string.
    db->exec("INSERT INTO prnted (printed_unit, printed_date, printed_type) VALUES (?,?,?)",
             {QStringLiteral("单位"), QStringLiteral("2024-05-01"), QStringLiteral("C5号标准信封")});
    const QueryResult r = db->query("select * from prnted  ");
    ASSERT_EQ(r.size(), 1);
    // Index 19 is printed_date, the last of the 19 names listed after position 0 in the case
    // above.
    EXPECT_EQ(r.rows[0][19].toString(), "2024-05-01");
    // An unwritten column reads back as an invalid QVariant, which is how NULL and an empty string
    // are told apart.
    EXPECT_FALSE(r.value(0, "printed_goods1").isValid());
    EXPECT_FALSE(r.value(0, "printed_price").isValid());
    // text() of a NULL column gives "" rather than failing.
    EXPECT_EQ(r.text(0, "printed_inside"), "");
}

TEST(DatabaseSchema, NewDatabaseHasOneEmptySenderRow)
{
    DatabaseFixture fx;
    auto db = fx.open();
    // A new database already holds one users row, and SenderStore reads its unset fields as empty
    // strings.
    EXPECT_EQ(db->scalar("select count(*) from users").toInt(), 1);
    const SenderDetails s = SenderStore(db).load();
    EXPECT_EQ(s.addr, "");
    EXPECT_EQ(s.carrier, "");
}

TEST(DatabaseParams, TextWithQuotesAndSqlIsStoredAsTyped)
{
    DatabaseFixture fx;
    auto db = fx.open();
    // The text holds single and double quotes, a statement separator, a comment marker and LIKE
    // wildcards; bound as a parameter it must be stored exactly as typed.
    const QString evil = QStringLiteral("O'Neil \"x\"; DROP TABLE post; -- 50%_*");
    const qint64 id = DatabaseFixture::addAddress(*db, {evil, QStringLiteral("李四"), QVariant(), QVariant(),
                                                        QVariant(), QVariant(), QVariant()});
    EXPECT_EQ(db->query("select post_unit from post where id=?", {id}).rows.value(0).value(0).toString(), evil);
    // The equality lookup finds exactly one row, which also shows the post table is still there
    // after the insert.
    EXPECT_EQ(db->scalar("select count(*) from post where post_unit=?", {evil}).toInt(), 1);
}

TEST(DatabaseParams, WrongParameterCountIsAnError)
{
    DatabaseFixture fx;
    auto db = fx.open();
    // A placeholder with no value to bind throws RuntimeError rather than running; so does a query
    // on a table that does not exist.
    EXPECT_THROW(db->exec("select * from post where id=?", {}), RuntimeError);
    EXPECT_THROW(db->query("select * from nosuchtable"), RuntimeError);
}

TEST(DatabaseValidation, OnlyOurDatabasesAreAccepted)
{
    DatabaseFixture fx;
    // good is the fixture's own post.mdb, which must pass; the text and empty files reuse the name
    // post.mdb, so the file name alone does not make a file valid.
    const QString good = fx.folder.file("post.mdb");
    fx.folder.write("text/post.mdb", "this is not a database\r\n");
    fx.folder.write("empty/post.mdb", "");

    // Builds a real SQLite file from the given SQL, so these cases fail on their schema and not on
    // the file format.
    auto makeDb = [&](const QString& name, const QString& sql) {
        SqliteDb db(fx.folder.file(name), SqliteDb::Mode::Create);
        db.execScript(sql);
        return fx.folder.file(name);
    };
    QString full = Database::schemaSql();
    QString noHistory = full;
    // Renaming the history table leaves every other table as it was, so the check must require
    // prnted itself to exist.
    noHistory.replace("CREATE TABLE prnted", "CREATE TABLE prnted_old");
    QString swapped = full;
    // Swapping post_unit and post_name keeps every name but changes their positions, so validation
    // must check column order as well; the replace only changes anything while schemaSql spells
    // these two lines exactly this way, with a newline and four spaces.
    swapped.replace("post_unit TEXT,\n    post_name TEXT", "post_name TEXT,\n    post_unit TEXT");

    struct Case {
        QString path;
        bool valid;
    } cases[] = {
        {good, true},
        {fx.folder.file("text/post.mdb"), false},
        {fx.folder.file("empty/post.mdb"), false},
        {fx.folder.file("missing.mdb"), false},
        {makeDb("nohistory.mdb", noHistory), false},
        {makeDb("swapped.mdb", swapped), false},
        {makeDb("other.mdb", "CREATE TABLE t (a)"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // isValidFile returns false for missing, empty, text and foreign-schema files rather than
        // throwing.
        EXPECT_EQ(Database::isValidFile(c.path), c.valid);
    }
    // Opening an invalid file throws RuntimeError, and neither the check nor the failed open
    // writes to it, so its bytes stay the same.
    EXPECT_THROW(Database::open(fx.folder.file("text/post.mdb")), RuntimeError);
    // Checking never changed the text file.
    EXPECT_EQ(fx.folder.read("text/post.mdb"), QByteArray("this is not a database\r\n"));
}

TEST(DatabaseCollation, ChineseNamesSortInPinyinOrder)
{
    const QStringList sorted = {QStringLiteral("安娜"), QStringLiteral("陈明"), QStringLiteral("李四"),
                                QStringLiteral("王五"), QStringLiteral("张三"), QStringLiteral("赵六")};
    DatabaseFixture fx;
    auto db = fx.open();
    // The names are inserted in the order 4, 1, 5, 0, 3, 2, so only the zh_CN collation can bring
    // them back in the order of the list.
    for (const QString& name : {sorted[4], sorted[1], sorted[5], sorted[0], sorted[3], sorted[2]})
        DatabaseFixture::addAddress(*db, {QVariant(), name, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    // The expected order follows pinyin (an, chen, li, wang, zhang, zhao), not the order of the
    // characters' code points.
    EXPECT_EQ(DatabaseFixture::column(*db, "select post_name from post order by post_name collate zh_CN"), sorted);
}

TEST(SenderStoreTest, SaveAndLoadRoundTrip)
{
    DatabaseFixture fx;
    auto db = fx.open();
    SenderStore store(db);
    SenderDetails s{QStringLiteral("北京市海淀区1号"), QStringLiteral("某公司"), QStringLiteral("王五"),
                    QStringLiteral("100080"), QStringLiteral("010-1234"), QString()};
    store.save(s);
    // The load goes through a second connection from fx.open(), so the values come from the file
    // and not from the store that saved them.
    const SenderDetails back = SenderStore(fx.open()).load();
    EXPECT_EQ(back.addr, s.addr);
    EXPECT_EQ(back.unit, s.unit);
    EXPECT_EQ(back.name, s.name);
    EXPECT_EQ(back.postcode, s.postcode);
    EXPECT_EQ(back.tel, s.tel);
    EXPECT_EQ(back.carrier, "");
    // Saving updates the one existing row rather than adding a second one.
    EXPECT_EQ(db->scalar("select count(*) from users").toInt(), 1);
    // Positions 1 to 5 hold the sender block in order.
    const QVariantList row = db->query("select * from users").rows.value(0);
    // Position 0 is skipped; positions 1 to 5 are compared as one list, in order.
    EXPECT_EQ(row.mid(1, 5), (QVariantList{s.addr, s.unit, s.name, s.postcode, s.tel}));
}

TEST(SenderStoreTest, EmptyTableGetsOneRow)
{
    DatabaseFixture fx;
    auto db = fx.open();
    // Deleting the seeded row checks that load works on an empty table and that save creates the
    // row.
    db->exec("DELETE FROM users");
    SenderStore store(db);
    EXPECT_FALSE(store.hasRow());
    EXPECT_EQ(store.load().name, "");
    store.save({QString(), QString(), QStringLiteral("甲"), QString(), QString(), QStringLiteral("乙")});
    // The second save replaces the first one's values, so the table still holds exactly one row
    // with the later name and carrier.
    store.save({QString(), QString(), QStringLiteral("丙"), QString(), QString(), QStringLiteral("丁")});
    EXPECT_EQ(db->scalar("select count(*) from users").toInt(), 1);
    EXPECT_EQ(store.load().name, QStringLiteral("丙"));
    EXPECT_EQ(store.load().carrier, QStringLiteral("丁"));
}

TEST(TemplateDatabase, BuiltIntoTheProgramFolderWithLookupRows)
{
    // ENVPRINT_BIN_DIR is a compile-time definition, so this checks the template that the build
    // placed next to the program.
    const QString path = QDir(QStringLiteral(ENVPRINT_BIN_DIR)).filePath("template/post.mdb");
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_TRUE(Database::isValidFile(path));
    SqliteDb db(path, SqliteDb::Mode::ReadOnly);
    SqliteStatement count = db.prepare("select count(*) from pcode");
    ASSERT_TRUE(count.step());
    EXPECT_GT(count.column(0).toInt(), 0);
    // A lookup by province and pinyin prefix must find 北京 with area code 010 and a postcode
    // beginning with 10, which proves the lookup rows were actually loaded.
    SqliteStatement bj = db.prepare("select code_tel, code_code from pcode where code_province=? and code_py like ?");
    bj.bindAll({QStringLiteral("北京"), QStringLiteral("bj%")});
    ASSERT_TRUE(bj.step());
    EXPECT_EQ(bj.column(0).toString(), "010");
    EXPECT_TRUE(bj.column(1).toString().startsWith("10"));
    SqliteStatement users = db.prepare("select count(*) from users");
    ASSERT_TRUE(users.step());
    // The template holds at least one users row, so a database copied from it has a sender row to
    // load.
    EXPECT_GE(users.column(0).toInt(), 1);
}

} // namespace

namespace {

TEST(DatabaseParams, LikePatternsMatchTypedTextLiterally)
{
    DatabaseFixture fx;
    auto db = fx.open();
    // The stored pinyin values hold _, %, and a backslash, each of which LIKE treats as special.
    for (const char* py : {"bj", "bjx", "b_j", "b%j", "b\\j", "xbj"})
        db->exec("INSERT INTO pcode (code_province, code_py) VALUES ('x', ?)", {QString::fromLatin1(py)});
    struct Case {
        const char* typed;
        QStringList found;
    } cases[] = {
        {"bj", {"bj", "bjx"}},
        {"b_", {"b_j"}},
        {"b%", {"b%j"}},
        {"b\\", {"b\\j"}},
        {"'", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // likeEscape marks the wildcards and the backslash so the typed text matches literally,
        // and % is then appended to match by prefix. Without the escape, "b_%" would also match
        // "bj" and "bjx"; with it, only "b_j" matches. A single quote is passed as a parameter, so
        // it matches nothing instead of breaking the query.
        const QString pattern = Database::likeEscape(QString::fromLatin1(c.typed)) + "%";
        QStringList got;
        for (const auto& row : db->query("select code_py from pcode where code_py like ? escape '\\' order by code_py",
                                         {pattern}).rows)
            got << row[0].toString();
        EXPECT_EQ(got, c.found);
    }
}

} // namespace

namespace {

// The file is set to WAL through a raw connection first; Database::open must switch it to delete
// mode, so after a write no -wal file appears beside it.
TEST(DatabaseJournal, OpenSwitchesAnyFileToARollbackJournal)
{
    // A copy of the file alone is then always the whole database.
    DatabaseFixture fx;
    {
        SqliteDb raw(fx.folder.file("post.mdb"), SqliteDb::Mode::Create);
        // The WAL setting is stored in the file itself, so it is still in force after raw is
        // closed.
        raw.execScript("PRAGMA journal_mode=WAL");
    }
    auto db = fx.open();
    EXPECT_EQ(db->scalar("PRAGMA journal_mode").toString(), "delete");
    DatabaseFixture::addAddress(*db, {QVariant(), QStringLiteral("甲"), QVariant(), QVariant(), QVariant(), QVariant(),
                                      QVariant()});
    EXPECT_FALSE(QFile::exists(fx.folder.file("post.mdb-wal")));
}

} // namespace

namespace {

TEST(DatabaseBackup, ACopyOntoItselfIsRefusedAndKeepsTheFile)
{
    DatabaseFixture fx;
    auto db = fx.open();
    DatabaseFixture::addAddress(*db, {QVariant(), QStringLiteral("张三"), QVariant(), QVariant(), QVariant(), QVariant(),
                                      QVariant()});
    const QString self = fx.folder.file("post.mdb");
    // The second target names the same file through "./", so backupTo must compare resolved paths
    // and not just the path strings.
    for (const QString& target : {self, fx.folder.file("./post.mdb")}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_THROW(db->backupTo(target), RuntimeError);
        EXPECT_EQ(DatabaseFixture::column(*db, "select post_name from post"), QStringList{QStringLiteral("张三")});
    }
    // Closing first and then validating shows that the refused backups did not truncate or damage
    // the live file.
    db->close();
    EXPECT_TRUE(Database::isValidFile(self));
}

} // namespace
