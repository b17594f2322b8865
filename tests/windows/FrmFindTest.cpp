#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "UserInput.h"
#include "controls/FlatButton.h"
#include "platform/Dialogs.h"
#include "shell/AddressRecordset.h"
#include "shell/AddressSearch.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "windows/AddressListModel.h"
#include "windows/FrmFind.h"
#include "windows/ModalWindows.h"
#include "windows/PrintCommands.h"
#include "windows/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Six addresses whose names and companies hold the characters a LIKE pattern or a quoted
// filter would misread, and one company that is Null; the list ordered by name.
class FrmFindTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    std::unique_ptr<frmmain> w;

    void SetUp() override
    {
        folder.write(QStringLiteral("option.ini"), "[sort]\r\nvalue=1\r\nname=\xd0\xd5\xc3\xfb\r\n"); // 姓名
        auto db = Database::create(folder.file(QStringLiteral("post.mdb")));
        const struct {
            const char* unit; // nullptr: Null
            const char* name;
        } rows[] = {
            {"甲公司", "张三"},          // 1
            {"O'Neil 商行", "李四"},     // 2
            {"百分之50%公司", "王五"},   // 3
            {"5x0 工作室", "赵六_A"},    // 4
            {nullptr, "钱七"},           // 5
            {"abc 贸易", "孙八%"},       // 6
        };
        for (const auto& r : rows)
            db->exec(QStringLiteral("INSERT INTO post (post_unit, post_name) VALUES (?, ?)"),
                     {r.unit ? QVariant(QString::fromUtf8(r.unit)) : QVariant(), QString::fromUtf8(r.name)});
        db->close();
        w = std::make_unique<frmmain>();
        ASSERT_TRUE(w->Load());
    }

    void TearDown() override
    {
        ModalWindows::setRunner(nullptr);
        PrintCommands::setSteps(nullptr);
        w.reset();
    }

    // The names the list shows, in order, and checks the numbers run 1..n.
    QStringList listed() const
    {
        QStringList out;
        const AddressListModel* m = w->listModel();
        for (int r = 0; r < m->rowCount(); ++r) {
            EXPECT_EQ(m->text(r, AddressListModel::Number), QString::number(r + 1));
            out << m->text(r, AddressListModel::Name);
        }
        return out;
    }

    // The search window as the main window opens it, filled in and confirmed with "确定".
    void search(bool byName, const QString& name, bool byUnit, const QString& unit)
    {
        FrmFind f(w.get());
        f.setRefillList(ModMain::get().OnDbRestart);
        f.show();
        // Both boxes are typed into while ticked; then the ticks are set.
        tick(f.ChkName, true);
        tick(f.ChkCompany, true);
        typeInto(f.TxtName, name);
        typeInto(f.TxtCompany, unit);
        tick(f.ChkName, byName);
        tick(f.ChkCompany, byUnit);
        click(f.ctBtnOK);
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }

    static QStringList names(std::initializer_list<const char*> list)
    {
        QStringList out;
        for (const char* n : list)
            out << QString::fromUtf8(n);
        return out;
    }
};

const QStringList kWholeBook = {"李四", "钱七", "孙八%", "王五", "张三", "赵六_A"};

TEST_F(FrmFindTest, TicksAndTextsChooseTheRows)
{
    ASSERT_EQ(listed(), kWholeBook);
    const struct Case {
        const char* what;
        bool byName;
        const char* name;
        bool byUnit;
        const char* unit;
        QStringList shown;
    } cases[] = {
        {"name only, unit box empty", true, "三", true, "", names({"张三"})},
        {"unit only, name box empty", true, "", true, "公司", names({"王五", "张三"})},
        {"both: AND", true, "五", true, "公司", names({"王五"})},
        {"both, disagreeing", true, "李", true, "公司", {}},
        {"name ticked alone ignores the unit text", true, "李", false, "公司", names({"李四"})},
        {"unit ticked alone ignores the name text", false, "张", true, "O'", names({"李四"})},
        {"unit ticked alone, unit empty: whole book", false, "张", true, "", kWholeBook},
        {"both empty: whole book", true, "", true, "", kWholeBook},
        {"no ticks: whole book", false, "张", false, "公司", kWholeBook},
        {"apostrophe", true, "", true, "O'Neil", names({"李四"})},
        {"percent is itself", true, "%", true, "", names({"孙八%"})},
        {"percent in unit is itself", true, "", true, "50%", names({"王五"})},
        {"underscore is itself", true, "", true, "5_0", {}},
        {"underscore in a name", true, "_", true, "", names({"赵六_A"})},
        {"backslash is itself", true, "\\", true, "", {}},
        {"Latin letters ignore case", true, "", true, "ABC", names({"孙八%"})},
        {"texts are not trimmed", true, "张三 ", true, "", {}},
        {"a Null company contains nothing", true, "钱", true, "公", {}},
    };
    for (const Case& c : cases) {
        search(c.byName, QString::fromUtf8(c.name), c.byUnit, QString::fromUtf8(c.unit));
        EXPECT_EQ(listed(), c.shown) << c.what;
        EXPECT_EQ(ModMain::get().PostRs->recordCount(), c.shown.size()) << c.what;
    }
}

