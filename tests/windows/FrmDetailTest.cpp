/*
 * Exercises the address-detail editor FrmDetail over a temporary database. It covers the view,
 * edit and add modes, the save rules for postcodes and duplicates, the Enter-key validation chain,
 * digit-only boxes, and the options page and its saved extras. It also covers printing and preview
 * through swappable print steps and modal-window runners, and opening the editor from the main
 * window. The fixture creates post.mdb with a sender row, publishes it through
 * ModMain::get().DbConn and reopens ModMain::get().PostRs after each insert. Tests set the shared
 * ModMain state (CurrentKind, IsAdding, EmsExtra, PrintJob, PrintCount) before opening a window
 * and read it afterwards. A second fixture loads the main window over a two-row book and polls for
 * the modal editor its commands open.
 */
#include <gtest/gtest.h>

#include "FakePrinter.h"
#include "TempProgramFolder.h"
#include "UserInput.h"
#include "controls/FlatButton.h"
#include "platform/Dialogs.h"
#include "shell/AddressRecordset.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"
#include "windows/FrmCode.h"
#include "windows/FrmDetail.h"
#include "windows/ModalWindows.h"
#include "windows/PrintCommands.h"
#include "windows/AddressListModel.h"
#include "windows/frmmain.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// A row of table post: company, name, headship, tel, code, addr, city.
using Row = QStringList;

// Records the print steps and what they saw of the job.
class RecordingSteps : public PrintSteps {
public:
    // Step names in call order, so a test can check that print runs before save.
    QStringList calls;
    // A copy of the global PrintJob taken inside PrintEnvelopes, so it shows the job exactly as it
    // was handed to printing.
    PrintRows job;
    // Stays at -1 unless PrintEnvelopes ran; the print tests expect 1 here.
    int count = -1;
    bool PrintEnvelopes(QWidget*) override
    {
        calls << QStringLiteral("print");
        job = ModMain::get().PrintJob;
        count = ModMain::get().PrintCount;
        return true;
    }
    bool SavePrinted(QWidget*) override
    {
        calls << QStringLiteral("save");
        return true;
    }
};

// A book over a temporary database with a sender row; the kind is chosen per test.
class FrmDetailTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    // The same connection is stored in ModMain::get().DbConn, so fixture writes and editor writes
    // go to one database.
    std::shared_ptr<Database> db;
    // Counts calls of the refill callback each editor gets in open. A successful save must call it
    // once; a refused or failed save never.
    int refills = 0;

    void SetUp() override
    {
        // A fresh post.mdb in the temporary folder, so each test starts with an empty book.
        db = Database::create(folder.file(QStringLiteral("post.mdb")));
        // The sender row feeds the editors. Its last value is what Txtpost shows, its second is
        // the company drawn on the printed page, and its third is the user found in EmsExtra slot
        // 9 and in the printed log.
        SenderStore(db).save({QStringLiteral("寄件地址"), QStringLiteral("寄件公司"), QStringLiteral("寄件人"),
                              QStringLiteral("518057"), QStringLiteral("0755"), QStringLiteral("王五")});
        ModMain::get().DbConn = db;
        // Kind 2 gives the C5 captions and the standard layout, with a disabled city and no
        // options page. Tests that need the options page switch to kind 0 before opening.
        ModMain::get().CurrentKind = 2;
        // Built only after DbConn is set, since the recordset is made over db.
        reopen();
    }

    void TearDown() override
    {
        PrintCommands::setSteps(nullptr);
        ModalWindows::setRunner(nullptr);
    }

    // Called after every insert, so editors and the record counts checked later see the rows just
    // written.
    void reopen() { ModMain::get().PostRs = std::make_shared<AddressRecordset>(db, 0, QString()); }

    qint64 insert(const Row& r)
    {
        db->exec(QStringLiteral("INSERT INTO post (post_unit, post_name, post_headship, post_tel, post_code, post_addr, "
                                "post_city) VALUES (?,?,?,?,?,?,?)"),
                 {r[0], r[1], r[2], r[3], r[4], r[5], r[6]});
        reopen();
        // The new row's id is what Open is given for view and edit.
        return db->lastInsertId();
    }

    QList<Row> rows()
    {
        QList<Row> out;
        // Ordered by id so rows come back in insertion order and compare position by position with
        // expected lists.
        for (const auto& r : db->query(QStringLiteral("SELECT post_unit, post_name, post_headship, post_tel, post_code, "
                                                      "post_addr, post_city FROM post ORDER BY id"))
                                 .rows) {
            Row row;
            // NULL is rendered as <null>, so a NULL column is never mistaken for an empty string.
            for (const QVariant& v : r)
                row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << row;
        }
        return out;
    }

    // Every editor gets the counting refill callback. A failing Open is reported through
    // EXPECT_TRUE, but the window is still shown and returned, so later checks run and fail on
    // their own.
    std::unique_ptr<FrmDetail> open(FrmDetail::Mode mode, qint64 id = 0)
    {
        auto w = std::make_unique<FrmDetail>();
        w->setRefillList([this] { ++refills; });
        EXPECT_TRUE(w->Open(mode, id));
        w->show();
        return w;
    }

public:
    // Public so the main-window fixture can fill the editor it opens. The box array follows Row's
    // column order, so r[i] lands in the matching box.
    static void type(FrmDetail& w, const Row& r)
    {
        QLineEdit* boxes[7] = {w.TxtCompany, w.TxtPeople, w.TxtHeadship, w.TxtTel, w.TxtPostcode, w.TxtAddr, w.TxtCity};
        for (int i = 0; i < 7; ++i) {
            // A standard kind's city box is disabled, yet its row keeps a city: set as the book holds it.
            if (!boxes[i]->isEnabled())
                boxes[i]->setText(r[i]);
            else
                typeInto(boxes[i], r[i]);
        }
    }

protected:
    // On for each of 添加, 修改, 保存, 打印, 预览.
    static QString buttons(const FrmDetail& w)
    {
        // One character per button in the order listed above. For example, "00101" means only 保存
        // and 预览 are enabled.
        QString s;
        for (const FlatButton* b : {w.CmdAddNew, w.ctButtonEdit, w.ctButtonSave, w.ctButtonPrint, w.CmdPreview})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }

    static bool locked(const FrmDetail& w)
    {
        // True only when all seven address boxes are read-only; one editable box makes it false.
        bool all = true;
        for (QLineEdit* b : {w.TxtPostcode, w.TxtAddr, w.TxtCompany, w.TxtPeople, w.TxtHeadship, w.TxtTel, w.TxtCity})
            all = all && b->isReadOnly();
        return all;
    }
};

const Row kZhang {"甲公司", "张三", "经理", "010-1", "100000", "北京路1号", "北京"};
// The empty headship also covers saving an empty optional field.
const Row kLi {"乙公司", "李四", "", "020-2", "510000", "广州路2号", "广州"};

