/*
 * Builds and runs the address editor: two frame pages under a tab bar, six command buttons, and
 * Enter-key moves through the boxes. Open sets a mode's caption and button states and, for View
 * and Edit, loads the row through AddressStore; SaveRecord writes the boxes back, rebuilds
 * ModMain's PostRs and calls the refill callback. Print and preview first put the one address into
 * the print job and the EMS page into ModMain::EmsExtra. ModMain::IsAdding is set while an unsaved
 * address is shown and cleared by a save, by a failed Open in Run, and by every close through
 * done.
 */
#include "FrmDetail.h"

#include "Artwork.h"
#include "FrmCode.h"
#include "ModalWindows.h"
#include "PrintCommands.h"
#include "controls/FlatButton.h"
#include "controls/KeyRule.h"
#include "platform/Twips.h"
#include "platform/Dialogs.h"
#include "platform/GuardedCall.h"
#include "platform/RuntimeError.h"
#include "shell/AddressRecordset.h"
#include "shell/AddressStore.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"
#include "shell/modFunction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {
using Twips::px;

// Every size here is in twips and becomes pixels through px; BoxHeight is the height of every box
// and label.
constexpr int BoxHeight = 285;
constexpr int FrameLeft = 120, FrameTop = 420, FrameWidth = 6600;
constexpr int ButtonTop = 3420, ButtonWidth = 1035, ButtonHeight = 375, ButtonGap = 75;
const char* const Module = "FrmDetail";

// The shared open connection, or a RuntimeError 3704 when it is absent or closed, so each caller's
// try block reports it like any other database error.
std::shared_ptr<Database> database()
{
    const auto& db = ModMain::get().DbConn;
    if (!db || !db->isOpen())
        throw RuntimeError(3704, errorSource(QString::fromLatin1(Module)), QStringLiteral("数据库没有打开。"));
    return db;
}

QLineEdit* makeBox(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(px(left), px(top), px(width), px(BoxHeight));
    // No length limit: a stored text is shown, saved and printed whole.
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                  Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(align);
    label->setGeometry(px(left), px(top), px(width), px(BoxHeight));
    return label;
}

FlatButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* b = FlatButton::create(parent, name, caption);
    b->setGeometry(px(left), px(top), px(width), px(ButtonHeight));
    return b;
}

// The box holds any text the program puts in, whole; only typing and paste keep to the digits
// and their count.
void setDigits(QLineEdit* box, int maxLength)
{
    KeyRule::digits(box, maxLength);
}
} // namespace

