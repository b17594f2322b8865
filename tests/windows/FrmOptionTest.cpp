/*
 * Tests the sender settings window FrmOption over a temporary database installed as ModMain's
 * DbConn. SetUp adds temporary triggers that add a row to user_writes on each insert or update of
 * users, so writes() counts saves; storeSender stores details through SenderStore and then clears
 * that count. FrmOption shows the stored sender in six boxes that stay read-only until 修改
 * (ctBtnEdit) unlocks them. The tests check loading, saving on OK, the messages from SaveSender
 * and from Enter in each box, postcode input limits, database failure and Cancel, reading messages
 * from the folder's recorded dialogs.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "UserInput.h"
#include "controls/FlatButton.h"
#include "platform/Dialogs.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"
#include "windows/FrmOption.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// A program folder whose database counts the writes to table users.
class FrmOptionTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    std::shared_ptr<Database> db;

    void SetUp() override
    {
        db = Database::create(folder.file(QStringLiteral("post.mdb")));
        // TEMP objects exist only on this connection, so the counting leaves the stored file's own
        // schema unchanged.
        db->exec(QStringLiteral("CREATE TEMP TABLE user_writes (n INTEGER)"));
        db->exec(QStringLiteral("CREATE TEMP TRIGGER count_update AFTER UPDATE ON users BEGIN "
                                "INSERT INTO user_writes VALUES (1); END"));
        db->exec(QStringLiteral("CREATE TEMP TRIGGER count_insert AFTER INSERT ON users BEGIN "
                                "INSERT INTO user_writes VALUES (1); END"));
        // The windows are built without a database argument; this sets the connection they find to
        // the one carrying the triggers.
        ModMain::get().DbConn = db;
    }

    void storeSender(const SenderDetails& s)
    {
        SenderStore(db).save(s);
        // Clears the count left by this save, so each test starts with writes() at 0.
        db->exec(QStringLiteral("DELETE FROM user_writes"));
    }

    int writes() { return db->scalar(QStringLiteral("SELECT count(*) FROM user_writes")).toInt(); }
    SenderDetails stored() { return SenderStore(db).load(); }
    int userRows() { return db->scalar(QStringLiteral("SELECT count(*) FROM users")).toInt(); }

    // Field order: address, company, sender, postcode, telephone, carrier. texts() reads the boxes
    // in the same order.
    static SenderDetails sample()
    {
        return {QStringLiteral("深圳市南山区科技园"), QStringLiteral("某某公司"), QStringLiteral("李四"),
                QStringLiteral("518057"), QStringLiteral("0755-1234567"), QStringLiteral("王五")};
    }

    static QStringList texts(const FrmOption& w)
    {
        return {w.TxtAddr->text(), w.TxtCompany->text(), w.TxtSender->text(),
                w.TxtPostcode->text(), w.TxtTel->text(), w.TxtCarrier->text()};
    }
};

// Compares all six fields of two SenderDetails.
bool same(const SenderDetails& a, const SenderDetails& b)
{
    return a.addr == b.addr && a.unit == b.unit && a.name == b.name && a.postcode == b.postcode && a.tel == b.tel &&
           a.carrier == b.carrier;
}

TEST_F(FrmOptionTest, LoadsTheRowLockedAndNullColumnsAsEmptyBoxes)
{
    storeSender(sample());
    // Nulls in two columns must load as empty boxes, not as an error or a literal text.
    db->exec(QStringLiteral("UPDATE users SET user_unit = NULL, user_carrier = NULL"));
    FrmOption w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("用户设置"));
    EXPECT_EQ(texts(w), (QStringList {"深圳市南山区科技园", "", "李四", "518057", "0755-1234567", ""}));
    EXPECT_TRUE(w.isLocked());
    // Locked means every line edit in the window is read-only.
    for (QLineEdit* box : w.findChildren<QLineEdit*>())
        EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
    // The narrow telephone box shows the start of its number, not the end.
    EXPECT_EQ(w.TxtTel->cursorPosition(), 0);

    // Typing into a locked box changes nothing; "修改" unlocks all six.
    QTest::keyClicks(w.TxtAddr, QStringLiteral("x"));
    EXPECT_EQ(w.TxtAddr->text(), QStringLiteral("深圳市南山区科技园"));
    w.show();
    click(w.ctBtnEdit);
    for (QLineEdit* box : w.findChildren<QLineEdit*>())
        EXPECT_FALSE(box->isReadOnly()) << box->objectName().toStdString();
    EXPECT_TRUE(folder.dialogs().shown.isEmpty());
}

TEST_F(FrmOptionTest, EditedValuesAreSavedAndReadBackByTheNextWindow)
{
    storeSender(sample());
    {
        FrmOption w;
        w.show();
        click(w.ctBtnEdit);
        typeInto(w.TxtCompany, QStringLiteral("新公司"));
        typeInto(w.TxtCarrier, QString()); // the carrier may be empty
        click(w.ctBtnOK);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_TRUE(w.isLocked());
    }
    SenderDetails expected = sample();
    expected.unit = QStringLiteral("新公司");
    expected.carrier.clear();
    EXPECT_TRUE(same(stored(), expected));
    // Saving over an existing row updates it rather than adding a second one.
    EXPECT_EQ(userRows(), 1);
    FrmOption again;
    EXPECT_EQ(again.TxtCompany->text(), QStringLiteral("新公司"));
    EXPECT_EQ(again.TxtCarrier->text(), QString());
    EXPECT_TRUE(folder.dialogs().shown.isEmpty());
}

TEST_F(FrmOptionTest, OkWithoutEditRewritesTheSameValuesAndCloses)
{
    storeSender(sample());
    FrmOption w;
    w.show();
    click(w.ctBtnOK);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // OK without edits still writes once, with the same values.
    EXPECT_EQ(writes(), 1);
    EXPECT_TRUE(same(stored(), sample()));
}

TEST_F(FrmOptionTest, FirstEmptyRequiredBoxStopsTheSave)
{
    struct Case {
        // Only five boxes are checked here, because the carrier may be empty.
        int box; // index in chain order
        const char* message;
    } cases[] = {
        {0, "地址内容不能为空"}, {1, "单位内容不能为空"}, {2, "姓名内容不能为空"},
        {3, "邮编内容不能为空"}, {4, "电话内容不能为空"},
    };
    storeSender(sample());
    for (const Case& c : cases) {
        folder.dialogs().shown.clear();
        FrmOption w;
        w.show();
        click(w.ctBtnEdit);
        QLineEdit* chain[] = {w.TxtAddr, w.TxtCompany, w.TxtSender, w.TxtPostcode, w.TxtTel};
        // The box under test and every later one are empty: only the first is reported.
        for (int i = c.box; i < 5; ++i)
            typeInto(chain[i], QString());
        // The focus is moved to OK first, so the focus check shows that SaveSender itself moved it
        // to the empty box.
        w.ctBtnOK->setFocus();
        EXPECT_FALSE(w.SaveSender());
        ASSERT_EQ(folder.dialogs().messageCount(), 1) << c.message;
        const auto* m = folder.dialogs().lastMessage();
        EXPECT_EQ(m->text, QString::fromUtf8(c.message));
        EXPECT_EQ(m->title, QStringLiteral("提醒"));
        EXPECT_EQ(m->icon(), MsgBox::Exclamation);
        EXPECT_EQ(w.focusWidget(), chain[c.box]) << c.message;
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.isLocked());
        // A refused save writes nothing.
        EXPECT_EQ(writes(), 0) << c.message;
    }
    EXPECT_TRUE(same(stored(), sample()));
}

TEST_F(FrmOptionTest, EnterMovesAlongTheChainOnlyFromFilledBoxes)
{
    struct Case {
        int box;
        const char* message; // nullptr: the focus moves on
        const char* title;
    } cases[] = {
        {0, "地址不能为空", "提示"},       {1, "单位名称不能为空", "提醒"}, {2, "发件人姓名不能为空", "提醒"},
        {3, "邮政编码不能为空", "提醒"},   {4, "电话号码不能为空", "提醒"}, {5, nullptr, nullptr},
    };
    // Every box starts empty. Earlier iterations leave "1" only in the boxes already passed, so
    // each box is still empty when its turn comes.
    storeSender({});
    FrmOption w;
    w.show();
    click(w.ctBtnEdit);
    QLineEdit* chain[] = {w.TxtAddr, w.TxtCompany, w.TxtSender, w.TxtPostcode, w.TxtTel, w.TxtCarrier};
    QWidget* next[] = {w.TxtCompany, w.TxtSender, w.TxtPostcode, w.TxtTel, w.TxtCarrier, w.ctBtnOK};
    for (const Case& c : cases) {
        // Empty: the message, and the focus stays.
        folder.dialogs().shown.clear();
        chain[c.box]->setFocus();
        QTest::keyClick(chain[c.box], Qt::Key_Return);
        if (c.message) {
            ASSERT_EQ(folder.dialogs().messageCount(), 1) << c.box;
            EXPECT_EQ(folder.dialogs().lastMessage()->text, QString::fromUtf8(c.message));
            EXPECT_EQ(folder.dialogs().lastMessage()->title, QString::fromUtf8(c.title));
            EXPECT_EQ(folder.dialogs().lastMessage()->icon(), MsgBox::Exclamation);
            EXPECT_EQ(w.focusWidget(), chain[c.box]);
        } else {
            // The carrier may stay empty.
            EXPECT_EQ(folder.dialogs().messageCount(), 0);
            EXPECT_EQ(w.focusWidget(), next[c.box]);
        }
        // Filled: on to the next without a message (the postal code takes digits only).
        folder.dialogs().shown.clear();
        QTest::keyClicks(chain[c.box], QStringLiteral("1"));
        QTest::keyClick(chain[c.box], Qt::Key_Enter);
        EXPECT_EQ(folder.dialogs().messageCount(), 0) << c.box;
        EXPECT_EQ(w.focusWidget(), next[c.box]) << c.box;
    }
    // Enter in the boxes only moves the focus and never saves.
    EXPECT_EQ(writes(), 0); // Enter in the boxes saves nothing
}

TEST_F(FrmOptionTest, OneEnterOnOkSavesOnceOrWarnsOnce)
{
    storeSender(sample());
    FrmOption w;
    w.show();
    click(w.ctBtnEdit);
    typeInto(w.TxtTel, QStringLiteral("010-7654321"));
    w.TxtCarrier->setFocus();
    // Return on the carrier box only moves the focus to OK and writes nothing.
    QTest::keyClick(w.TxtCarrier, Qt::Key_Return);
    ASSERT_EQ(w.focusWidget(), w.ctBtnOK);
    EXPECT_EQ(writes(), 0);
    // A single Return on OK saves exactly once.
    QTest::keyClick(w.ctBtnOK, Qt::Key_Return);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(stored().tel, QStringLiteral("010-7654321"));

    // With an empty box, one Enter on OK shows its message once.
    FrmOption second;
    second.show();
    click(second.ctBtnEdit);
    typeInto(second.TxtAddr, QString());
    second.ctBtnOK->setFocus();
    QTest::keyClick(second.ctBtnOK, Qt::Key_Return);
    EXPECT_EQ(folder.dialogs().messageCount(), 1);
    // The refused save leaves the count at the first window's single write.
    EXPECT_EQ(writes(), 1);
}

TEST_F(FrmOptionTest, PostcodeTakesAtMostSixDigits)
{
    storeSender(sample());
    FrmOption w;
    w.show();
    click(w.ctBtnEdit);
    typeInto(w.TxtPostcode, QStringLiteral("1a2-3 45678"));
    // Only digits are kept, up to six: 1,2,3,4,5,6 are taken and 7,8 dropped.
    EXPECT_EQ(w.TxtPostcode->text(), QStringLiteral("123456"));
    QTest::keyClick(w.TxtPostcode, Qt::Key_Backspace);
    EXPECT_EQ(w.TxtPostcode->text(), QStringLiteral("12345"));
}

TEST_F(FrmOptionTest, EmptyUsersTableShowsEmptyBoxesAndTheSaveCreatesTheRow)
{
    // An empty users table loads as six empty boxes.
    db->exec(QStringLiteral("DELETE FROM users"));
    FrmOption w;
    EXPECT_EQ(texts(w), QStringList(6, QString()));
    w.show();
    click(w.ctBtnEdit);
    const SenderDetails s = sample();
    typeInto(w.TxtAddr, s.addr);
    typeInto(w.TxtCompany, s.unit);
    typeInto(w.TxtSender, s.name);
    typeInto(w.TxtPostcode, s.postcode);
    typeInto(w.TxtTel, s.tel);
    typeInto(w.TxtCarrier, s.carrier);
    EXPECT_TRUE(w.SaveSender());
    // The save inserts the missing row.
    EXPECT_EQ(userRows(), 1);
    EXPECT_TRUE(same(stored(), s));
    EXPECT_TRUE(folder.dialogs().shown.isEmpty());
}

TEST_F(FrmOptionTest, DatabaseFailureIsReportedAndTheWindowKeepsTheText)
{
    storeSender(sample());
    FrmOption w;
    w.show();
    click(w.ctBtnEdit);
    typeInto(w.TxtCompany, QStringLiteral("新公司"));
    // Created after the window loaded, so only the save fails: RAISE(ABORT) stops the update.
    db->exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON users BEGIN "
                            "SELECT RAISE(ABORT, 'disk full'); END"));
    click(w.ctBtnOK);
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_TRUE(folder.dialogs().lastMessage()->text.startsWith(QStringLiteral("用户信息没有保存")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(w.result(), QDialog::Accepted);
    // After the failure the window stays open and unlocked, keeps the typed text, and the store
    // still holds the old values.
    EXPECT_FALSE(w.isLocked());
    EXPECT_EQ(w.TxtCompany->text(), QStringLiteral("新公司"));
    EXPECT_TRUE(same(stored(), sample()));
}

TEST_F(FrmOptionTest, CancelWritesNothing)
{
    storeSender(sample());
    FrmOption w;
    w.show();
    click(w.ctBtnEdit);
    typeInto(w.TxtSender, QStringLiteral("赵六"));
    click(w.ctBtnCancel);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    // Cancel closes the window and writes nothing, and the stored name is unchanged.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(stored().name, QStringLiteral("李四"));
}

} // namespace

namespace {

TEST_F(FrmOptionTest, EveryOpeningShowsTheBoxesFromTheirStart)
{
    SenderDetails s = sample();
    // Texts far wider than their boxes, so a box scrolled to its end would hide the start.
    s.addr = QStringLiteral("新疆维吾尔自治区乌鲁木齐市经济技术开发区维泰南路1号管委会大楼东侧三楼");
    s.unit = QStringLiteral("乌鲁木齐经济技术开发区管理委员会办公室综合科");
    storeSender(s);
    // Two openings check that the second window starts at the left just as the first does.
    for (int opening = 1; opening <= 2; ++opening) {
        FrmOption w;
        bool seen = false;
        // Runs inside exec's event loop once the window is shown; reject() then ends exec.
        QTimer::singleShot(0, &w, [&] {
            seen = true;
            for (QLineEdit* box : {w.TxtAddr, w.TxtCompany}) {
                EXPECT_FALSE(box->hasSelectedText()) << opening << box->objectName().toStdString();
                EXPECT_EQ(box->cursorPosition(), 0) << opening << box->objectName().toStdString();
                // The first character sits at the box's left edge, not scrolled out.
                EXPECT_LT(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), box->fontMetrics().horizontalAdvance(QChar(0x65B0)))
                    << opening << box->objectName().toStdString();
            }
            w.reject();
        });
        w.exec();
        EXPECT_TRUE(seen);
    }
}

} // namespace

namespace {

// A stored code longer than the six digits one may type shows and saves whole; a pasted text
// that is not six digits at most is refused, and OK writes the row as it was.
TEST_F(FrmOptionTest, TheCodeKeepsItsStoredTextAndRefusesBadPastes)
{
    SenderDetails s = sample();
    // A stored code that is not six digits, plus a 40000-character address; both must load whole.
    s.postcode = QStringLiteral("SW1A 1AA");
    s.addr = QString(40000, QChar(u'路'));
    storeSender(s);
    FrmOption w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.TxtPostcode->text(), s.postcode);
    EXPECT_EQ(w.TxtAddr->text(), s.addr);
    ASSERT_TRUE(w.ctBtnEdit->isEnabled());
    QTest::mouseClick(w.ctBtnEdit, Qt::LeftButton);
    const QString nines(20, QLatin1Char('9'));
    for (const QString& p : {QStringLiteral("abc"), QStringLiteral("1e9"), QStringLiteral("-"), QStringLiteral("１２"),
                             QStringLiteral("1234567"), nines}) {
        SCOPED_TRACE(p.toStdString());
        QGuiApplication::clipboard()->setText(p);
        QTest::mouseClick(w.TxtPostcode, Qt::LeftButton);
        // Ctrl+A then Ctrl+V would replace the whole text, so any accepted paste would change the
        // box.
        QTest::keyClick(w.TxtPostcode, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.TxtPostcode, Qt::Key_V, Qt::ControlModifier);
        // Letters, a sign, full-width digits, seven digits and twenty nines are each refused,
        // leaving the stored code.
        EXPECT_EQ(w.TxtPostcode->text(), s.postcode);
    }
    ASSERT_TRUE(w.ctBtnOK->isEnabled());
    QTest::mouseClick(w.ctBtnOK, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // OK saves the row exactly as stored, long address and odd code included.
    EXPECT_TRUE(same(stored(), s));
}

} // namespace
