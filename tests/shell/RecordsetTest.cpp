/*
 * Tests of AddressRecordset against a fresh fixture database: the sort order picked by a value and
 * a column caption, Null handling, the filters built by AddressFilter, requery, editing through
 * addNew, setValue and update, deletion and moving. Every test opens its own database, so ids
 * count from 1 in insertion order, and the expected id lists rely on that. The RecordsetSortTest
 * cases compare the recordset's order with a query that reuses its orderBy() text under the zh_CN
 * collation, with id breaking ties.
 */
#include "DatabaseFixture.h"

#include "platform/RuntimeError.h"
#include "shell/AddressRecordset.h"

#include <gtest/gtest.h>

namespace {

// Five addresses whose id order differs from their name and city orders; one city is Null.
class RecordsetTest : public ::testing::Test {
protected:
    // Insertion order fixes ids 1 to 5; the tel, postcode and address are the same on every row,
    // so sameAddress can only tell rows apart by unit and name, and the units hold a quote, an
    // ampersand, a percent sign and digits for the filter checks.
    void SetUp() override
    {
        db = fx.open();
        // The seven values go in column order: unit, name, headship, tel, postal code, address,
        // city.
        auto add = [&](const char* unit, const char* name, const char* headship, const QVariant& city) {
            return DatabaseFixture::addAddress(*db, {QString::fromUtf8(unit), QString::fromUtf8(name),
                                                     QString::fromUtf8(headship), QStringLiteral("010-1"),
                                                     QStringLiteral("100000"), QStringLiteral("某路1号"), city});
        };
        add("张氏公司", "张三", "经理", QStringLiteral("上海"));           // 1  shanghai
        add("O'Neil & Co", "O'Neil", "主任", QStringLiteral("北京"));      // 2  beijing
        add("50%折扣商店", "李四", "科长", QStringLiteral("重庆"));        // 3  chongqing
        // An invalid QVariant stores a Null city, not an empty text.
        add("500强企业", "王五", "", QVariant());                          // 4  Null city
        add("abc公司", "陈明", "处长", QStringLiteral("广州"));            // 5  guangzhou
    }

    // moveFirst resets the position, so the helper can walk the same recordset again after a
    // filter or requery.
    static QList<qint64> ids(AddressRecordset& rs)
    {
        QList<qint64> out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.id();
        return out;
    }