TEST_F(FrmFindTest, PatternsAreBoundAndEscaped)
{
    AddressSearch s;
    s.name = QStringLiteral("a'b%c_d\\");
    s.unit = QStringLiteral("x");
    const AddressSearch::Condition c = s.condition();
    EXPECT_FALSE(c.where.contains(QLatin1Char('\'') + s.name));
    EXPECT_EQ(c.where, QStringLiteral("post_name LIKE ? ESCAPE '\\' AND post_unit LIKE ? ESCAPE '\\'"));
    EXPECT_EQ(c.params, (QVariantList {QStringLiteral("%a'b\\%c\\_d\\\\%"), QStringLiteral("%x%")}));
}

TEST_F(FrmFindTest, FilterStaysForPrintAllUntilRefresh)
{
    search(true, QString(), true, QStringLiteral("公司"));
    ASSERT_EQ(listed(), names({"王五", "张三"}));

    // "取消" keeps the earlier filter and list.
    {
        FrmFind f(w.get());
        f.setRefillList(ModMain::get().OnDbRestart);
        f.show();
        typeInto(f.TxtName, QStringLiteral("李"));
        click(f.ctBtnCancel);
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }
    EXPECT_EQ(listed(), names({"王五", "张三"}));

    // Print-all takes the matches only.
    folder.dialogs().messageAnswers = {MsgBox::Cancel};
    w->CollectAll();
    EXPECT_EQ(ModMain::get().PrintCount, 2);
    ASSERT_EQ(ModMain::get().PostRs->rows().size(), 2);

    // "刷新" (menu, pop-up) shows the whole book again in its order.
    for (QAction* refresh : {w->menuItem(QStringLiteral("Editmenu"), 7), w->menuItem(QStringLiteral("popmenu"), 11)}) {
        search(true, QStringLiteral("三"), true, QString());
        ASSERT_EQ(listed(), names({"张三"}));
        refresh->trigger();
        EXPECT_EQ(listed(), kWholeBook) << refresh->objectName().toStdString();
        EXPECT_TRUE(ModMain::get().PostRs->filter().isNone());
    }
}

TEST_F(FrmFindTest, EnterInTheNameBoxMovesOnAndEnterInTheUnitBoxSearches)
{
    w->show();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<FrmFind*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        seen = true;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("查找"));
        EXPECT_TRUE(f->ChkName->isChecked());
        EXPECT_TRUE(f->ChkCompany->isChecked());
        QApplication::setActiveWindow(f);
        EXPECT_EQ(f->focusWidget(), f->TxtName);
        typeInto(f->TxtName, QStringLiteral("四"));
        QTest::keyClick(f->TxtName, Qt::Key_Return);
        EXPECT_TRUE(f->isVisible()); // no search yet
        EXPECT_EQ(f->focusWidget(), f->TxtCompany);
        QTest::keyClicks(f->TxtCompany, QStringLiteral("O'"));
        QTest::keyClick(f->TxtCompany, Qt::Key_Enter);
        if (f->isVisible())
            f->reject();
    });
    w->ovkToolbar1_ButtonClick(15, QStringLiteral("find"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(listed(), names({"李四"}));
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
}

TEST_F(FrmFindTest, ASearchThatCannotRunIsReportedAndKeepsTheList)
{
    search(true, QStringLiteral("张"), true, QString());
    ModMain::get().DbConn->exec(QStringLiteral("DROP TABLE post"));
    FrmFind f(w.get());
    f.setRefillList(ModMain::get().OnDbRestart);
    f.show();
    typeInto(f.TxtName, QStringLiteral("李"));
    EXPECT_FALSE(f.FindRecords());
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_EQ(listed(), names({"张三"}));
}

} // namespace