TEST_F(FrmDetailTest, ModesSetCaptionBoxesAndButtons)
{
    const qint64 id = insert(kZhang);
    // The city is set to NULL behind the editor to see how a NULL column is shown.
    db->exec(QStringLiteral("UPDATE post SET post_city = NULL"));
    {
        // A window that is never opened, showing the button states the constructor sets.
        FrmDetail fresh;
        EXPECT_EQ(buttons(fresh), QStringLiteral("11011")); // as created: all but 保存
    }
    auto view = open(FrmDetail::Mode::View, id);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("C5号信封－详细"));
    EXPECT_EQ(view->TxtCompany->text(), QStringLiteral("甲公司"));
    EXPECT_EQ(view->TxtCity->text(), QString()); // Null shows as an empty box
    EXPECT_EQ(view->Txtpost->text(), QStringLiteral("王五"));
    EXPECT_TRUE(locked(*view));
    EXPECT_EQ(buttons(*view), QStringLiteral("11011"));
    // Typing into a read-only box must leave its text unchanged.
    QTest::keyClicks(view->TxtCompany, QStringLiteral("x"));
    EXPECT_EQ(view->TxtCompany->text(), QStringLiteral("甲公司"));
    // Standard kinds print no city and have no carrier or contents.
    EXPECT_FALSE(view->TxtCity->isEnabled());
    EXPECT_TRUE(view->Txtpost->isHidden());
    EXPECT_TRUE(view->ctComboinside->isHidden());

    auto edit = open(FrmDetail::Mode::Edit, id);
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("C5号信封－修改"));
    EXPECT_FALSE(locked(*edit));
    // Opened straight into Edit mode, 保存, 打印 and 预览 are on. Pressing 修改 in the next test turns 打印
    // off instead.
    EXPECT_EQ(buttons(*edit), QStringLiteral("00111"));
    EXPECT_EQ(ModMain::get().IsAdding, 0);

    // Kind 0 has its own caption and shows the city box and the carrier.
    ModMain::get().CurrentKind = 0;
    auto add = open(FrmDetail::Mode::Add);
    EXPECT_EQ(add->windowTitle(), QStringLiteral("特快专递信封－添加记录"));
    EXPECT_EQ(add->TxtCompany->text(), QString());
    EXPECT_EQ(add->Txtpost->text(), QStringLiteral("王五"));
    EXPECT_TRUE(add->TxtCity->isEnabled());
    EXPECT_FALSE(add->Txtpost->isHidden());
    // Opened in Add mode, only 保存 and 预览 are on.
    EXPECT_EQ(buttons(*add), QStringLiteral("00101"));
    EXPECT_EQ(ModMain::get().IsAdding, 1);

    // A row gone from the book is reported and the window is not opened.
    FrmDetail gone;
    // An id past every inserted row makes Open fail with a critical message.
    EXPECT_FALSE(gone.Open(FrmDetail::Mode::View, id + 100));
    EXPECT_EQ(folder.dialogs().lastMessage()->icon(), MsgBox::Critical);
}

TEST_F(FrmDetailTest, ButtonsFollowAddEditAndSave)
{
    const qint64 id = insert(kZhang);
    auto w = open(FrmDetail::Mode::View, id);
    // 修改 on a viewed row unlocks the boxes and leaves only 保存 and 预览 on.
    click(w->ctButtonEdit);
    EXPECT_EQ(buttons(*w), QStringLiteral("00101"));
    EXPECT_FALSE(locked(*w));
    // A successful save locks the boxes again and restores the view-mode buttons.
    ASSERT_TRUE(w->SaveRecord());
    EXPECT_EQ(buttons(*w), QStringLiteral("11011"));
    EXPECT_TRUE(locked(*w));
    // 添加 from the saved view clears the boxes, turns on 保存, 打印 and 预览, sets IsAdding and drops the
    // record id.
    click(w->CmdAddNew);
    EXPECT_EQ(buttons(*w), QStringLiteral("00111"));
    EXPECT_FALSE(locked(*w));
    EXPECT_EQ(w->TxtCompany->text(), QString());
    EXPECT_EQ(ModMain::get().IsAdding, 1);
    EXPECT_FALSE(w->recordId());
}

