/*
 * Tests FrmCode, the postal and area code lookup dialog, against a small pcode table in a
 * temporary database. The fixture installs that database as ModMain's shared connection before any
 * dialog is built. Each test then constructs a fresh FrmCode and drives it with typed text, clicks
 * and key presses. It reads results back from the city column of ListView1's model or from the
 * entries of List1, and it counts and inspects message boxes through the temp folder's dialog
 * recorder.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "UserInput.h"
#include "controls/FlatButton.h"
#include "platform/Dialogs.h"
#include "shell/CodeTable.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "windows/FrmCode.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// A made-up pcode table: a few provinces, pinyin with quote, percent, underscore and star, and
// two continents.
class FrmCodeTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    std::shared_ptr<Database> db;

    void SetUp() override
    {
        // Each pcode row holds province, city, area code, postal code and pinyin, in that order.
        // The rows are inserted unsorted, so any ordering the tests expect comes from the dialog's
        // own query. The continent rows have an empty postal code.
        db = Database::create(folder.file(QStringLiteral("post.mdb")));
        const char* rows[][5] = {
            {"河北", "石家庄", "0311", "050000", "sjz"}, {"北京", "北京", "010", "100000", "bj"},
            {"河北", "泊头", "0317", "062150", "bt"},    {"北京", "延庆", "010", "102100", "yq"},
            {"广东", "广州", "020", "510000", "gz"},     {"陕西", "宝鸡", "0917", "721000", "BJ"},
            {"河北", "霸州", "0316", "065700", "bjz"},   {"测试", "甲", "0901", "900001", "x%y"},
            {"测试", "乙", "0902", "900002", "xzy"},     {"测试", "丙", "0903", "900003", "x_y"},
            {"测试", "丁", "0904", "900004", "o'b"},     {"测试", "戊", "0905", "900005", "p*q"},
            {"亚洲", "日本", "0081", "", "rb"},          {"欧洲", "法国", "0033", "", "fg"},
        };
        for (const auto& r : rows)
            db->exec(QStringLiteral("INSERT INTO pcode VALUES (?,?,?,?,?)"),
                     {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]),
                      QString::fromUtf8(r[3]), QString::fromUtf8(r[4])});
        // This must run before any FrmCode is constructed, because the constructor already queries
        // the table. The first test sees listed rows without any user action.
        ModMain::get().DbConn = db;
    }

    static QStringList cities(const FrmCode& w)
    {
        QStringList out;
        // The static_cast assumes ListView1's model is a QStandardItemModel. Column 1 holds the
        // city name.
        const auto* m = static_cast<const QStandardItemModel*>(w.ListView1->model());
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->item(r, 1)->text();
        return out;
    }

    static QStringList entries(const FrmCode& w)
    {
        QStringList out;
        for (int i = 0; i < w.List1->count(); ++i)
            out << w.List1->item(i)->text();
        return out;
    }
};

TEST_F(FrmCodeTest, OpensOnChinaWithBeijingListed)
{
    FrmCode w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("邮政编码、区号查询"));
    EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("中国"));
    // The table holds only a handful of provinces, yet List1 shows 34 entries, so the province
    // list does not come from pcode.
    ASSERT_EQ(w.List1->count(), 34);
    EXPECT_EQ(w.List1->item(0)->text(), QStringLiteral("北京"));
    EXPECT_EQ(w.List1->item(33)->text(), QStringLiteral("浙江"));
    // On opening, the first province is queried, so its two table rows appear.
    EXPECT_EQ(cities(w), (QStringList {"北京", "延庆"}));
    const auto* m = w.ListView1->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("省/直辖市"));
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("邮政编码"));
    // Before any row is clicked, the selected code is empty.
    EXPECT_EQ(w.SelectedCode(), QString());
}

TEST_F(FrmCodeTest, SearchPrecedenceTable)
{
    struct Case {
        const char* tel;
        const char* py;
        const char* code;
        QStringList cities;
    } cases[] = {
        {"010", "sjz", "050000", {"北京", "延庆"}},  // the area code wins
        {"", "sjz", "071000", {"石家庄"}},           // then the pinyin
        {"", "", "050000", {"石家庄"}},
        {"", "bj", "", {"北京", "霸州", "宝鸡"}},    // prefix across provinces, area codes as text
        {"", "BJ", "", {"北京", "霸州", "宝鸡"}},
        {"031", "", "", {}},                         // the area code is exact
        {"", "", "05000", {}},
        {"", "x%", "", {"甲"}},
        {"", "x_", "", {"丙"}},
        {"", "o'", "", {"丁"}},
        {"", "p*", "", {"戊"}},
        {"", "*", "", {}},
        // "0033" < "0081" < "010" < "020" < "0311"
        {"", "", "", {"法国", "日本", "北京", "延庆", "广州", "石家庄", "霸州", "泊头", "甲", "乙", "丙", "丁", "戊", "宝鸡"}},
    };
    // A new window for each case keeps earlier input and results from leaking into the next case.
    for (const Case& c : cases) {
        const std::string label = std::string(c.tel) + "|" + c.py + "|" + c.code;
        FrmCode w;
        w.show();
        typeInto(w.TxtPost, QString::fromUtf8(c.tel));
        typeInto(w.TxtFind, QString::fromUtf8(c.py));
        typeInto(w.TxtCode, QString::fromUtf8(c.code));
        click(w.ctBtnFind);
        EXPECT_EQ(cities(w), c.cities) << label;
        // Enter in a box searches the same way.
        w.ListView1->model()->removeRows(0, w.ListView1->model()->rowCount());
        // The rows were removed just before, so this check proves that Return alone refilled the
        // list.
        QTest::keyClick(w.TxtFind, Qt::Key_Return);
        EXPECT_EQ(cities(w), c.cities) << label;
    }
    // No case, including those with no matches, may pop up a dialog.
    EXPECT_TRUE(folder.dialogs().shown.isEmpty());
}

TEST_F(FrmCodeTest, AbroadListsContinentsAndTypedTextKeepsTheList)
{
    FrmCode w;
    w.show();
    // Index 1 switches List1 from the fixed province list to the continent list.
    w.Combo1->setCurrentIndex(1);
    EXPECT_EQ(entries(w), (QStringList {"亚洲", "美洲", "欧洲", "非洲", "大洋洲"}));
    // Clicking 亚洲, the first entry, lists only its table row, 日本.
    QTest::mouseClick(w.List1->viewport(), Qt::LeftButton, {}, w.List1->visualItemRect(w.List1->item(0)).center());
    EXPECT_EQ(cities(w), QStringList {QStringLiteral("日本")});
    w.Combo1->setEditText(QStringLiteral("亚"));
    // Free text typed into the combo leaves the five continents in place, and index 0 restores the
    // 34 provinces.
    EXPECT_EQ(entries(w).size(), 5);
    w.Combo1->setCurrentIndex(0);
    EXPECT_EQ(entries(w).size(), 34);
}

TEST_F(FrmCodeTest, OkHandsOverTheLastClickedCode)
{
    FrmCode w;
    w.show();
    // Pressing OK with nothing chosen must warn and leave the dialog open.
    click(w.ctBtnOK);
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_EQ(folder.dialogs().lastMessage()->text, QStringLiteral("请重新选择一个！！"));
    EXPECT_EQ(folder.dialogs().lastMessage()->title, QStringLiteral("选择"));
    EXPECT_EQ(folder.dialogs().lastMessage()->icon(), MsgBox::Exclamation);
    EXPECT_TRUE(w.isVisible());

    // Row 1 of the opening list is 延庆, whose postal code is 102100.
    const QRect row = w.ListView1->visualRect(w.ListView1->model()->index(1, 1));
    QTest::mouseClick(w.ListView1->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(w.SelectedCode(), QStringLiteral("102100"));
    // A new search keeps the choice.
    typeInto(w.TxtFind, QStringLiteral("gz"));
    click(w.ctBtnFind);
    EXPECT_EQ(cities(w), QStringList {QStringLiteral("广州")});
    click(w.ctBtnOK);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.SelectedCode(), QStringLiteral("102100"));
    // The second OK accepts without another message, so the count stays at the single earlier
    // warning.
    EXPECT_EQ(folder.dialogs().messageCount(), 1);
}

TEST_F(FrmCodeTest, DoubleClickOnARowTakesItsCode)
{
    FrmCode w;
    w.show();
    // The window must be exposed first, so that visualRect and the viewport geometry are real and
    // the clicks land on the row.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect row = w.ListView1->visualRect(w.ListView1->model()->index(1, 1));
    ASSERT_TRUE(w.ListView1->viewport()->rect().contains(row.center()));
    const QString code = QStringLiteral("102100");
    // As the window system sends a double click: press, release, double click, release.
    QTest::mouseClick(w.ListView1->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(w.ListView1->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseRelease(w.ListView1->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The double click both accepts and hides the dialog, with no message shown.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.SelectedCode(), code);
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
}

TEST_F(FrmCodeTest, ClickIntoABoxEmptiesTheOtherTwoButTabDoesNot)
{
    FrmCode w;
    w.show();
    auto fill = [&] {
        typeInto(w.TxtFind, QStringLiteral("bj"));
        typeInto(w.TxtPost, QStringLiteral("010"));
        typeInto(w.TxtCode, QStringLiteral("100000"));
    };
    fill();
    w.TxtFind->setFocus();
    QTest::keyClick(w.TxtFind, Qt::Key_Tab);
    // Focus arriving with TabFocusReason stands for keyboard navigation, which must leave the
    // other boxes' text alone.
    w.TxtPost->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w.TxtFind->text(), QStringLiteral("bj"));
    EXPECT_EQ(w.TxtCode->text(), QStringLiteral("100000"));
    // Clicking with the mouse into each box in turn must empty the other two and keep the clicked
    // box's own text.
    for (QLineEdit* box : {w.TxtPost, w.TxtCode, w.TxtFind}) {
        fill();
        QTest::mouseClick(box, Qt::LeftButton);
        for (QLineEdit* other : {w.TxtFind, w.TxtPost, w.TxtCode})
            EXPECT_EQ(other->text().isEmpty(), other != box) << other->objectName().toStdString();
    }
    // Digits only in the code boxes.
    w.TxtPost->clear();
    QTest::keyClicks(w.TxtPost, QStringLiteral("0a31199"));
    // From "0a31199" the letter is rejected and only four digits are kept. The digits 0,3,1,1 give
    // "0311", and the trailing 9,9 are dropped.
    EXPECT_EQ(w.TxtPost->text(), QStringLiteral("0311"));
}

TEST_F(FrmCodeTest, FailedQueryIsReportedAndListsNothing)
{
    // Dropping the table before construction makes the constructor's query fail. The failure must
    // produce exactly one Critical message and an empty list.
    db->exec(QStringLiteral("DROP TABLE pcode"));
    FrmCode w;
    EXPECT_TRUE(cities(w).isEmpty());
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_EQ(folder.dialogs().lastMessage()->icon(), MsgBox::Critical);
}

} // namespace