FrmDetail::FrmDetail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDetail"));
    setWindowIcon(Artwork::windowIcon());
    // The title bar keeps only its close box: the help and minimize/maximize buttons are removed.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint));
    setFixedSize(px(6840), px(3915));
    setFont(QFont(QStringLiteral("宋体"), 9));

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("基本内容"));
    TabStrip1->addTab(QStringLiteral("附加内容"));
    TabStrip1->setDrawBase(false);
    // The tabs as high as the style draws them; the frames start under them.
    const int tabsHeight = std::max(px(FrameTop - 90), TabStrip1->sizeHint().height());
    TabStrip1->setGeometry(px(FrameLeft), px(90), px(FrameWidth), tabsHeight);
    connect(TabStrip1, &QTabBar::currentChanged, this,
            [this](int index) { ControlCodes::runGuarded(this, [this, index] { showTab(index); }); });

    auto makeFrame = [this, tabsHeight](const char* name) {
        auto* f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::StyledPanel);
        f->setFrameShadow(QFrame::Raised);
        // Each frame overlaps the bottom pixel of the tab bar and ends 6 pixels above the button
        // row.
        const int top = px(90) + tabsHeight - 1;
        f->setGeometry(px(FrameLeft), top, px(FrameWidth), px(ButtonTop) - 6 - top);
        return f;
    };
    FrameGeneral = makeFrame("FrameGeneral");
    FrameAdditional = makeFrame("FrameAdditional");
    FrameNone = makeFrame("FrameNone");
    // FrameNone is what the second tab shows on the non-EMS kinds; its one label is centred across
    // the whole frame width.
    makeLabel(FrameNone, "Label6", QStringLiteral("没有可用的选项"), 0, 1200, FrameWidth, Qt::AlignCenter);
    buildGeneral();
    buildAdditional();
    // The first page shows at start; showTab switches frames afterwards.
    FrameAdditional->hide();
    FrameNone->hide();

    const char* names[6] = {"CmdAddNew", "ctButtonEdit", "ctButtonSave", "ctButtonPrint", "CmdPreview", "ctButtoncancel"};
    const char* captions[6] = {"添加", "修改", "保存", "打印", "预览", "取消"};
    FlatButton** targets[6] = {&CmdAddNew, &ctButtonEdit, &ctButtonSave, &ctButtonPrint, &CmdPreview, &ctButtoncancel};
    // Button i sits at FrameLeft + i * 1110 twips, so the sixth (取消) starts at 120 + 5 * 1110 =
    // 5670 and ends at 6705, inside the 6840-twip window.
    for (int i = 0; i < 6; ++i)
        *targets[i] = makeButton(this, names[i], QString::fromUtf8(captions[i]),
                                 FrameLeft + i * (ButtonWidth + ButtonGap), ButtonTop, ButtonWidth);
    ctButtoncancel->setCancel(true);
    // Save stays disabled until Open or a command enters an editing state.
    ctButtonSave->setEnabled(false);

    // Wraps a void member command so that any exception it throws goes through runGuarded; most
    // buttons below connect through it.
    auto guarded = [this](void (FrmDetail::*command)()) {
        return [this, command] { ControlCodes::runGuarded(this, [this, command] { (this->*command)(); }); };
    };
    connect(CmdAddNew, &FlatButton::Click, this, guarded(&FrmDetail::CmdAddNew_Click));
    connect(ctButtonEdit, &FlatButton::Click, this, guarded(&FrmDetail::ctButtonEdit_Click));
    // SaveRecord returns bool, which the void member-pointer type taken by guarded cannot hold, so
    // it gets its own lambda.
    connect(ctButtonSave, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { SaveRecord(); }); });
    connect(ctButtonPrint, &FlatButton::Click, this, guarded(&FrmDetail::ctButtonPrint_Click));
    connect(CmdPreview, &FlatButton::Click, this, guarded(&FrmDetail::CmdPreview_Click));
    connect(ctButtonCodefind, &FlatButton::Click, this, guarded(&FrmDetail::ctButtonCodefind_Click));
    connect(BtnSaveValue, &FlatButton::Click, this, guarded(&FrmDetail::BtnSaveValue_Click));
    // Cancel rejects directly, which ends in done and its closing steps.
    connect(ctButtoncancel, &FlatButton::Click, this, &QDialog::reject);

    // Load: the standard kinds have no carrier and contents, and print no city.
    if (!isEms()) {
        for (QWidget* w : std::initializer_list<QWidget*> {Txtpost, Labpost, Labinside, ctComboinside})
            w->hide();
        TxtCity->setEnabled(false);
    }
    ModMain& mm = ModMain::get();
    // The sort values from the option ini are kept for the rebuild of the address set after each
    // save.
    m_sortFlag = mm.Ini.ReadInt(QStringLiteral("sort"), QStringLiteral("value"), OptionIniPath(), 0);
    m_sortName = mm.Ini.ReadIni(QStringLiteral("sort"), QStringLiteral("name"), OptionIniPath());
    ctComboinside->addItems({QStringLiteral("信函"), QStringLiteral("文件资料"), QStringLiteral("物品")});
    ctComboinside->setCurrentIndex(0);
    TxtPostcode->setFocus();
}