TEST_F(FrmDetailTest, SaveTable)
{
    // quoted carries a quote, % and _, and lookalike differs only where those two would act as
    // wildcards. The case that adds quoted beside lookalike expects no duplicate question, so the
    // match treats those characters literally.
    const Row quoted {"O'Brien & 100% Co_Ltd", "D'Arcy", "", "", "100001", "50% 路_1号", ""};
    const Row lookalike {"O'Brien & 100X CoALtd", "D'Arcy", "", "", "100002", "50X 路A1号", ""};
    // The answer queued for the duplicate question; None cases never ask.
    enum Answer { None, Yes, No };
    struct Case {
        const char* name;
        QList<Row> book;    // rows before
        int shown;          // index into book of the row opened for edit, -1 for add
        Row typed;
        Answer answer;
        QList<Row> after;
        const char* message; // "" for none
        bool saved;
    } cases[] = {
        {"add, empty postcode", {kZhang}, -1, {"丙", "王", "", "", "", "地址", ""}, None, {kZhang}, "邮政编码不能为空！", false},
        {"edit, empty postcode", {kZhang}, 0, {"甲公司", "张三", "", "", "", "北京路1号", ""}, None, {kZhang},
         "邮政编码不能为空！", false},
        {"add, only the postcode", {}, -1, {"", "", "", "", "100000", "", ""}, None, {{"", "", "", "", "100000", "", ""}}, "", true},
        {"add unique", {kZhang}, -1, kLi, None, {kZhang, kLi}, "", true},
        {"add duplicate, yes", {kZhang, kLi}, -1, {"甲公司", "张三", "总监", "010-9", "100009", "北京路1号", "京"}, Yes,
         {{"甲公司", "张三", "总监", "010-9", "100009", "北京路1号", "京"}, kLi}, "已有张三信息，是否修改？", true},
        {"add duplicate, no", {kZhang}, -1, {"甲公司", "张三", "总监", "010-9", "100009", "北京路1号", ""}, No, {kZhang},
         "已有张三信息，是否修改？", false},
        {"add duplicate, other letter case", {{"abc", "Tom", "", "", "1", "Road", ""}}, -1,
         {"ABC", "tom", "", "", "2", "road", ""}, Yes, {{"ABC", "tom", "", "", "2", "road", ""}}, "已有tom信息，是否修改？", true},
        {"edit", {kZhang, kLi}, 1, {"乙公司", "李四", "主任", "020-3", "510001", "广州路3号", "广州"}, None,
         {kZhang, {"乙公司", "李四", "主任", "020-3", "510001", "广州路3号", "广州"}}, "", true},
        {"add quote, percent and underscore", {lookalike}, -1, quoted, None, {lookalike, quoted}, "", true},
        {"add the same quoted texts again", {quoted}, -1, quoted, Yes, {quoted}, "已有D'Arcy信息，是否修改？", true},
        {"of two identical rows the shown one is edited", {kZhang, kZhang}, 1,
         {"甲公司", "张三", "经理", "010-1", "100008", "北京路1号", "北京"}, None,
         {kZhang, {"甲公司", "张三", "经理", "010-1", "100008", "北京路1号", "北京"}}, "", true},
    };
    // Each case rebuilds the book, opens the shown row for edit or opens in Add mode, types the
    // texts and saves. A matching company and name (with the same address in these cases) asks
    // whether to overwrite. Yes writes the typed texts over the existing row in place; No keeps
    // the book. Letter case is ignored when matching, and an empty postcode is refused before any
    // question.
    for (const Case& c : cases) {
        // The book is emptied per case, and the new ids are collected so a case can open its shown
        // row by index.
        db->exec(QStringLiteral("DELETE FROM post"));
        QList<qint64> ids;
        for (const Row& r : c.book)
            ids << insert(r);
        // The recordset pointer is kept to tell a reread (a new object) from an untouched list.
        const auto before = ModMain::get().PostRs;
        folder.dialogs().shown.clear();
        // Exactly one answer is queued: No for the No case, otherwise Yes, which goes unused when
        // no question is asked.
        folder.dialogs().messageAnswers = {c.answer == No ? MsgBox::No : MsgBox::Yes};
        refills = 0;
        // Reset because a previous refused add leaves IsAdding at 1.
        ModMain::get().IsAdding = 0;
        auto w = c.shown < 0 ? open(FrmDetail::Mode::Add) : open(FrmDetail::Mode::Edit, ids[c.shown]);
        type(*w, c.typed);

        EXPECT_EQ(w->SaveRecord(), c.saved) << c.name;
        EXPECT_EQ(rows(), c.after) << c.name;
        if (*c.message) {
            ASSERT_EQ(folder.dialogs().messageCount(), 1) << c.name;
            EXPECT_EQ(folder.dialogs().lastMessage()->text, QString::fromUtf8(c.message)) << c.name;
            EXPECT_EQ(folder.dialogs().lastMessage()->title, QStringLiteral("提示")) << c.name;
            EXPECT_EQ(folder.dialogs().lastMessage()->icon(), MsgBox::Exclamation) << c.name;
        } else {
            EXPECT_EQ(folder.dialogs().messageCount(), 0) << c.name;
        }
        if (c.saved) {
            EXPECT_EQ(ModMain::get().IsAdding, 0) << c.name;
            EXPECT_EQ(refills, 1) << c.name;
            // The main list's set is read anew and covers the whole book.
            EXPECT_NE(ModMain::get().PostRs, before) << c.name;
            EXPECT_EQ(ModMain::get().PostRs->recordCount(), c.after.size()) << c.name;
            EXPECT_EQ(buttons(*w), QStringLiteral("11011")) << c.name;
            EXPECT_TRUE(locked(*w)) << c.name;
            // After a save the editor points at the written row: the new id for an add, or the
            // existing row's id when a duplicate was overwritten, as the post_code read back
            // shows.
            ASSERT_TRUE(w->recordId()) << c.name;
            EXPECT_EQ(ModMain::get().DbConn->scalar(QStringLiteral("SELECT post_code FROM post WHERE id=?"),
                                                    {*w->recordId()}).toString(),
                      c.typed[4]) << c.name;
        } else {
            EXPECT_EQ(ModMain::get().PostRs, before) << c.name; // the main list's set is untouched
            EXPECT_EQ(refills, 0) << c.name;
            // A refused add stays in adding; a refused edit never was.
            EXPECT_EQ(ModMain::get().IsAdding, c.shown < 0 ? 1 : 0) << c.name;
            EXPECT_TRUE(w->ctButtonSave->isEnabled()) << c.name;
            // After No the company is cleared for retyping and the name kept. An empty postcode
            // sends the focus to the postcode box instead.
            if (c.answer == No) {
                EXPECT_EQ(w->TxtCompany->text(), QString()) << c.name;
                EXPECT_EQ(w->TxtPeople->text(), c.typed[1]) << c.name;
                EXPECT_EQ(w->focusWidget(), w->TxtCompany) << c.name;
            } else {
                EXPECT_EQ(w->focusWidget(), w->TxtPostcode) << c.name;
            }
        }
    }
}

TEST_F(FrmDetailTest, SaveAfterAddThenEditChangesTheSavedRow)
{
    auto w = open(FrmDetail::Mode::Add);
    type(*w, kZhang);
    ASSERT_TRUE(w->SaveRecord());
    // The second save must update the row the first one inserted, so the book ends with one
    // changed row, not two.
    click(w->ctButtonEdit);
    typeInto(w->TxtTel, QStringLiteral("010-7"));
    ASSERT_TRUE(w->SaveRecord());
    Row changed = kZhang;
    changed[3] = QStringLiteral("010-7");
    EXPECT_EQ(rows(), (QList<Row> {changed}));
}

TEST_F(FrmDetailTest, FailedWriteIsReportedAndKeepsTheTexts)
{
    const qint64 id = insert(kZhang);
    auto w = open(FrmDetail::Mode::Edit, id);
    type(*w, kLi);
    // The SQLite trigger aborts every UPDATE with a known text, making the editor's write fail.
    db->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON post BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    EXPECT_FALSE(w->SaveRecord());
    EXPECT_EQ(rows(), (QList<Row> {kZhang}));
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_EQ(folder.dialogs().lastMessage()->icon(), MsgBox::Critical);
    // The database's error text is carried into the critical message.
    EXPECT_TRUE(folder.dialogs().lastMessage()->text.contains(QStringLiteral("disk I/O error")));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->TxtCompany->text(), kLi[0]);
    EXPECT_TRUE(w->ctButtonSave->isEnabled());
    EXPECT_EQ(refills, 0);
}