    DatabaseFixture fx;
    std::shared_ptr<Database> db;
};

// Value 0 keeps id order whatever the caption; a nonzero value, 1 or 7, sorts by the named column;
// a caption it does not sort by, an empty one, or SQL-like text falls back to id order.
TEST_F(RecordsetTest, OrderFollowsTheSortSettings)
{
    struct Case {
        int value;
        const char* name;
        QList<qint64> order;
    } cases[] = {
        {0, "城市", {1, 2, 3, 4, 5}},
        {0, "姓名", {1, 2, 3, 4, 5}},
        {1, "城市", {4, 2, 3, 5, 1}}, // Null first, then 北京 重庆 广州 上海
        {1, "姓名", {5, 3, 4, 1, 2}}, // 陈明, 李四, 王五, 张三, then Latin letters
        {1, "职务", {1, 2, 3, 4, 5}},
        {1, "", {1, 2, 3, 4, 5}},
        {1, "id; drop table post", {1, 2, 3, 4, 5}},
        {7, "城市", {4, 2, 3, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + c.name);
        AddressRecordset rs(db, c.value, QString::fromUtf8(c.name));
        EXPECT_EQ(ids(rs), c.order);
    }
}

// A Null field reads as an invalid value but as an empty text; column names ignore case, and an
// unknown name throws.
TEST_F(RecordsetTest, NullReadsAsEmptyText)
{
    AddressRecordset rs(db, 0, QString());
    ASSERT_TRUE(rs.moveToId(4));
    EXPECT_FALSE(rs.value("post_city").isValid());
    EXPECT_EQ(rs.text("post_city"), "");
    EXPECT_EQ(rs.text(PostColumn::City), "");
    EXPECT_EQ(rs.text("POST_NAME"), QStringLiteral("王五"));
    EXPECT_THROW(rs.value("no_such_column"), RuntimeError);
}

// Filters compare literally: %, _ and * are no wildcards, quotes need no escaping, letters ignore
// case, name and unit must both match, idEquals trims blanks and finds nothing for a non-number,
// and idIn skips missing ids.
TEST_F(RecordsetTest, FiltersFindExactlyTheTypedText)
{
    struct Case {
        const char* what;
        AddressFilter filter;
        QList<qint64> found;
    } cases[] = {
        {"quote in name", AddressFilter::contains(QStringLiteral("O'Neil"), QString()), {2}},
        {"quote in unit", AddressFilter::contains(QString(), QStringLiteral("O'Neil &")), {2}},
        {"percent is a plain character", AddressFilter::contains(QString(), QStringLiteral("50%")), {3}},
        {"underscore is a plain character", AddressFilter::contains(QString(), QStringLiteral("5_0")), {}},
        {"star is a plain character", AddressFilter::contains(QString(), QStringLiteral("*")), {}},
        {"letters ignore case", AddressFilter::contains(QString(), QStringLiteral("ABC")), {5}},
        {"name and unit both", AddressFilter::contains(QStringLiteral("三"), QStringLiteral("张氏")), {1}},
        {"name and unit disagree", AddressFilter::contains(QStringLiteral("李四"), QStringLiteral("张氏")), {}},
        {"both empty keeps all", AddressFilter::contains(QString(), QString()), {1, 2, 3, 4, 5}},
        {"id", AddressFilter::idEquals(QStringLiteral("5")), {5}},
        {"id with blanks", AddressFilter::idEquals(QStringLiteral(" 3 ")), {3}},
        {"id not a number", AddressFilter::idEquals(QStringLiteral("3' or '1'='1")), {}},
        {"id missing", AddressFilter::idEquals(QStringLiteral("99")), {}},
        {"ids, one missing", AddressFilter::idIn({5, 2, 99}), {2, 5}},
        {"same address", AddressFilter::sameAddress(QStringLiteral("O'Neil & Co"), QStringLiteral("O'Neil"),
                                                    QStringLiteral("某路1号")), {2}},
        {"same address differs", AddressFilter::sameAddress(QStringLiteral("O'Neil"), QStringLiteral("O'Neil"),
                                                            QStringLiteral("某路1号")), {}},
    };
    // One recordset serves every case; the last cases finding everything show that each setFilter
    // replaces the earlier filter instead of narrowing it.
    AddressRecordset rs(db, 1, QStringLiteral("城市"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rs.setFilter(c.filter);
        EXPECT_EQ(rs.recordCount(), c.found.size());
        QList<qint64> got = ids(rs);
        // Sorted, because the recordset returns the rows in city order.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.found);
    }
    rs.clearFilter();
    EXPECT_EQ(rs.recordCount(), 5);
}

TEST_F(RecordsetTest, FilterStaysThroughRequery)
{
    AddressRecordset rs(db, 0, QString());
    rs.setFilter(AddressFilter::contains(QStringLiteral("李"), QString()));
    // Only the name is given; every other column is Null.
    DatabaseFixture::addAddress(*db, {QVariant(), QStringLiteral("李白"), QVariant(), QVariant(), QVariant(),
                                      QVariant(), QVariant()});
    rs.requery();
    // Requery re-reads the table under the same filter, so the new row 6 joins row 3.
    EXPECT_EQ(ids(rs), (QList<qint64>{3, 6}));
}

TEST_F(RecordsetTest, AddUpdateAndDeleteReachTheTable)
{
    AddressRecordset rs(db, 1, QStringLiteral("姓名"));
    rs.addNew();
    rs.setValue("post_name", QStringLiteral("新人"));
    rs.setValue("post_code", QStringLiteral("200000"));
    // The id column cannot be written.
    EXPECT_THROW(rs.setValue("id", 42), RuntimeError);
    rs.update();
    const qint64 newId = rs.id();
    // The next id after the five fixture rows.
    EXPECT_EQ(newId, 6);
    // Positions count from 0, so 5 is the sixth row.
    EXPECT_EQ(rs.position(), 5); // a new row is at the end of the view
    EXPECT_EQ(db->scalar("select post_name from post where id=?", {newId}).toString(), QStringLiteral("新人"));
    // A field never set is stored as Null, not as an empty text.
    EXPECT_FALSE(db->scalar("select post_city from post where id=?", {newId}).isValid());

    ASSERT_TRUE(rs.moveToId(2));
    rs.setValue("post_city", QStringLiteral("天津"));
    // text shows the pending value before update writes it.
    EXPECT_EQ(rs.text("post_city"), QStringLiteral("天津"));
    rs.update();
    EXPECT_EQ(db->scalar("select post_city from post where id=2").toString(), QStringLiteral("天津"));

    ASSERT_TRUE(rs.moveToId(3));
    rs.deleteCurrent();
    // After a delete there is no current row, so reading throws.
    EXPECT_THROW(rs.text("post_name"), RuntimeError);
    // Six rows less the deleted one.
    EXPECT_EQ(rs.recordCount(), 5);
    EXPECT_EQ(db->scalar("select count(*) from post where id=3").toInt(), 0);

    // A filter by ids after the add and the delete finds the rows that hold them.
    rs.setFilter(AddressFilter::idIn({6, 4, 3}));
    // Setting a filter moves to its first row; id 3 is gone, so 4 and 6 remain, 王五 before 新人 in
    // the name order.
    EXPECT_EQ(rs.text("post_name"), QStringLiteral("王五"));
    EXPECT_EQ(ids(rs), (QList<qint64>{4, 6}));
}

// Moving off an edited row writes it; cancelUpdate then drops the edit of the second row, whose
// stored tel is 010-1.
TEST_F(RecordsetTest, MovingWritesPendingChanges)
{
    AddressRecordset rs(db, 0, QString());
    rs.moveFirst();
    rs.setValue(PostColumn::Tel, QStringLiteral("999"));
    rs.moveNext();
    EXPECT_EQ(db->scalar("select post_tel from post where id=1").toString(), "999");
    rs.setValue(PostColumn::Tel, QStringLiteral("888"));
    rs.cancelUpdate();
    EXPECT_EQ(rs.text(PostColumn::Tel), "010-1");
}

// Five deletions prove that moveNext after a delete lands on the row that followed the deleted one
// instead of skipping it.
TEST_F(RecordsetTest, DeleteThenMoveNextWalksEveryRow)
{
    // The "empty the book" loop: delete the current row, move on, until the end.
    AddressRecordset rs(db, 1, QStringLiteral("城市"));
    rs.setFilter(AddressFilter::none());
    int deleted = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        rs.deleteCurrent();
        ++deleted;
    }
    EXPECT_EQ(deleted, 5);
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(db->scalar("select count(*) from post").toInt(), 0);
}

// With no rows, eof and bof are both true, and id and deleteCurrent throw without touching the
// table.
TEST_F(RecordsetTest, NoCurrentRowIsAnError)
{
    AddressRecordset rs(db, 0, QString());
    rs.setFilter(AddressFilter::idEquals(QStringLiteral("77")));
    EXPECT_TRUE(rs.eof());
    EXPECT_TRUE(rs.bof());
    EXPECT_THROW(rs.id(), RuntimeError);
    EXPECT_THROW(rs.deleteCurrent(), RuntimeError);
    EXPECT_EQ(db->scalar("select count(*) from post").toInt(), 5);
}

} // namespace

// Mixed Chinese, Latin, digits, case, blanks, empty and Null texts in every sorted column: the
// recordset's order is the pinyin collation's (Null first, equal texts by id), and the order of
// the company column is pinned as a literal.
TEST(RecordsetSortTest, MixedTextsKeepTheCollationOrder)
{
    // Twenty-four values with two Nulls, a repeated 张三, an empty text, a leading blank, full-width
    // digits, a character outside the basic plane and accented Latin.
    const QList<QVariant> texts = {
        QStringLiteral("张三"),  QStringLiteral("abc"),    QStringLiteral("ABC"),    QVariant(),
        QStringLiteral(""),      QStringLiteral("10号"),   QStringLiteral("9号"),    QStringLiteral("重庆"),
        QStringLiteral("长安"),  QStringLiteral("北京abc"), QStringLiteral("北京"),   QStringLiteral(" 北京"),
        QStringLiteral("Éclair"), QStringLiteral("eclair"), QStringLiteral("１２３"), QStringLiteral("123"),
        QStringLiteral("张三"),  QStringLiteral("章三"),   QStringLiteral("𠀀字"),   QStringLiteral("-"),
        QStringLiteral("阿"),    QStringLiteral("Zebra"),  QVariant(),               QStringLiteral("王五"),
    };
    DatabaseFixture fx;
    auto db = fx.open();
    // Each column gets the texts in another order, so ties between columns do not line up.
    const int n = static_cast<int>(texts.size());
    for (int i = 0; i < n; ++i) {
        QVariantList row;
        for (int c = 0; c < 7; ++c)
            row << texts[(i * (c + 1) * 5 + c) % n];
        DatabaseFixture::addAddress(*db, row);
    }
    // The six captions sorted by; the headship column is left out, as it falls back to id order
    // above.
    const char* captions[] = {"单位", "姓名", "电话", "邮编", "地址", "城市"};
    for (const char* caption : captions) {
        SCOPED_TRACE(caption);
        AddressRecordset rs(db, 1, QString::fromUtf8(caption));
        QList<qint64> expected;
        // The reference order comes from the database itself with the recordset's own column
        // expression, so the recordset must sort exactly as the collation does.
        for (const auto& row : db->query(QStringLiteral("SELECT id FROM post ORDER BY ") + rs.orderBy()
                                         + QStringLiteral(" COLLATE zh_CN, id"))
                                   .rows)
            expected << row.value(0).toLongLong();
        QList<qint64> got;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            got << rs.id();
        EXPECT_EQ(got, expected);
        // Re-reading gives the same order.
        rs.requery();
        QList<qint64> again;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            again << rs.id();
        EXPECT_EQ(again, expected);
    }
    AddressRecordset rs(db, 1, QStringLiteral("单位"));
    QStringList units;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        units << (rs.value(PostColumn::Unit).isValid() ? rs.text(PostColumn::Unit) : QStringLiteral("<null>"));
    // The literal pins the result apart from the query above, so a change to the collation shows
    // up here as well.
    EXPECT_EQ(units.join(u'|').toStdString(), "<null>|<null>|| 北京|-|10号|123|１２３|9号|阿|北京|北京abc|重庆|王五|张三|张三|章三|长安|𠀀字|ABC|abc|Éclair|eclair|Zebra");
}

// A book large enough to be keyed and sorted in parts: still exactly the collation's order.
TEST(RecordsetSortTest, LargeBookKeepsTheCollationOrder)
{
    // Twelve fragments that sort close together; texts joined from them tie often.
    const QStringList parts = {QStringLiteral("张"), QStringLiteral("章"), QStringLiteral("长"), QStringLiteral("a"),
                               QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("１"), QStringLiteral(" "),
                               QStringLiteral("北京"), QStringLiteral("é"), QStringLiteral("E"), QStringLiteral("-")};
    DatabaseFixture fx;
    auto db = fx.open();
    {
        // One transaction commits the 30000 inserts at once.
        Database::Transaction tx(*db);
        // A fixed seed makes the book the same on every run; the shifts use the higher bits of
        // each step.
        quint32 r = 12345;
        for (int i = 0; i < 30000; ++i) {
            QString text;
            r = r * 1103515245u + 12345u;
            // Zero to three fragments, so empty texts occur.
            const int len = static_cast<int>((r >> 16) % 4);
            for (int k = 0; k < len; ++k) {
                r = r * 1103515245u + 12345u;
                text += parts[static_cast<int>((r >> 16) % parts.size())];
            }
            // About one row in 50 is Null, and every column of a row gets the same value.
            const QVariant v = (r >> 8) % 50 == 0 ? QVariant() : QVariant(text);
            DatabaseFixture::addAddress(*db, {v, v, v, v, v, v, v});
        }
        tx.commit();
    }
    // Only the unit column is compared on this book.
    AddressRecordset rs(db, 1, QStringLiteral("单位"));
    QList<qint64> expected;
    for (const auto& row : db->query(QStringLiteral("SELECT id FROM post ORDER BY post_unit COLLATE zh_CN, id")).rows)
        expected << row.value(0).toLongLong();
    QList<qint64> got;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        got << rs.id();
    EXPECT_EQ(got, expected);
}