void FrmDetail::buildGeneral()
{
    struct Row {
        const char* name;
        const char* labelName;
        const char* label;
        QLineEdit** box;
    } rows[7] = {
        {"TxtPostcode", "Label1", "邮编", &TxtPostcode}, {"TxtAddr", "Label2", "地址", &TxtAddr},
        {"TxtCompany", "Label3", "公司", &TxtCompany},   {"TxtPeople", "Label4", "收件人", &TxtPeople},
        {"TxtHeadship", "Label5", "职务", &TxtHeadship}, {"TxtTel", "LblTel", "电话", &TxtTel},
        {"TxtCity", "LblCity", "城市", &TxtCity},
    };
    QWidget* previous = nullptr;
    for (int i = 0; i < 7; ++i) {
        // Rows are 375 twips apart: the seventh row, TxtCity, is at 150 + 6 * 375 = 2400.
        const int top = 150 + i * 375;
        // The postal-code box is narrower (ending at 3435) so the 查找 button fits at 3495 on the
        // same row.
        QLineEdit* box = makeBox(FrameGeneral, rows[i].name, 1080, top, i == 0 ? 2355 : 3135);
        // The filter sends Enter in this box to enterIn.
        box->installEventFilter(this);
        // The buddy link also lets SaveRecord find the box's caption for its message.
        makeLabel(FrameGeneral, rows[i].labelName, QString::fromUtf8(rows[i].label), 120, top, 840)->setBuddy(box);
        *rows[i].box = box;
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    // Typing and pasting in the postal code keep to six digits.
    setDigits(TxtPostcode, 6);
    ctButtonCodefind = makeButton(FrameGeneral, "ctButtonCodefind", QStringLiteral("查找"), 3495, 150 - 45, 720);
}

void FrmDetail::buildAdditional()
{
    QWidget* f = FrameAdditional;
    const int rowTop[5] = {150, 600, 1005, 1410, 1860};
    Labinside = makeLabel(f, "Labinside", QStringLiteral("内件说明"), 60, rowTop[0], 960);
    ctComboinside = new QComboBox(f);
    ctComboinside->setObjectName(QStringLiteral("ctComboinside"));
    ctComboinside->setEditable(true);
    ctComboinside->setInsertPolicy(QComboBox::NoInsert);
    ctComboinside->setGeometry(px(1080), px(rowTop[0]) - 1, px(1260), px(BoxHeight) + 2);
    // The filter sits on the combo's line edit, since that is the widget that receives the keys;
    // eventFilter swallows Enter there.
    ctComboinside->lineEdit()->installEventFilter(this);
    // No length limit, as for the boxes makeBox creates.
    ctComboinside->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    Labpost = makeLabel(f, "Labpost", QStringLiteral("交寄人"), 2370, rowTop[0], 600);
    Txtpost = makeBox(f, "Txtpost", 3000, rowTop[0], 1500);

    makeLabel(f, "LblGoods", QStringLiteral("内件品名"), 60, rowTop[1], 960);
    QLineEdit** goods[3] = {&TxtGoods1, &TxtGoods2, &TxtGoods3};
    QLineEdit** nums[3] = {&TxtGoodsnum1, &TxtGoodsnum2, &TxtGoodsnum3};
    const char* goodsNames[3] = {"TxtGoods1", "TxtGoods2", "TxtGoods3"};
    const char* numNames[3] = {"TxtGoodsnum1", "TxtGoodsnum2", "TxtGoodsnum3"};
    const char* numLabels[3] = {"Label12", "Label14", "Label16"};
    for (int i = 0; i < 3; ++i) {
        *goods[i] = makeBox(f, goodsNames[i], 1080, rowTop[1 + i], 1800);
        makeLabel(f, numLabels[i], QStringLiteral("数量"), 2940, rowTop[1 + i], 480);
        *nums[i] = makeBox(f, numNames[i], 3480, rowTop[1 + i], 1020);
        setDigits(*nums[i], 0);
    }

    ChkPrice = new QCheckBox(QStringLiteral("保价"), f);
    ChkPrice->setObjectName(QStringLiteral("ChkPrice"));
    ChkPrice->setGeometry(px(240), px(rowTop[4]), px(1200), px(BoxHeight));
    makeLabel(f, "Lblgoodsprice", QStringLiteral("保价金额"), 1920, rowTop[4], 960);
    TDBTxtprice = makeBox(f, "TDBTxtprice", 3000, rowTop[4], 1500);
    // Five digits at most, which matches the 99999 limit in the tooltip.
    setDigits(TDBTxtprice, 5);
    TDBTxtprice->setToolTip(QStringLiteral("保价金额最大为99999元"));

    BtnSaveValue = makeButton(f, "BtnSaveValue", QStringLiteral("保存设置"), 4860, 2340, 1440);
    BtnSaveValue->setToolTip(QStringLiteral("用于批量打印EMS信封的其他数据"));

    // Enter in each of these goes to enterIn, except TDBTxtprice, where eventFilter swallows it;
    // the filter also watches that box's focus-out.
    for (QLineEdit* box : {Txtpost, TxtGoods1, TxtGoodsnum1, TxtGoods2, TxtGoodsnum2, TxtGoods3, TxtGoodsnum3, TDBTxtprice})
        box->installEventFilter(this);
    // The tab order is set explicitly across the EMS page and ends at the save-settings button.
    setTabOrder(ctComboinside, Txtpost);
    setTabOrder(Txtpost, TxtGoods1);
    setTabOrder(TxtGoods1, TxtGoodsnum1);
    setTabOrder(TxtGoodsnum1, TxtGoods2);
    setTabOrder(TxtGoods2, TxtGoodsnum2);
    setTabOrder(TxtGoodsnum2, TxtGoods3);
    setTabOrder(TxtGoods3, TxtGoodsnum3);
    setTabOrder(TxtGoodsnum3, ChkPrice);
    setTabOrder(ChkPrice, TDBTxtprice);
    setTabOrder(TDBTxtprice, BtnSaveValue);
}

bool FrmDetail::isEms() const
{
    // Kind 0 is EMS; any other kind hides the EMS fields and shows FrameNone on the second tab.
    return ModMain::get().CurrentKind == 0;
}

QString FrmDetail::senderCarrier() const
{
    try {
        return SenderStore(database()).load().carrier;
    } catch (const std::exception&) {
        return QString(); // the sender window reports an unreadable row
    }
}

void FrmDetail::reportError(const QString& label, const std::exception& e)
{
    PrintCommands::ReportError(this, QString::fromLatin1(Module), label, e);
}

bool FrmDetail::Open(Mode mode, qint64 id)
{
    // The caption starts with the name of the current kind, followed by the mode.
    const QString kind = EnvelopeBoxText(ModMain::get().CurrentKind);
    if (mode == Mode::Add) {
        setWindowTitle(kind + QStringLiteral("－添加记录"));
        // Add clears every address and EMS box except the contents combo and the insured check;
        // the carrier is then refilled from the stored sender.
        for (QLineEdit* box : {TxtAddr, TxtCompany, TxtHeadship, TxtPostcode, TxtPeople, TxtTel, TxtGoods1, TxtGoodsnum1,
                               TxtGoods2, TxtGoodsnum2, TxtGoods3, TxtGoodsnum3, TDBTxtprice, TxtCity})
            box->clear();
        Txtpost->setText(senderCarrier());
        ctButtonSave->setEnabled(true);
        // Edit, Print and Add stay disabled until the new address has been saved.
        for (FlatButton* b : {ctButtonEdit, ctButtonPrint, CmdAddNew})
            b->setEnabled(false);
        // Without an id, SaveRecord first tests the book for the same address and then inserts.
        m_id.reset();
        ModMain::get().IsAdding = 1;
        return true;
    }
    std::optional<AddressFields> row;
    try {
        row = AddressStore(database()).load(id);
        // A missing row is raised as error 3021 so it is reported the same way as a read failure.
        if (!row)
            throw RuntimeError(3021, errorSource(QString::fromLatin1(Module)), QStringLiteral("这条地址已不在地址簿中。"));
    } catch (const std::exception& e) {
        reportError(QStringLiteral("读取记录"), e);
        return false;
    }
    m_id = id;
    fill(*row);
    Txtpost->setText(senderCarrier());
    if (mode == Mode::View) {
        setWindowTitle(kind + QStringLiteral("－详细"));
        // View leaves the button states set at construction: Save disabled, the others enabled.
        LockAddressBoxes();
    } else {
        setWindowTitle(kind + QStringLiteral("－修改"));
        UnlockAddressBoxes();
        ctButtonEdit->setEnabled(false);
        ctButtonSave->setEnabled(true);
        CmdAddNew->setEnabled(false);
    }
    return true;
}

void FrmDetail::Run(QWidget* parent, Mode mode, qint64 id, std::function<void()> refill)
{
    FrmDetail w(parent);
    w.setRefillList(std::move(refill));
    // A failed Open clears IsAdding without showing the window, because done never runs in that
    // case; only Add sets IsAdding, and Add always returns true.
    if (w.Open(mode, id))
        w.exec();
    else
        ModMain::get().IsAdding = 0;
}

void FrmDetail::fill(const AddressFields& f)
{
    TxtPostcode->setText(f.code);
    TxtAddr->setText(f.addr);
    TxtCompany->setText(f.unit);
    TxtPeople->setText(f.name);
    TxtHeadship->setText(f.headship);
    TxtTel->setText(f.tel);
    TxtCity->setText(f.city);
    // The cursor goes to the start so a long text shows its beginning.
    for (QLineEdit* box : {TxtPostcode, TxtAddr, TxtCompany, TxtPeople, TxtHeadship, TxtTel, TxtCity})
        box->setCursorPosition(0);
}

AddressFields FrmDetail::shownFields() const
{
    // The order follows the members of AddressFields: unit, name, headship, tel, code, addr, city;
    // CollectDetail builds its print row in the same order.
    return {TxtCompany->text(), TxtPeople->text(), TxtHeadship->text(), TxtTel->text(),
            TxtPostcode->text(), TxtAddr->text(), TxtCity->text()};
}

void FrmDetail::LockAddressBoxes()
{
    for (QLineEdit* box : {TxtPostcode, TxtAddr, TxtCompany, TxtPeople, TxtHeadship, TxtTel, TxtCity})
        box->setReadOnly(true);
}

void FrmDetail::UnlockAddressBoxes()
{
    for (QLineEdit* box : {TxtPostcode, TxtAddr, TxtCompany, TxtPeople, TxtHeadship, TxtTel, TxtCity})
        box->setReadOnly(false);
}

// ---------------------------------------------------------------- commands

void FrmDetail::CmdAddNew_Click()
{
    CmdAddNew->setEnabled(false);
    ctButtonEdit->setEnabled(false);
    // Unlike Open in Add mode, print and preview are enabled here, and the EMS boxes keep their
    // text.
    for (FlatButton* b : {ctButtonSave, ctButtonPrint, CmdPreview})
        b->setEnabled(true);
    for (QLineEdit* box : {TxtPostcode, TxtAddr, TxtCompany, TxtPeople, TxtHeadship, TxtTel, TxtCity})
        box->clear();
    // With no id, the next save tests for a duplicate before inserting.
    m_id.reset();
    ModMain::get().IsAdding = 1;
    UnlockAddressBoxes();
    TxtPostcode->setFocus();
}

void FrmDetail::ctButtonEdit_Click()
{
    ctButtonSave->setEnabled(true);
    for (FlatButton* b : {ctButtonEdit, ctButtonPrint, CmdAddNew})
        b->setEnabled(false);
    UnlockAddressBoxes();
}

bool FrmDetail::SaveRecord()
{
    // An empty postal code stops the save before anything is checked or written.
    if (TxtPostcode->text().isEmpty()) {
        Dialogs::instance().message(this, QStringLiteral("邮政编码不能为空！"), MsgBox::OKOnly | MsgBox::Exclamation,
                                    QStringLiteral("提示"));
        TxtPostcode->setFocus();
        return false;
    }
    // A box full to its limit may have cut the text: nothing is saved cut.
    for (QLineEdit* box : {TxtPostcode, TxtAddr, TxtCompany, TxtPeople, TxtHeadship, TxtTel, TxtCity}) {
        if (box->text().size() >= box->maxLength()) {
            QString caption = box->objectName();
            // The caption is the text of the label whose buddy is the box, looked up among the
            // direct children of the box's parent; the object name is used when no label matches.
            for (const QLabel* l : box->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                if (l->buddy() == box)
                    caption = l->text();
            Dialogs::instance().message(this, QStringLiteral("“%1”的内容太长，无法完整保存，没有保存。").arg(caption),
                                        MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("提示"));
            box->setFocus();
            return false;
        }
    }
    ModMain& mm = ModMain::get();
    const AddressFields fields = shownFields();
    try {
        AddressStore store(database());
        std::optional<qint64> target = m_id;
        // An address not saved yet is tested against the book first.
        if (mm.IsAdding || !target) {
            // The duplicate test matches on company, name and address only.
            target = store.findSame(fields.unit, fields.name, fields.addr);
            if (target) {
                const int answer =
                    Dialogs::instance().message(this, QStringLiteral("已有") + fields.name + QStringLiteral("信息，是否修改？"),
                                                MsgBox::YesNo | MsgBox::Exclamation, QStringLiteral("提示"));
                if (answer != MsgBox::Yes) {
                    // Refusing clears the company so a different one can be typed; nothing is
                    // written.
                    TxtCompany->clear();
                    TxtCompany->setFocus();
                    return false;
                }
            }
        }
        // A new address becomes an insert; an existing id, or a confirmed duplicate, becomes an
        // update, and an update that finds no row raises 3021.
        if (!target)
            target = store.insert(fields);
        else if (!store.update(*target, fields))
            throw RuntimeError(3021, errorSource(QString::fromLatin1(Module)), QStringLiteral("这条地址已不在地址簿中。"));
        // The id is kept so a later save updates this same row.
        m_id = target;
    } catch (const std::exception& e) {
        reportError(QStringLiteral("保存记录"), e);
        return false;
    }
    // Cleared only after the write succeeded; a failed write keeps the adding state for another
    // try.
    mm.IsAdding = 0;
    // The main list is rebuilt in the order read at load, without a filter.
    try {
        mm.PostRs = std::make_shared<AddressRecordset>(database(), m_sortFlag, m_sortName);
    } catch (const std::exception& e) {
        // A failed rebuild is reported, but the save still counts: refill runs and true is
        // returned.
        reportError(QStringLiteral("刷新列表"), e);
    }
    if (m_refill)
        m_refill();
    // After a save the boxes lock again and the buttons return to their View states.
    LockAddressBoxes();
    for (FlatButton* b : {ctButtonEdit, ctButtonPrint, CmdAddNew})
        b->setEnabled(true);
    ctButtonSave->setEnabled(false);
    return true;
}

void FrmDetail::CollectDetail()
{
    // Nine columns in the print-row order with the last two left empty; this one row is the whole
    // print job.
    QStringList row {TxtCompany->text(), TxtPeople->text(), TxtHeadship->text(), TxtTel->text(),
                     TxtPostcode->text(), TxtAddr->text(), TxtCity->text(), QString(), QString()};
    ModMain::get().FillPrintJob({row});
}

int FrmDetail::contentsType() const
{
    // An exact text match: "文件资料" gives 1, and a typed text that names no item gives -1.
    return ctComboinside->findText(ctComboinside->currentText(), Qt::MatchExactly);
}

void FrmDetail::SaveEmsExtra()
{
    // The sender is read first, so a database error throws before EmsExtra is changed.
    const QString sender = SenderStore(database()).load().name;
    auto& x = ModMain::get().EmsExtra;
    x[EmsIndex::Goods1] = TxtGoods1->text();
    x[EmsIndex::Goods2] = TxtGoods2->text();
    x[EmsIndex::Goods3] = TxtGoods3->text();
    x[EmsIndex::Quantity1] = TxtGoodsnum1->text();
    x[EmsIndex::Quantity2] = TxtGoodsnum2->text();
    x[EmsIndex::Quantity3] = TxtGoodsnum3->text();
    x[EmsIndex::Amount] = TDBTxtprice->text();
    x[EmsIndex::Carrier] = Txtpost->text();
    x[EmsIndex::SenderName] = sender;
    // The insured flag is stored as "1" or "0", and the contents type as its index in text, both
    // parsed back by LoadEmsExtra.
    x[EmsIndex::Insured] = ChkPrice->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    x[EmsIndex::ContentsType] = QString::number(contentsType());
}

void FrmDetail::LoadEmsExtra()
{
    const auto& x = ModMain::get().EmsExtra;
    TxtGoods1->setText(x[EmsIndex::Goods1]);
    TxtGoods2->setText(x[EmsIndex::Goods2]);
    TxtGoods3->setText(x[EmsIndex::Goods3]);
    TxtGoodsnum1->setText(x[EmsIndex::Quantity1]);
    TxtGoodsnum2->setText(x[EmsIndex::Quantity2]);
    TxtGoodsnum3->setText(x[EmsIndex::Quantity3]);
    TDBTxtprice->setText(x[EmsIndex::Amount]);
    // An empty stored carrier falls back to the stored sender's carrier.
    Txtpost->setText(x[EmsIndex::Carrier].isEmpty() ? senderCarrier() : x[EmsIndex::Carrier]);
    ChkPrice->setChecked(x[EmsIndex::Insured].trimmed() == QLatin1String("1"));
    // A typed contents text was printed as the first type; it shows as that again.
    bool ok = false;
    const int type = x[EmsIndex::ContentsType].trimmed().toInt(&ok);
    ctComboinside->setCurrentIndex(ok && type >= 0 && type < ctComboinside->count() ? type : 0);
    // The edit text is reset to the chosen item, replacing any typed text.
    ctComboinside->setEditText(ctComboinside->itemText(ctComboinside->currentIndex()));
}

void FrmDetail::ctButtonPrint_Click()
{
    // Both steps run before printing; if either throws, the error is reported and nothing is
    // printed.
    try {
        CollectDetail();
        SaveEmsExtra();
    } catch (const std::exception& e) {
        reportError(QStringLiteral("打印"), e);
        return;
    }
    PrintSteps& steps = PrintCommands::steps();
    // The printed record is saved only when PrintEnvelopes reports success.
    if (steps.PrintEnvelopes(this))
        steps.SavePrinted(this);
}

void FrmDetail::CmdPreview_Click()
{
    try {
        CollectDetail();
        SaveEmsExtra();
    } catch (const std::exception& e) {
        reportError(QStringLiteral("预览"), e);
        return;
    }
    ModalWindows::show(QStringLiteral("FrmPreview"), this);
}

void FrmDetail::ctButtonCodefind_Click()
{
    const std::optional<QString> code = FrmCode::Choose(this);
    // Closing the code window without a choice leaves the postal code unchanged.
    if (code)
        TxtPostcode->setText(*code);
}

void FrmDetail::BtnSaveValue_Click()
{
    try {
        SaveEmsExtra();
    } catch (const std::exception& e) {
        reportError(QStringLiteral("保存设置"), e);
        return;
    }
    // close goes through done, which clears IsAdding and unlocks the boxes.
    close();
}

void FrmDetail::showTab(int index)
{
    {
        // Blocking signals keeps the currentChanged connection from calling showTab again when the
        // tab is switched from code, as enterIn does.
        const QSignalBlocker block(TabStrip1);
        TabStrip1->setCurrentIndex(index);
    }
    if (index == 0) {
        FrameGeneral->show();
        FrameAdditional->hide();
        FrameNone->hide();
        return;
    }
    FrameGeneral->hide();
    // On the non-EMS kinds the second tab shows only FrameNone's notice.
    if (!isEms()) {
        FrameNone->show();
        FrameAdditional->hide();
        return;
    }
    FrameNone->hide();
    FrameAdditional->show();
    // Each visit to the EMS page reloads it from EmsExtra, so edits not saved through SaveEmsExtra
    // are replaced.
    LoadEmsExtra();
}

void FrmDetail::done(int result)
{
    // While set, checkAmountOnLeave asks nothing when focus leaves TDBTxtprice as the dialog
    // hides.
    m_closing = true;
    UnlockAddressBoxes();
    // Every close ends the adding state, whether or not the new address was saved.
    ModMain::get().IsAdding = 0;
    QDialog::done(result);
    m_closing = false;
}

// ---------------------------------------------------------------- keys

void FrmDetail::remind(QLineEdit* box, const QString& text)
{
    Dialogs::instance().message(this, text, MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("提醒"));
    box->setFocus();
}

void FrmDetail::enterIn(QLineEdit* box)
{
    struct Step {
        QLineEdit* box;
        const char* emptyText; // nullptr: no check
        QWidget* next;
    };
    const bool ems = isEms();
    // Each step names a box, an optional message shown when it is empty, and the widget Enter
    // moves to; a null next leaves the focus where it is.
    const Step chain[] = {
        {TxtPostcode, "邮政编码不能为空", TxtAddr},
        {TxtAddr, "地址不能为空", TxtCompany},
        {TxtCompany, "单位名称不能为空", TxtPeople},
        {TxtPeople, "寄信人姓名不能为空", TxtHeadship},
        {TxtHeadship, nullptr, ems ? TxtTel : nullptr},
        {TxtTel, "电话号码不能为空", nullptr},
        {Txtpost, nullptr, ctComboinside},
        {TxtGoods2, nullptr, TxtGoodsnum2},
        {TxtGoodsnum2, nullptr, TxtGoods3},
        {TxtGoods3, nullptr, TxtGoodsnum3},
        {TxtGoodsnum3, nullptr, ChkPrice},
    };
    // With goods as the contents, the first goods and its quantity are asked for.
    const bool goods = contentsType() == 2;
    // The first goods row is handled apart, since its check depends on the contents: with type 2
    // (物品) an empty name or quantity gets a reminder, otherwise Enter moves on.
    if (box == TxtGoods1 || box == TxtGoodsnum1) {
        if (goods && box->text().isEmpty())
            remind(box, box == TxtGoods1 ? QStringLiteral("请输入物品名称!") : QStringLiteral("请输入物品数量!"));
        else
            (box == TxtGoods1 ? TxtGoodsnum1 : TxtGoods2)->setFocus();
        return;
    }
    // A box with no step, such as TxtCity or TxtGoodsnum... none listed, is left as it is: Enter
    // there does nothing.
    for (const Step& s : chain) {
        if (s.box != box)
            continue;
        if (s.emptyText && box->text().isEmpty()) {
            remind(box, QString::fromUtf8(s.emptyText));
            return;
        }
        // On EMS, Enter in a filled TxtTel moves to the second page instead of stopping.
        if (box == TxtTel && ems) {
            // The carrier box is on the EMS page.
            showTab(1);
            Txtpost->setFocus();
            return;
        }
        if (s.next)
            s.next->setFocus();
        return;
    }
}

void FrmDetail::checkAmountOnLeave()
{
    // Asks only when the insured box is checked and the amount is empty, and never while closing,
    // hidden, or already asking.
    if (m_closing || m_checkingAmount || !isVisible() || !ChkPrice->isChecked() || !TDBTxtprice->text().isEmpty())
        return;
    // The flag blocks a second prompt from the focus change the message box itself causes, until
    // the deferred refocus clears it.
    m_checkingAmount = true;
    Dialogs::instance().message(this, QStringLiteral("请输入保价金额,最大金额为99999元"), MsgBox::OKOnly | MsgBox::Exclamation,
                                QStringLiteral("提示"));
    TDBTxtprice->clear();
    // The focus goes back once the move that left the box has finished.
    QTimer::singleShot(0, this, [this] {
        if (TDBTxtprice->isVisible())
            TDBTxtprice->setFocus();
        m_checkingAmount = false;
    });
}

bool FrmDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the amount box and in the contents combo is swallowed, so it neither moves
            // the focus nor reaches the dialog.
            if (watched == TDBTxtprice || watched == ctComboinside->lineEdit())
                return true;
            // Every other watched line edit sends Enter to enterIn, and the key is consumed there.
            if (auto* box = qobject_cast<QLineEdit*>(watched)) {
                ControlCodes::runGuarded(this, [this, box] { enterIn(box); });
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut && watched == TDBTxtprice) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus to another window or to a popup, such as a message box or the combo list,
        // does not count as leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            checkAmountOnLeave();
    }
    return QDialog::eventFilter(watched, event);
}