TEST_F(FrmDetailTest, EnterChain)
{
    // Enter checks the box and moves along postcode, address, company, name, headship and
    // telephone; an empty required box shows a 提醒 message and keeps the focus. Headship may be
    // empty. On kind 2, Enter in headship or telephone stays put. On kind 0, headship moves to
    // telephone, and telephone jumps to Txtpost on the options tab. Enter in the kind 0 city box
    // goes nowhere.
    struct Case {
        int kind;
        const char* box;
        const char* text;
        const char* next;    // focus after Enter
        const char* message; // "" for none
        int tab;             // tab shown after Enter
    } cases[] = {
        {2, "TxtPostcode", "", "TxtPostcode", "邮政编码不能为空", 0},
        {2, "TxtPostcode", "100000", "TxtAddr", "", 0},
        {2, "TxtAddr", "", "TxtAddr", "地址不能为空", 0},
        {2, "TxtAddr", "路", "TxtCompany", "", 0},
        {2, "TxtCompany", "", "TxtCompany", "单位名称不能为空", 0},
        {2, "TxtCompany", "甲", "TxtPeople", "", 0},
        {2, "TxtPeople", "", "TxtPeople", "寄信人姓名不能为空", 0},
        {2, "TxtPeople", "张", "TxtHeadship", "", 0},
        {2, "TxtHeadship", "经理", "TxtHeadship", "", 0},
        {0, "TxtHeadship", "", "TxtTel", "", 0},
        {2, "TxtTel", "", "TxtTel", "电话号码不能为空", 0},
        {2, "TxtTel", "010", "TxtTel", "", 0},
        {0, "TxtTel", "010", "Txtpost", "", 1},
        {0, "TxtCity", "", "TxtCity", "", 0},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.kind) + " " + c.box + " '" + c.text + "'";
        // Set before open for each case.
        ModMain::get().CurrentKind = c.kind;
        folder.dialogs().shown.clear();
        auto w = open(FrmDetail::Mode::Add);
        auto* box = w->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_TRUE(box) << label;
        typeInto(box, QString::fromUtf8(c.text));
        pressKey(box, Qt::Key_Return);
        // A window with no focus widget compares as an empty name.
        EXPECT_EQ(w->focusWidget() ? w->focusWidget()->objectName() : QString(), QString::fromLatin1(c.next)) << label;
        EXPECT_EQ(w->TabStrip1->currentIndex(), c.tab) << label;
        // The options frame is visible exactly when the second tab is current.
        EXPECT_EQ(w->FrameAdditional->isVisible(), c.tab == 1) << label;
        EXPECT_TRUE(w->isVisible()) << label; // Enter never closes the window
        if (*c.message) {
            ASSERT_EQ(folder.dialogs().messageCount(), 1) << label;
            EXPECT_EQ(folder.dialogs().lastMessage()->text, QString::fromUtf8(c.message)) << label;
            EXPECT_EQ(folder.dialogs().lastMessage()->title, QStringLiteral("提醒")) << label;
        } else {
            EXPECT_EQ(folder.dialogs().messageCount(), 0) << label;
        }
    }
}

TEST_F(FrmDetailTest, GoodsEnterChecksFollowTheContentsType)
{
    ModMain::get().CurrentKind = 0;
    // With contents type 0 or 1 the goods boxes may stay empty. With type 2 the first name and
    // quantity are required, while later lines pass empty. Quantity 3 leads to the insurance tick
    // box, and Txtpost leads to the contents combo.
    struct Case {
        int type; // 0 信函, 1 文件资料, 2 物品
        const char* box;
        const char* text;
        const char* next;
        const char* message;
    } cases[] = {
        {0, "TxtGoods1", "", "TxtGoodsnum1", ""},           {1, "TxtGoodsnum1", "", "TxtGoods2", ""},
        {2, "TxtGoods1", "", "TxtGoods1", "请输入物品名称!"}, {2, "TxtGoods1", "书", "TxtGoodsnum1", ""},
        {2, "TxtGoodsnum1", "", "TxtGoodsnum1", "请输入物品数量!"}, {2, "TxtGoodsnum1", "3", "TxtGoods2", ""},
        {2, "TxtGoods2", "", "TxtGoodsnum2", ""},           {2, "TxtGoodsnum3", "", "ChkPrice", ""},
        {0, "Txtpost", "", "ctComboinside", ""},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.type) + " " + c.box + " '" + c.text + "'";
        folder.dialogs().shown.clear();
        auto w = open(FrmDetail::Mode::Add);
        // The page is opened and the contents type chosen before the box is filled, since the
        // checks depend on the type.
        clickTab(w->TabStrip1, 1);
        choose(w->ctComboinside, c.type);
        auto* box = w->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        typeInto(box, QString::fromUtf8(c.text));
        pressKey(box, Qt::Key_Return);
        QWidget* focus = w->focusWidget();
        // The combo's own edit box stands for the combo.
        if (focus && focus->parentWidget() == w->ctComboinside)
            focus = w->ctComboinside;
        EXPECT_EQ(focus ? focus->objectName() : QString(), QString::fromLatin1(c.next)) << label;
        EXPECT_EQ(folder.dialogs().messages(), *c.message ? QStringList {QString::fromUtf8(c.message)} : QStringList())
            << label;
    }
}

TEST_F(FrmDetailTest, AmountLeftEmptyWhileInsuredAsksOnceAndTakesTheFocusBack)
{
    ModMain::get().CurrentKind = 0;
    for (bool insured : {true, false}) {
        folder.dialogs().shown.clear();
        auto w = open(FrmDetail::Mode::Add);
        QApplication::setActiveWindow(w.get());
        clickTab(w->TabStrip1, 1);
        tick(w->ChkPrice, insured);
        // The amount box takes the focus first, then loses it to a goods box by Tab, as a user
        // leaving it would.
        w->TDBTxtprice->setFocus();
        w->TxtGoods1->setFocus(Qt::TabFocusReason);
        // Several passes let the focus-out handling and the focus move it makes settle; the
        // insured case must still show one question only.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (insured) {
            EXPECT_EQ(folder.dialogs().messages(), QStringList {QStringLiteral("请输入保价金额,最大金额为99999元")});
            EXPECT_EQ(folder.dialogs().lastMessage()->title, QStringLiteral("提示"));
            EXPECT_EQ(w->focusWidget(), w->TDBTxtprice);
        } else {
            EXPECT_TRUE(folder.dialogs().shown.isEmpty());
            EXPECT_EQ(w->focusWidget(), w->TxtGoods1);
        }
        typeInto(w->TDBTxtprice, QStringLiteral("1"));
    }
}

TEST_F(FrmDetailTest, DigitBoxesRefuseOtherKeys)
{
    ModMain::get().CurrentKind = 0;
    auto w = open(FrmDetail::Mode::Add);
    clickTab(w->TabStrip1, 1);
    struct Case {
        // Non-digits are dropped. The amount keeps at most five digits and no decimal point,
        // matching its 99999 ceiling. The postcode keeps six digits.
        QLineEdit* box;
        const char* typed;
        const char* kept;
    } cases[] = {
        {w->TxtGoodsnum1, "1a2-3", "123"}, {w->TxtGoodsnum3, "x9", "9"}, {w->TDBTxtprice, "123456", "12345"},
        {w->TDBTxtprice, "9.9", "99"},     {w->TxtPostcode, "10a00805", "100080"},
    };
    for (const Case& c : cases) {
        // The box's page is shown first so the box is visible for typing.
        clickTab(w->TabStrip1, c.box == w->TxtPostcode ? 0 : 1);
        typeInto(c.box, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.kept)) << c.typed;
    }
    EXPECT_EQ(w->TDBTxtprice->toolTip(), QStringLiteral("保价金额最大为99999元"));
}

