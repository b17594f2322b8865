/*
 * Tests ModPrinted::SavePrinted, which writes the rows of the current print job to the prnted
 * table of the program's database. The History fixture gives each test a new database in a
 * temporary folder and a fixed clock. job fills the print job through ModMain, so saved rows can
 * be read back in id order and compared column by column.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"

#include "printing/ModPrinted.h"

#include "shell/Database.h"
#include "shell/ModMain.h"

#include "platform/Dialogs.h"

#include <QVariant>

namespace {

class History : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new database file per test, so each test starts with an empty prnted table.
        ModMain::get().DbConn = Database::create(folder.file(QStringLiteral("post.mdb")));
        // A fixed clock makes printed_date predictable; TearDown removes it again.
        ModPrinted::setClock([] { return QDate(2024, 3, 5); });
    }
    void TearDown() override { ModPrinted::setClock(nullptr); }

    // All rows share every field except the name, so rows are told apart by name and order.
    void job(int kind, const QStringList& names)
    {
        ModMain& m = ModMain::get();
        m.CurrentKind = kind;
        PrintRows rows;
        for (const QString& n : names)
            rows.append({"公司", n, "经理", "010-1", "100020", "北京市某路1号", "北京", "17"});
        m.FillPrintJob(rows);
    }
    QueryResult rows() { return ModMain::get().DbConn->query(QStringLiteral("select * from prnted order by id")); }

    TempProgramFolder folder;
};

TEST_F(History, StandardKindWritesTheAddressDateAndType)
{
    // The repeated name is saved as a third row, in job order, not merged with the first.
    job(2, {"张三", "李四", "张三"});
    ASSERT_TRUE(ModPrinted::SavePrinted());
    const QueryResult r = rows();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r.text(0, "printed_name"), QStringLiteral("张三"));
    EXPECT_EQ(r.text(1, "printed_name"), QStringLiteral("李四"));
    EXPECT_EQ(r.text(2, "printed_name"), QStringLiteral("张三"));
    EXPECT_EQ(r.text(0, "printed_unit"), QStringLiteral("公司"));
    EXPECT_EQ(r.text(0, "printed_headship"), QStringLiteral("经理"));
    EXPECT_EQ(r.text(0, "printed_tel"), QStringLiteral("010-1"));
    EXPECT_EQ(r.text(0, "printed_code"), QStringLiteral("100020"));
    EXPECT_EQ(r.text(0, "printed_addr"), QStringLiteral("北京市某路1号"));
    EXPECT_EQ(r.text(0, "printed_date"), QStringLiteral("2024-03-05"));
    EXPECT_EQ(r.text(0, "printed_type"), QStringLiteral("C5号标准信封"));
    // Columns filled only for EMS jobs stay Null for this kind.
    for (const char* c : {"printed_inside", "printed_goods1", "printed_goodsnum3", "printed_goodsvalue", "printed_user",
                          "printed_Carrier", "printed_price"})
        EXPECT_TRUE(r.value(0, QString::fromLatin1(c)).isNull()) << c;
}

TEST_F(History, EmsExtrasByCase)
{
    const struct {
        const char* insured;
        const char* contents;
        QVariant price;
        QVariant inside;
    } cases[] = {
        {"1", "2", QStringLiteral("是"), QStringLiteral("物品")},
        {"0", "0", QStringLiteral("否"), QStringLiteral("信函")},
        {"0", "1", QStringLiteral("否"), QStringLiteral("文件资料")},
        {"", "", QVariant(), QVariant()},
        {" 1", "x", QVariant(), QVariant()},
        {"1", "-1", QStringLiteral("是"), QVariant()},
    };
    // Only price and inside vary between cases. They get a text only for the exact flag values
    // mapped; an empty flag, a leading space, "x" or "-1" leaves the column Null.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.insured << "/" << c.contents);
        // The table is emptied so each case reads back a single row.
        ModMain::get().DbConn->exec(QStringLiteral("delete from prnted"));
        ModMain& m = ModMain::get();
        m.EmsExtra = {"文件", "样品", "", "1", "2", "", "520", "", "交寄人", "寄件人", c.insured, c.contents, ""};
        job(0, {"王五"});
        ASSERT_TRUE(ModPrinted::SavePrinted());
        const QueryResult r = rows();
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r.value(0, "printed_price"), c.price);
        EXPECT_EQ(r.value(0, "printed_inside"), c.inside);
        EXPECT_EQ(r.text(0, "printed_type"), QStringLiteral("特快专递信封"));
        EXPECT_EQ(r.text(0, "printed_goods1"), QStringLiteral("文件"));
        EXPECT_EQ(r.text(0, "printed_goodsnum2"), QStringLiteral("2"));
        EXPECT_EQ(r.text(0, "printed_goodsvalue"), QStringLiteral("520"));
        EXPECT_EQ(r.text(0, "printed_user"), QStringLiteral("寄件人"));
        EXPECT_EQ(r.text(0, "printed_Carrier"), QStringLiteral("交寄人"));
        // An empty extra is stored as an empty text, not left Null.
        EXPECT_FALSE(r.value(0, "printed_goods3").isNull());
    }
}

TEST_F(History, NothingForAnEmptyJob)
{
    job(3, {"张三"});
    // Setting PrintCount to zero after filling empties the job even though a row was given. Saving
    // nothing is a success and shows no message.
    ModMain::get().PrintCount = 0;
    EXPECT_TRUE(ModPrinted::SavePrinted());
    EXPECT_EQ(rows().size(), 0);
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
}

TEST_F(History, ADatabaseErrorShowsAMessageAndKeepsTheRowsStored)
{
    // A trigger that refuses the third row stands in for a failing database.
    ModMain::get().DbConn->exec(QStringLiteral(
        "create trigger refuse before insert on prnted when new.printed_name = 'bad' "
        "begin select raise(abort, 'refused'); end"));
    // The third row is refused, so only the first two stay stored. The fourth is not written, and
    // SavePrinted fails with one prompt.
    job(2, {"甲", "乙", "bad", "丁"});
    EXPECT_FALSE(ModPrinted::SavePrinted());
    const QueryResult r = rows();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.text(1, "printed_name"), QStringLiteral("乙"));
    EXPECT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_EQ(folder.dialogs().lastMessage()->title, QStringLiteral("提示"));
}

} // namespace
