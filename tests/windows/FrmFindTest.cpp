/*
 * Tests the address search window FrmFind against a main window loaded over a temporary book of
 * six addresses. The fixture writes the option file and the rows, closes the database and loads
 * frmmain. Tests open FrmFind with the refill callback the main window uses, fill it in and
 * confirm it, then read the outcome through the list model and ModMain's PostRs recordset. Further
 * tests check that AddressSearch builds a bound, escaped LIKE condition, that a filter lasts for
 * print-all until refresh, how Enter behaves in each box, and that a refused or failing search
 * shows one message and leaves the list as it was.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "UserInput.h"
#include "controls/FlatButton.h"
#include "platform/Dialogs.h"
#include "shell/AddressRecordset.h"
#include "shell/AddressSearch.h"
#include "shell/Database.h"
#include "shell/ErrorText.h"
#include "shell/ModMain.h"
#include "windows/AddressListModel.h"
#include "windows/FrmFind.h"
#include "windows/ModalWindows.h"
#include "windows/PrintCommands.h"
#include "windows/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Six addresses whose names and companies hold the characters a LIKE pattern or a quoted
// filter would misread, and one company that is Null; the list ordered by name.
class FrmFindTest : public ::testing::Test {
protected:
    // Temporary program folder; its dialogs() record every message box shown and hold queued
    // answers, which the tests read and set.
    TempProgramFolder folder;
    // Owned here so TearDown can destroy it only after the static hooks are reset.
    std::unique_ptr<frmmain> w;

    void SetUp() override
    {
        folder.write(QStringLiteral("option.ini"), "[sort]\r\nvalue=1\r\nname=\xd0\xd5\xc3\xfb\r\n"); // 姓名
        // Filled and closed before the main window is made, so the window's Load sees all six
        // rows.
        auto db = Database::create(folder.file(QStringLiteral("post.mdb")));
        const struct {
            // A nullptr unit is bound as a null QVariant, so row 5 (钱七) stores a Null post_unit
            // rather than an empty string.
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
        // Values are bound, so the apostrophe and percent signs are stored as typed. The list
        // later shows them in name order (kWholeBook), not in this insertion order.
        for (const auto& r : rows)
            db->exec(QStringLiteral("INSERT INTO post (post_unit, post_name) VALUES (?, ?)"),
                     {r.unit ? QVariant(QString::fromUtf8(r.unit)) : QVariant(), QString::fromUtf8(r.name)});
        db->close();
        w = std::make_unique<frmmain>();
        // An ASSERT in SetUp ends the test early when loading fails, before any search runs.
        ASSERT_TRUE(w->Load());
    }

    void TearDown() override
    {
        // Both hooks are cleared before the window goes, so no test inherits another test's modal
        // runner or print steps.
        ModalWindows::setRunner(nullptr);
        PrintCommands::setSteps(nullptr);
        w.reset();
    }

    // The names the list shows, in order, and checks the numbers run 1..n.
    QStringList listed() const
    {
        QStringList out;
        const AddressListModel* m = w->listModel();
        // Also checks the Number column: row 0 must show "1", row 1 "2", and so on, even when a
        // filter has left gaps in the book.
        for (int r = 0; r < m->rowCount(); ++r) {
            EXPECT_EQ(m->text(r, AddressListModel::Number), QString::number(r + 1));
            out << m->text(r, AddressListModel::Name);
        }
        return out;
    }

    // The search window as the main window opens it, filled in and confirmed with "确定".
    void search(bool byName, const QString& name, bool byUnit, const QString& unit)
    {
        // Made on the stack and parented to the main window; setRefillList gives it the callback
        // that refills the main list after a search.
        FrmFind f(w.get());
        f.setRefillList(ModMain::get().OnDbRestart);
        f.show();
        // Both boxes are typed into while ticked; then the ticks are set.
        tick(f.ChkName, true);
        tick(f.ChkCompany, true);
        typeInto(f.TxtName, name);
        typeInto(f.TxtCompany, unit);
        // Unticking after typing leaves the text in the box. For example, "name ticked alone
        // ignores the unit text" types 公司 and then clears the unit tick, so that text must not
        // narrow the result.
        tick(f.ChkName, byName);
        tick(f.ChkCompany, byUnit);
        click(f.ctBtnOK);
        // Accepted means the search ran and the window closed.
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

// The whole book in the order the list shows it with no filter.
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
        {"Latin letters among others ignore case", true, "", true, "C 贸", names({"孙八%"})},
        {"no Latin letter: percent and text are themselves", true, "", true, "0%公", names({"王五"})},
        {"texts are not trimmed", true, "张三 ", true, "", {}},
        {"a Null company contains nothing", true, "钱", true, "公", {}},
    };
    // All cases share one window and run in turn, so each search must replace the previous filter.
    // "name only" leaves 张三, and the next case must bring back both 王五 and 张三. In "both: AND", 五
    // matches only 王五, and 公司 matches 甲公司 and 百分之50%公司, so the AND leaves 王五.
    for (const Case& c : cases) {
        search(c.byName, QString::fromUtf8(c.name), c.byUnit, QString::fromUtf8(c.unit));
        EXPECT_EQ(listed(), c.shown) << c.what;
        // The recordset count must agree with the list.
        EXPECT_EQ(ModMain::get().PostRs->recordCount(), c.shown.size()) << c.what;
    }
}

TEST_F(FrmFindTest, PatternsAreBoundAndEscaped)
{
    AddressSearch s;
    // One name holding an apostrophe, a percent sign, an underscore and a trailing backslash.
    s.name = QStringLiteral("a'b%c_d\\");
    s.unit = QStringLiteral("x");
    const AddressSearch::Condition c = s.condition();
    // The name must not be spliced into the SQL after a quote; it must travel only as a bound
    // parameter.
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
    // Two prints, one per matched row, not six.
    EXPECT_EQ(ModMain::get().PrintCount, 2);
    ASSERT_EQ(ModMain::get().PostRs->rows().size(), 2);

    // "刷新" (menu, pop-up) shows the whole book again in its order.
    for (QAction* refresh : {w->menuItem(QStringLiteral("Editmenu"), 7), w->menuItem(QStringLiteral("popmenu"), 11)}) {
        // Each refresh action gets a fresh one-row filter first, so a whole book afterwards proves
        // that this action cleared it.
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
    // The toolbar call below blocks in the modal window; this zero-delay timer runs inside that
    // window's event loop.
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
        // Return in the name box only moves the focus to the unit box.
        QTest::keyClick(f->TxtName, Qt::Key_Return);
        EXPECT_TRUE(f->isVisible()); // no search yet
        EXPECT_EQ(f->focusWidget(), f->TxtCompany);
        QTest::keyClicks(f->TxtCompany, QStringLiteral("O'"));
        // Enter in the unit box runs the search and closes the window. If it is still open,
        // reject() ends the modal loop so the test cannot hang.
        QTest::keyClick(f->TxtCompany, Qt::Key_Enter);
        if (f->isVisible())
            f->reject();
    });
    w->ovkToolbar1_ButtonClick(15, QStringLiteral("find"));
    // Proves the modal window really appeared.
    EXPECT_TRUE(seen);
    EXPECT_EQ(listed(), names({"李四"}));
    // A search that succeeds shows no message.
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
}

TEST_F(FrmFindTest, ASearchThatCannotRunIsReportedAndKeepsTheList)
{
    // The filter to 张三 is set first, so the test can show that a failing search keeps it.
    search(true, QStringLiteral("张"), true, QString());
    // With the table gone, the next query cannot run.
    ModMain::get().DbConn->exec(QStringLiteral("DROP TABLE post"));
    FrmFind f(w.get());
    f.setRefillList(ModMain::get().OnDbRestart);
    f.show();
    typeInto(f.TxtName, QStringLiteral("李"));
    // FindRecords returns false, the window is not accepted, one message is shown and the list
    // still holds 张三.
    EXPECT_FALSE(f.FindRecords());
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_EQ(listed(), names({"张三"}));
}

// A user's search: each text pasted into its box (Chinese comes in through the input method or
// a paste, never as key codes), then "确定".
struct UserSearch {
    const char* what;
    QString name;
    QString unit;
    bool byUnit = true;
};

// Goes through the clipboard and the Paste key sequence, so the box's own paste handling runs just
// as for a user.
void pasteInto(QLineEdit* box, const QString& text)
{
    QApplication::clipboard()->setText(text);
    box->setFocus();
    QTest::keySequence(box, QKeySequence::Paste);
}

// The search window over the main window, shown, with the user's texts pasted into its boxes;
// null when it could not be shown.
std::unique_ptr<FrmFind> openWithPasted(QWidget* main, const UserSearch& c)
{
    auto f = std::make_unique<FrmFind>(main);
    f->setRefillList(ModMain::get().OnDbRestart);
    f->show();
    // Returns null when the window is not exposed; callers ASSERT on the result.
    if (!QTest::qWaitForWindowExposed(f.get()))
        return nullptr;
    pasteInto(f->TxtName, c.name);
    pasteInto(f->TxtCompany, c.unit);
    return f;
}

TEST_F(FrmFindTest, ANulIsRefusedAndTheListKept)
{
    // A prior filter to 张三 that every refused search must leave in place.
    search(true, QStringLiteral("张"), true, QString());
    ASSERT_EQ(listed(), names({"张三"}));
    // A string of one NUL character.
    const QString nul(QChar(0));
    const UserSearch refused[] = {
        // LIKE stops at a NUL: "张" would find 张三.
        {"NUL after a name", QStringLiteral("张") + nul + QStringLiteral("x"), QString()},
        {"NUL alone in the unit box", QString(), nul},
    };
    for (const UserSearch& c : refused) {
        SCOPED_TRACE(c.what);
        folder.dialogs().shown.clear();
        const std::unique_ptr<FrmFind> shown = openWithPasted(w.get(), c);
        ASSERT_TRUE(shown);
        FrmFind& f = *shown;
        // Proves the line edit accepted the NUL, so the refusal comes from the search itself.
        ASSERT_EQ(f.TxtName->text(), c.name); // the box took it whole
        ASSERT_TRUE(click(f.ctBtnOK));
        EXPECT_TRUE(f.isVisible());
        ASSERT_EQ(folder.dialogs().messageCount(), 1);
        const QString text = folder.dialogs().lastMessage()->text;
        // The message names the box that holds the NUL: 单位 when the name text is empty, 姓名
        // otherwise. The focus goes to that same box.
        EXPECT_TRUE(text.contains(c.name.isEmpty() ? QStringLiteral("单位") : QStringLiteral("姓名"))) << text.toStdString();
        EXPECT_EQ(f.focusWidget(), c.name.isEmpty() ? f.TxtCompany : f.TxtName);
        EXPECT_EQ(listed(), names({"张三"}));
    }
}

TEST_F(FrmFindTest, ATextLongerThanAnyStoredOneFindsNothingWithoutAMessage)
{
    const struct {
        UserSearch search;
        QStringList shown;
    } cases[] = {
        // The longest stored name is 赵六_A (4), the longest company O'Neil 商行 (9).
        {{"as long as the longest name", QStringLiteral("赵六_A"), QString()}, names({"赵六_A"})},
        {{"name one longer than the longest", QStringLiteral("赵六_AB"), QString()}, {}},
        {{"company one longer than the longest", QString(), QStringLiteral("O'Neil 商行行")}, {}},
        {{"long text in an unticked unit box", QStringLiteral("赵六"), QString(50, QChar(u'长')), false},
         names({"赵六_A"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search.what);
        // Each case starts from the 张三 filter, so an empty result shows that the new search ran
        // rather than leaving the old list.
        search(true, QStringLiteral("张"), true, QString());
        folder.dialogs().shown.clear();
        const std::unique_ptr<FrmFind> shown = openWithPasted(w.get(), c.search);
        ASSERT_TRUE(shown);
        FrmFind& f = *shown;
        // Only the last case unticks the unit box. Its 50-character text is then ignored, and 赵六
        // still finds 赵六_A.
        ASSERT_TRUE(tick(f.ChkCompany, c.search.byUnit));
        ASSERT_TRUE(click(f.ctBtnOK));
        // The window closes without a message even when nothing matches.
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(folder.dialogs().messageCount(), 0);
        EXPECT_EQ(listed(), c.shown);
    }
}

TEST_F(FrmFindTest, ATextTooLongForLikeIsToldInChinese)
{
    // SQLite's LIKE refuses a pattern of a pasted page of text (with a Latin letter: LIKE is asked).
    const QString page = QStringLiteral("长a").repeated(20000);
    for (const UserSearch& c : {UserSearch{"name", page, QString()}, UserSearch{"company", QString(), page}}) {
        SCOPED_TRACE(c.what);
        folder.dialogs().shown.clear();
        const std::unique_ptr<FrmFind> shown = openWithPasted(w.get(), c);
        ASSERT_TRUE(shown);
        FrmFind& f = *shown;
        ASSERT_TRUE(click(f.ctBtnOK));
        EXPECT_TRUE(f.isVisible());
        ASSERT_EQ(folder.dialogs().messageCount(), 1);
        const auto* m = folder.dialogs().lastMessage();
        EXPECT_EQ(m->text,
                  QStringLiteral("查找记录没有成功。\n\n") + ErrorText::sentence(ErrorText::Cause::PatternTooLong));
        EXPECT_FALSE(m->text.contains(QStringLiteral("LIKE")));
        EXPECT_EQ(m->icon(), MsgBox::Exclamation);
        // No earlier filter ran in this test, so the whole book must remain.
        EXPECT_EQ(listed(), kWholeBook);
    }
}

} // namespace