TEST_F(FrmDetailTest, EmsSlotsSavedAndLoaded)
{
    ModMain::get().CurrentKind = 0;
    auto w = open(FrmDetail::Mode::Add);
    // A reference, so each check reads the array after SaveEmsExtra wrote it.
    auto& x = ModMain::get().EmsExtra;
    // Nothing saved yet: the page shows the carrier, unticked and the first contents type. The
    // page is hidden: its controls are set behind the user's back to see showing it resets them.
    w->Txtpost->clear();
    w->ChkPrice->setChecked(true);
    w->ctComboinside->setCurrentIndex(2);
    // With nothing saved, showing the page resets the carrier to the sender's, clears the tick and
    // picks the first contents type, whatever the hidden controls held.
    clickTab(w->TabStrip1, 1);
    EXPECT_EQ(w->Txtpost->text(), QStringLiteral("王五"));
    EXPECT_FALSE(w->ChkPrice->isChecked());
    EXPECT_EQ(w->ctComboinside->currentIndex(), 0);

    // contents is typed into the combo. slot11 is the stored contents index, -1 when the text is
    // none of the items. shownAgain is the index shown after reloading, where -1 falls back to 0.
    struct Case {
        const char* contents; // typed or chosen text of the combo
        bool insured;
        const char* slot11;
        int shownAgain;
    } cases[] = {{"物品", true, "2", 2}, {"文件资料", false, "1", 1}, {"易碎品", true, "-1", 0}};
    for (const Case& c : cases) {
        typeInto(w->TxtGoods1, QStringLiteral("书"));
        typeInto(w->TxtGoods2, QStringLiteral(" 笔 "));
        typeInto(w->TxtGoods3, QString());
        typeInto(w->TxtGoodsnum1, QStringLiteral("2"));
        typeInto(w->TxtGoodsnum2, QStringLiteral("10"));
        typeInto(w->TxtGoodsnum3, QString());
        typeInto(w->TDBTxtprice, QStringLiteral("520"));
        typeInto(w->Txtpost, QStringLiteral("赵六"));
        tick(w->ChkPrice, c.insured);
        typeInto(w->ctComboinside, QString::fromUtf8(c.contents));
        w->SaveEmsExtra();
        // Slots 0 to 2 hold the goods names as typed, untrimmed. Slots 3 to 5 hold the quantities,
        // 6 the amount, 8 the carrier, 9 the sender's user, 10 the tick as 1 or 0, and 11 the
        // contents index. Slots 7 and 12 stay empty.
        const std::array<QString, 13> expected {"书", " 笔 ", "", "2", "10", "", "520", "", "赵六", "寄件人",
                                                 c.insured ? "1" : "0", QString::fromLatin1(c.slot11), ""};
        EXPECT_EQ(x, expected) << c.contents;

        // Leaving the page and coming back shows the saved values, not the typed ones.
        typeInto(w->TxtGoods1, QStringLiteral("改"));
        tick(w->ChkPrice, !c.insured);
        clickTab(w->TabStrip1, 0);
        clickTab(w->TabStrip1, 1);
        EXPECT_EQ(w->TxtGoods1->text(), QStringLiteral("书")) << c.contents;
        EXPECT_EQ(w->TxtGoods2->text(), QStringLiteral(" 笔 ")) << c.contents;
        EXPECT_EQ(w->Txtpost->text(), QStringLiteral("赵六")) << c.contents;
        EXPECT_EQ(w->ChkPrice->isChecked(), c.insured) << c.contents;
        EXPECT_EQ(w->ctComboinside->currentIndex(), c.shownAgain) << c.contents;
        EXPECT_EQ(w->ctComboinside->currentText(), w->ctComboinside->itemText(c.shownAgain)) << c.contents;
    }
}

TEST_F(FrmDetailTest, StandardKindShowsNoOptionsPage)
{
    auto w = open(FrmDetail::Mode::Add);
    // A value is planted in slot 0 to show that a standard kind's page loads nothing.
    ModMain::get().EmsExtra[0] = QStringLiteral("旧");
    // Setting the tab directly, without a click, still swaps the frames.
    w->TabStrip1->setCurrentIndex(1);
    EXPECT_TRUE(w->FrameNone->isVisible());
    EXPECT_FALSE(w->FrameAdditional->isVisible());
    EXPECT_FALSE(w->FrameGeneral->isVisible());
    EXPECT_EQ(w->TxtGoods1->text(), QString()); // nothing loaded
    w->TabStrip1->setCurrentIndex(0);
    EXPECT_TRUE(w->FrameGeneral->isVisible());
    EXPECT_FALSE(w->FrameNone->isVisible());
}

TEST_F(FrmDetailTest, PrintAndPreviewTakeTheShownTextsAndRefreshTheExtras)
{
    // Kind 0 and kind 3 both take the same print and preview path.
    for (int kind : {0, 3}) {
        ModMain::get().CurrentKind = kind;
        // A fresh row per kind; the book is emptied at the end of each pass.
        const qint64 id = insert(kZhang);
        auto steps = std::make_shared<RecordingSteps>();
        // The recording steps replace real printing; TearDown clears them.
        PrintCommands::setSteps(steps);
        QStringList windows;
        // Stands in for opening a modal window and records its name with the PrintCount at that
        // moment.
        ModalWindows::setRunner([&](const QString& name, QWidget*) {
            windows << QStringLiteral("%1 %2").arg(name).arg(ModMain::get().PrintCount);
        });
        auto w = open(FrmDetail::Mode::Edit, id);
        // Unsaved texts print; the extras are taken from the page even when it is hidden.
        typeInto(w->TxtPeople, QStringLiteral("未保存"));
        // The options page is not shown (and a standard kind has none): set behind the user's back.
        w->TxtGoods1->setText(QStringLiteral("样品"));
        // Filled with a marker to tell which slots printing rewrites.
        ModMain::get().EmsExtra.fill(QStringLiteral("旧"));
        // A stale two-row job is set first, so the check shows printing replaces it with the one
        // shown row.
        ModMain::get().FillPrintJob({{"a", "b"}, {"c", "d"}});
        click(w->ctButtonPrint);
        EXPECT_EQ(steps->calls, (QStringList {"print", "save"})) << kind;
        EXPECT_EQ(steps->count, 1) << kind;
        // The seven shown texts, including the unsaved name, then two empty fields.
        const QStringList expected {"甲公司", "未保存", "经理", "010-1", "100000", "北京路1号", "北京", "", ""};
        EXPECT_EQ(steps->job, (PrintRows {expected})) << kind;
        EXPECT_EQ(ModMain::get().EmsExtra[0], QStringLiteral("样品")) << kind;
        EXPECT_EQ(ModMain::get().EmsExtra[9], QStringLiteral("寄件人")) << kind;
        EXPECT_EQ(ModMain::get().EmsExtra[7], QStringLiteral("旧")) << kind; // never written

        // Cleared and zeroed so preview's own refresh of slot 0 and its count of 1 can be told
        // from what printing left.
        ModMain::get().EmsExtra[0].clear();
        ModMain::get().PrintCount = 0;
        click(w->CmdPreview);
        EXPECT_EQ(windows, QStringList {QStringLiteral("FrmPreview 1")}) << kind;
        EXPECT_EQ(ModMain::get().EmsExtra[0], QStringLiteral("样品")) << kind;
        // Neither print nor preview saves the typed name.
        EXPECT_EQ(rows().last()[1], QStringLiteral("张三")) << kind; // nothing written
        // The editor is destroyed before the book is emptied for the next kind.
        w.reset();
        db->exec(QStringLiteral("DELETE FROM post"));
    }
}

TEST_F(FrmDetailTest, PrintsTheShownAddressWithTheEmsPageThroughThePrinter)
{
    // The page layout file is copied next to the database and a font option written, so the
    // printer path has its settings to lay out the page.
    ASSERT_TRUE(folder.copyFromBuild(QStringLiteral("ini/EMS.ini")));
    folder.write(QStringLiteral("option.ini"), "[font]\r\ntxtpricespace=7\r\n");
    // The fake printer keeps the job and the drawn texts for inspection.
    FakePrinterScope printer;
    ModMain::get().CurrentKind = 0;
    // "打印" is off while adding: the address is typed over a shown row instead.
    const qint64 id = insert(kZhang);
    auto w = open(FrmDetail::Mode::Edit, id);
    type(*w, {"未存公司", "未存姓名", "", "010-5", "100001", "未存地址", "北京"});
    clickTab(w->TabStrip1, 1);
    typeInto(w->TxtGoods1, QStringLiteral("样品"));
    typeInto(w->TxtGoodsnum1, QStringLiteral("2"));
    tick(w->ChkPrice, true);
    typeInto(w->TDBTxtprice, QStringLiteral("520"));
    click(w->ctButtonPrint);

    // One job of one page, drawing the unsaved address, the goods and the sender's company.
    EXPECT_EQ(printer.backend->begins, 1);
    EXPECT_EQ(printer.backend->pages(), 1);
    const QStringList drawn = printer.backend->out.texts();
    for (const char* text : {"未存公司", "未存姓名", "未存地址", "样品", "寄件公司"})
        EXPECT_TRUE(drawn.contains(QString::fromUtf8(text))) << text;
    const QueryResult logged = db->query(QStringLiteral("SELECT printed_name, printed_goods1, printed_goodsnum1, "
                                                        "printed_Carrier, printed_user FROM prnted"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.rows[0], (QVariantList {"未存姓名", "样品", "2", "王五", "寄件人"}));
    EXPECT_EQ(rows(), QList<Row> {kZhang}); // printing saves no address
    // No dialog is expected; any recorded messages are joined into the failure text.
    EXPECT_TRUE(folder.dialogs().shown.isEmpty()) << folder.dialogs().messages().join(u'|').toStdString();
}

TEST_F(FrmDetailTest, EveryCloseEndsAddingWithoutWriting)
{
    ModMain::get().CurrentKind = 0;
    // Four ways out: the 取消 button, the close box, Esc in an address box, and 保存设置 on the options
    // page.
    const std::pair<const char*, std::function<void(FrmDetail&)>> closes[] = {
        {"取消", [](FrmDetail& w) { click(w.ctButtoncancel); }},
        {"close box", [](FrmDetail& w) { w.close(); }},
        {"Esc", [](FrmDetail& w) { QTest::keyClick(w.TxtAddr, Qt::Key_Escape); }},
        {"保存设置", [](FrmDetail& w) {
             clickTab(w.TabStrip1, 1);
             click(w.BtnSaveValue);
         }},
    };
    for (const auto& [how, run] : closes) {
        auto w = open(FrmDetail::Mode::Add);
        type(*w, kZhang);
        // The boxes are locked first, so each close must unlock them.
        w->LockAddressBoxes();
        run(*w);
        EXPECT_FALSE(w->isVisible()) << how;
        // Every close ends adding, unlocks the boxes and writes nothing to the book.
        EXPECT_EQ(ModMain::get().IsAdding, 0) << how;
        EXPECT_FALSE(locked(*w)) << how;
        EXPECT_TRUE(rows().isEmpty()) << how;
    }
    // The last close in the list is 保存设置, so the carrier slot shows it stored the page.
    EXPECT_EQ(ModMain::get().EmsExtra[8], QStringLiteral("王五")); // 保存设置 kept the page
}

// Runs check on the modal window that trigger opens, then lets it close.
void whileModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& check)
{
    // seen proves a modal window appeared at all. The poll is queued before trigger because
    // trigger blocks in the modal loop. It retries every 10 ms until a modal widget is active,
    // runs the check, then closes the window if the check left it open so that trigger returns.
    bool seen = false;
    std::function<void()> poll;
    poll = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(10, poll);
            return;
        }
        seen = true;
        check(modal);
        if (modal->isVisible())
            modal->close();
    };
    QTimer::singleShot(0, poll);
    trigger();
    EXPECT_TRUE(seen);
}

TEST_F(FrmDetailTest, LookupHandsItsCodeToThePostcodeBox)
{
    // Two lookup rows; the second carries 102100, the code the picker should hand back.
    db->exec(QStringLiteral("INSERT INTO pcode VALUES ('北京', '北京', '010', '100000', 'bj'), "
                            "('北京', '延庆', '010', '102100', 'yq')"));
    auto w = open(FrmDetail::Mode::Add);
    typeInto(w->TxtPostcode, QStringLiteral("999999"));
    // Closed without a choice: the box keeps its text.
    whileModal([&] { click(w->ctButtonCodefind); }, [](QWidget*) {});
    EXPECT_EQ(w->TxtPostcode->text(), QStringLiteral("999999"));
    whileModal([&] { click(w->ctButtonCodefind); }, [](QWidget* m) {
        auto* code = qobject_cast<FrmCode*>(m);
        ASSERT_TRUE(code);
        // Clicks the centre of row 1, column 1 of the lookup list; OK then hands that row's code
        // to the editor.
        const QRect row = code->ListView1->visualRect(code->ListView1->model()->index(1, 1));
        QTest::mouseClick(code->ListView1->viewport(), Qt::LeftButton, {}, row.center());
        click(code->ctBtnOK);
    });
    EXPECT_EQ(w->TxtPostcode->text(), QStringLiteral("102100"));
}

// The main window over a book of two addresses, on the C5 kind.
class FrmDetailFromMainWindowTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    std::unique_ptr<frmmain> w;

    void SetUp() override
    {
        // The option file's printstate entry is what puts the main window on the C5 kind its
        // captions show.
        folder.write(QStringLiteral("option.ini"), "[printstate]\r\nkey=2\r\n");
        auto db = Database::create(folder.file(QStringLiteral("post.mdb")));
        for (const Row& r : {kZhang, kLi})
            db->exec(QStringLiteral("INSERT INTO post (post_unit, post_name, post_headship, post_tel, post_code, "
                                    "post_addr, post_city) VALUES (?,?,?,?,?,?,?)"),
                     {r[0], r[1], r[2], r[3], r[4], r[5], r[6]});
        // Closed before the main window loads, which opens the file itself.
        db->close();
        w = std::make_unique<frmmain>();
        ASSERT_TRUE(w->Load());
        w->show();
    }

    void TearDown() override
    {
        ModalWindows::setRunner(nullptr);
        w.reset();
    }

    // A click on a row: it becomes the current item and the last release lies on it.
    void click(int row)
    {
        const QModelIndex index = w->listModel()->index(row, AddressListModel::Name);
        w->listView()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                     QItemSelectionModel::Rows);
        // The main window acts on the row under ListMouseX/Y, so the stored point is the centre of
        // the chosen row.
        const QPoint at = w->listView()->visualRect(index).center();
        w->ListMouseX = float(at.x());
        w->ListMouseY = float(at.y());
    }

    // The caption and company of the editor a command opens ("" when none opens).
    QString opened(const std::function<void()>& command, const std::function<void(FrmDetail&)>& more = {})
    {
        // poll runs from the event loop that keeps going while the modal editor is open. It reads
        // the caption and the company, lets more act, then closes the editor so command returns.
        QString seen;
        bool done = false;
        std::function<void()> poll = [&] {
            if (done)
                return;
            if (auto* d = qobject_cast<FrmDetail*>(QApplication::activeModalWidget())) {
                seen = d->windowTitle() + QLatin1Char(' ') + d->TxtCompany->text();
                if (more)
                    more(*d);
                d->close();
                return;
            }
            QTimer::singleShot(5, poll);
        };
        QTimer::singleShot(0, poll);
        command();
        // done makes any poll still queued after command returned do nothing; processEvents lets
        // such a poll run and return at once.
        done = true;
        QCoreApplication::processEvents();
        return seen;
    }
};

TEST_F(FrmDetailFromMainWindowTest, ListToolbarMenuAndKeysOpenTheEditor)
{
    // No item under the last release: view and edit do nothing.
    click(1);
    // A point near the bottom of the viewport lies under neither of the two rows, so view and edit
    // open nothing.
    w->ListMouseY = float(w->listView()->viewport()->height() - 2);
    EXPECT_EQ(opened([&] { w->ovkToolbar1_ButtonClick(4, QStringLiteral("edit")); }), QString());
    EXPECT_EQ(opened([&] { w->ViewRecord(); }), QString());

    click(1);
    // Row 1 holds 乙公司. Toolbar button 4, the Editmenu's item 1 and toolbar button 1 open it for
    // edit or view.
    EXPECT_EQ(opened([&] { w->ovkToolbar1_ButtonClick(4, QStringLiteral("edit")); }), QStringLiteral("C5号信封－修改 乙公司"));
    EXPECT_EQ(opened([&] { w->menuItem(QStringLiteral("Editmenu"), 1)->trigger(); }), QStringLiteral("C5号信封－修改 乙公司"));
    EXPECT_EQ(opened([&] { w->ovkToolbar1_ButtonClick(1, QStringLiteral("View")); }), QStringLiteral("C5号信封－详细 乙公司"));
    // A double click: the first release records the place, the second press raises the command.
    const QModelIndex first = w->listModel()->index(0, AddressListModel::Name);
    // The single click records the place, so the double click on row 0 opens 甲公司 for viewing.
    QTest::mouseClick(w->listView()->viewport(), Qt::LeftButton, {}, w->listView()->visualRect(first).center());
    EXPECT_EQ(opened([&] {
                  QTest::mouseDClick(w->listView()->viewport(), Qt::LeftButton, {},
                                     w->listView()->visualRect(first).center());
              }),
              QStringLiteral("C5号信封－详细 甲公司"));
    // Adding opens with an empty company box.
    EXPECT_EQ(opened([&] { w->ovkToolbar1_ButtonClick(3, QStringLiteral("new")); }), QStringLiteral("C5号信封－添加记录 "));
    // Ctrl+A while the envelope box has the focus still adds.
    w->activateWindow();
    // The editor opens even when the envelope box, not the list, has the focus.
    w->envelopeBox()->setFocus();
    QApplication::setActiveWindow(w.get());
    EXPECT_EQ(opened([&] { QTest::keyClick(w->envelopeBox(), Qt::Key_A, Qt::ControlModifier); }),
              QStringLiteral("C5号信封－添加记录 "));
    // Closing each editor ended adding.
    EXPECT_EQ(ModMain::get().IsAdding, 0);

    QStringList windows;
    ModalWindows::setRunner([&](const QString& name, QWidget*) { windows << name; });
    // Toolbar button 16 and ToolMenu item 4 both open the FrmCode lookup through the runner; the
    // menu item carries F12.
    w->ovkToolbar1_ButtonClick(16, QStringLiteral("codefind"));
    w->menuItem(QStringLiteral("ToolMenu"), 4)->trigger();
    EXPECT_EQ(windows, (QStringList {"FrmCode", "FrmCode"}));
    EXPECT_EQ(w->menuItem(QStringLiteral("ToolMenu"), 4)->shortcut(), QKeySequence(Qt::Key_F12));
}

TEST_F(FrmDetailFromMainWindowTest, AddressAddedInTheEditorShowsInTheList)
{
    // The company carries a quote, % and _ to show such texts save and list whole.
    const Row wang {"丙's 100%_厂", "王五", "", "", "200000", "上海路3号", "上海"};
    opened([&] { w->AddRecord(); }, [&](FrmDetail& d) {
        FrmDetailTest::type(d, wang);
        EXPECT_TRUE(d.SaveRecord());
    });
    // The list and the shared recordset both grow to three rows.
    ASSERT_EQ(w->listModel()->rowCount(), 3);
    EXPECT_EQ(w->listModel()->text(2, AddressListModel::Unit), wang[0]);
    EXPECT_EQ(ModMain::get().PostRs->recordCount(), 3);
    // Edited through the editor, the same row changes; no row is added.
    click(2);
    opened([&] { w->EditRecord(); }, [&](FrmDetail& d) {
        typeInto(d.TxtPeople, QStringLiteral("王六"));
        EXPECT_TRUE(d.SaveRecord());
    });
    ASSERT_EQ(w->listModel()->rowCount(), 3);
    EXPECT_EQ(w->listModel()->text(2, AddressListModel::Name), QStringLiteral("王六"));
    EXPECT_TRUE(folder.dialogs().shown.isEmpty());
}

} // namespace

// ---------------------------------------------------------------- texts kept whole

namespace {

// Asserts the widget is visible and enabled, so a click that would be ignored fails the test; the
// click lands at the widget's centre.
void press(QWidget* w)
{
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << qPrintable(w->objectName());
    QTest::mouseClick(w, Qt::LeftButton);
}

// Replaces what a box holds, as a user does.
void retype(QLineEdit* box, const QString& keys)
{
    // Ctrl+A selects the whole text, so the typed keys replace it.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, keys);
}

void paste(QLineEdit* box, const QString& text)
{
    // Goes through the clipboard and Ctrl+V, so the box receives the text as one insertion, as in
    // a real paste.
    QGuiApplication::clipboard()->setText(text);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

TEST_F(FrmDetailTest, StoredTextsLongerThanATypingLimitOpenSaveAndPrintWhole)
{
    // 40000 characters is past QLineEdit's default maximum length of 32767. The company case is
    // one character past that limit.
    const QString road(40000, QChar(u'路'));
    const struct {
        const char* what;
        int column; // of Row
        QString text;
    } cases[] = {
        {"a seven-digit code", 4, QStringLiteral("1000201")},
        {"a code with letters and a space", 4, QStringLiteral("SW1A 1AA")},
        {"a code with spaces around it", 4, QStringLiteral(" 100080 ")},
        {"an address of 40,000 characters", 5, road},
        {"a company past the usual limit", 0, QString(32767, QChar(u'公')) + QStringLiteral("司")},
        {"a name", 1, road},
        {"a headship", 2, road},
        {"a city", 6, road},
    };
    ModMain::get().CurrentKind = 0; // the city is in use on EMS envelopes
    // Each stored text must show whole in view mode, survive an edit of another box, and reach
    // print and preview unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Row stored = kZhang;
        stored[c.column] = c.text;
        const qint64 id = insert(stored);
        auto steps = std::make_shared<RecordingSteps>();
        PrintCommands::setSteps(steps);
        PrintRows previewed;
        // Preview's runner keeps a copy of the job it was given.
        ModalWindows::setRunner([&](const QString&, QWidget*) { previewed = ModMain::get().PrintJob; });

        auto w = open(FrmDetail::Mode::View, id);
        QLineEdit* boxes[7] = {w->TxtCompany, w->TxtPeople, w->TxtHeadship, w->TxtTel, w->TxtPostcode, w->TxtAddr, w->TxtCity};
        EXPECT_EQ(boxes[c.column]->text(), c.text);
        press(w->ctButtonEdit);
        // Only the telephone changes; the long text must be written back as stored.
        retype(w->TxtTel, QStringLiteral("021-9"));
        press(w->ctButtonSave);
        Row saved = stored;
        saved[3] = QStringLiteral("021-9");
        EXPECT_EQ(rows(), QList<Row> {saved});

        press(w->ctButtonPrint);
        // The job is the saved row plus two empty trailing fields.
        const QStringList job = QStringList(saved) << QString() << QString();
        EXPECT_EQ(steps->job, PrintRows {job});
        press(w->CmdPreview);
        EXPECT_EQ(previewed, PrintRows {job});
        EXPECT_TRUE(folder.dialogs().shown.isEmpty());
        w.reset();
        db->exec(QStringLiteral("DELETE FROM post"));
    }

    // A paste of 100,000 characters is kept whole too.
    auto w = open(FrmDetail::Mode::Add);
    // A pasted address of 100000 characters must be kept and saved whole.
    const QString pasted(100000, QChar(u'长'));
    retype(w->TxtPostcode, QStringLiteral("100000"));
    paste(w->TxtAddr, pasted);
    EXPECT_EQ(w->TxtAddr->text(), pasted);
    press(w->ctButtonSave);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0][5], pasted);
}

TEST_F(FrmDetailTest, DigitBoxesRefuseBadPastesAndTheBookStaysAsItWas)
{
    ModMain::get().CurrentKind = 0;
    const qint64 id = insert(kZhang);
    auto w = open(FrmDetail::Mode::Edit, id);
    // Twenty nines, too long for the postcode and amount boxes; the quantity box skips this one.
    const QString nines(20, QLatin1Char('9'));
    const QStringList pastes = {QStringLiteral("abc"), QStringLiteral("1e9"), QStringLiteral("--3"),
                                QStringLiteral("12.5.6"), QStringLiteral("-"), QStringLiteral("１２"), nines};
    w->showTab(1);
    // Valid values are typed first, so each box has a text that the refused pastes must leave
    // intact.
    ASSERT_TRUE(typeInto(w->TxtGoodsnum1, QStringLiteral("2")));
    ASSERT_TRUE(typeInto(w->TDBTxtprice, QStringLiteral("520")));
    const struct {
        QLineEdit* box;
        int page;
        bool ninesFit; // a quantity has no limit
    } boxes[] = {{w->TxtPostcode, 0, false}, {w->TxtGoodsnum1, 1, true}, {w->TDBTxtprice, 1, false}};
    for (const auto& b : boxes) {
        w->showTab(b.page);
        // Each refused paste must leave the box exactly as it was.
        const QString before = b.box->text();
        for (const QString& p : pastes) {
            if (p == nines && b.ninesFit)
                continue;
            SCOPED_TRACE(b.box->objectName().toStdString() + " " + p.toStdString());
            QTest::mouseClick(b.box, Qt::LeftButton);
            QTest::keyClick(b.box, Qt::Key_A, Qt::ControlModifier);
            QGuiApplication::clipboard()->setText(p);
            QTest::keyClick(b.box, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(b.box->text(), before);
        }
    }
    w->showTab(0);
    // Saving after the refused pastes leaves the address row as it was.
    press(w->ctButtonSave);
    EXPECT_EQ(rows(), QList<Row> {kZhang});
    // Digits that fit still paste.
    paste(w->TxtPostcode, QStringLiteral("1"));
    EXPECT_EQ(w->TxtPostcode->text(), QStringLiteral("100000")); // locked after the save
    press(w->ctButtonEdit);
    // Removing the last digit leaves room, so a pasted 7 fits and is kept.
    QTest::keyClick(w->TxtPostcode, Qt::Key_End);
    QTest::keyClick(w->TxtPostcode, Qt::Key_Backspace);
    paste(w->TxtPostcode, QStringLiteral("7"));
    EXPECT_EQ(w->TxtPostcode->text(), QStringLiteral("100007"));
}

TEST_F(FrmDetailTest, TheCodeLookupsBoxesRefuseBadPastes)
{
    // The lookup window's two boxes keep only the pastes shown as good. Letters, full-width
    // digits, eight digits and an inner space all leave the box empty.
    FrmCode code;
    code.show();
    const struct {
        QLineEdit* box;
        const char* good;
    } boxes[] = {{code.TxtPost, "0755"}, {code.TxtCode, "518057"}};
    for (const auto& b : boxes) {
        for (const char* bad : {"abc", "１２", "01234567", "5 1"}) {
            SCOPED_TRACE(b.box->objectName().toStdString() + " " + bad);
            b.box->clear();
            paste(b.box, QString::fromUtf8(bad));
            EXPECT_EQ(b.box->text(), QString());
        }
        paste(b.box, QString::fromLatin1(b.good));
        EXPECT_EQ(b.box->text(), QString::fromLatin1(b.good));
    }
}

} // namespace
