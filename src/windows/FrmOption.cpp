/*
 * Edits the sender's own details through six line edits inside a group box. The constructor builds
 * the boxes from the kBoxes table, loads the stored details, and leaves the boxes read-only. The
 * edit button unlocks them, and the OK button runs SaveSender. SaveSender requires the first five
 * boxes, writes the details through SenderStore, relocks the boxes and closes. An event filter on
 * every box turns Enter into enterIn, which walks the boxes in table order and will not leave an
 * empty required box. Load and SaveSender both reach the connection through database(), which
 * throws when ModMain has no open connection.
 */
#include "FrmOption.h"

#include "Artwork.h"
#include "controls/FlatButton.h"
#include "controls/KeyRule.h"
#include "platform/Twips.h"
#include "platform/GuardedCall.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "shell/Database.h"
#include "shell/ErrorText.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace {
using Twips::px;

// Where the boxes stand in the frame (twips) and where the frame and the buttons stand.
constexpr int FrameLeft = 120, FrameTop = 60, FrameWidth = 4335, FrameHeight = 2415;
constexpr int BoxHeight = 285;
constexpr int ButtonLeft = 4590, ButtonWidth = 1095, ButtonHeight = 375;

// One row of the form: the box and label object names, the label text, and the box position and
// width in twips. It also holds the message for an empty box on save, and the message and title
// for Enter in an empty box. The carrier row leaves these three null, because neither SaveSender
// nor enterIn ever reaches its messages.
struct BoxInfo {
    const char* name;
    const char* labelName;
    const char* label;
    int left, top, width;
    const char* emptyOnSave;
    const char* emptyOnEnter;
    const char* enterTitle;
};

// In the order of the Enter chain: address, company, sender, postal code, telephone, carrier.
const BoxInfo kBoxes[6] = {
    {"TxtAddr", "Label1", "地  址：", 1080, 360, 3015, "地址内容不能为空", "地址不能为空", "提示"},
    {"TxtCompany", "Label2", "单  位：", 1080, 840, 3015, "单位内容不能为空", "单位名称不能为空", "提醒"},
    {"TxtSender", "Label3", "发件人：", 1080, 1320, 1095, "姓名内容不能为空", "发件人姓名不能为空", "提醒"},
    {"TxtPostcode", "Label6", "邮  编：", 3000, 1320, 1095, "邮编内容不能为空", "邮政编码不能为空", "提醒"},
    {"TxtTel", "Label5", "电  话：", 1080, 1800, 1095, "电话内容不能为空", "电话号码不能为空", "提醒"},
    {"TxtCarrier", "Label7", "交寄人：", 3000, 1800, 1095, nullptr, nullptr, nullptr},
};

FlatButton* makeButton(QWidget* parent, const char* name, const QString& caption, int top)
{
    auto* b = FlatButton::create(parent, name, caption);
    b->setGeometry(px(ButtonLeft), px(top), px(ButtonWidth), px(ButtonHeight));
    return b;
}

// Hands out a shared reference to ModMain's connection, so the SenderStore built on it shares
// ownership. A missing or closed connection raises RuntimeError, which Load and SaveSender catch
// and report.
std::shared_ptr<Database> database()
{
    const auto& db = ModMain::get().DbConn;
    if (!db || !db->isOpen())
        throw RuntimeError(3704, errorSource(QStringLiteral("FrmOption")), QStringLiteral("数据库没有打开。"));
    return db;
}
} // namespace

FrmOption::FrmOption(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmOption"));
    setWindowTitle(QStringLiteral("用户设置"));
    setWindowIcon(Artwork::windowIcon());
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint));
    setFixedSize(px(5985), px(2595));
    setFont(QFont(QStringLiteral("宋体"), 9));

    Frame1 = new QGroupBox(QStringLiteral("用户信息"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(px(FrameLeft), px(FrameTop), px(FrameWidth), px(FrameHeight));

    // targets keeps the kBoxes order, so row i of the table fills the member with the same index,
    // and boxes() returns them in that order too.
    QLineEdit** targets[6] = {&TxtAddr, &TxtCompany, &TxtSender, &TxtPostcode, &TxtTel, &TxtCarrier};
    for (int i = 0; i < 6; ++i) {
        const BoxInfo& b = kBoxes[i];
        auto* box = new QLineEdit(Frame1);
        box->setObjectName(QString::fromLatin1(b.name));
        box->setGeometry(px(b.left), px(b.top), px(b.width), px(BoxHeight));
        // The dialog filters each box's key presses, so Enter reaches eventFilter before the line
        // edit sees it.
        box->installEventFilter(this);
        auto* label = new QLabel(QString::fromUtf8(b.label), Frame1);
        label->setObjectName(QString::fromLatin1(b.labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label stands 840 twips left of its box and is 800 twips wide, leaving a 40-twip gap.
        // For a box at 1080, the label spans 240 to 1040.
        label->setGeometry(px(b.left - 840), px(b.top), px(800), px(BoxHeight));
        label->setBuddy(box);
        *targets[i] = box;
    }
    // Stored texts show whole; typing and paste keep to six digits in the code.
    for (QLineEdit* box : {TxtAddr, TxtCompany, TxtSender, TxtPostcode, TxtTel, TxtCarrier})
        box->setMaxLength(std::numeric_limits<int>::max());
    KeyRule::digits(TxtPostcode, 6);

    ctBtnEdit = makeButton(this, "ctBtnEdit", QStringLiteral("修改"), FrameTop + 300);
    ctBtnOK = makeButton(this, "ctBtnOK", QStringLiteral("确定"), FrameTop + 840);
    ctBtnCancel = makeButton(this, "ctBtnCancel", QStringLiteral("取消"), FrameTop + 1380);
    ctBtnCancel->setCancel(true);

    // The telephone comes before the postal code.
    setTabOrder(TxtAddr, TxtCompany);
    setTabOrder(TxtCompany, TxtSender);
    setTabOrder(TxtSender, TxtTel);
    setTabOrder(TxtTel, TxtPostcode);
    setTabOrder(TxtPostcode, TxtCarrier);
    setTabOrder(TxtCarrier, ctBtnEdit);
    setTabOrder(ctBtnEdit, ctBtnOK);
    setTabOrder(ctBtnOK, ctBtnCancel);

    connect(ctBtnEdit, &FlatButton::Click, this, [this] { setLocked(false); });
    // The button's click already answers Enter on it, so one Enter saves once.
    connect(ctBtnOK, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { SaveSender(); }); });
    connect(ctBtnCancel, &FlatButton::Click, this, &QDialog::reject);

    // Loading runs guarded at construction, so the boxes are filled and locked before the dialog
    // is first shown.
    ControlCodes::runGuarded(this, [this] { Load(); });
    TxtAddr->setFocus();
}

std::array<QLineEdit*, 6> FrmOption::boxes() const
{
    return {TxtAddr, TxtCompany, TxtSender, TxtPostcode, TxtTel, TxtCarrier};
}

void FrmOption::setLocked(bool locked)
{
    for (QLineEdit* box : boxes())
        box->setReadOnly(locked);
}

// setLocked changes every box together, so the address box stands for all six.
bool FrmOption::isLocked() const
{
    return TxtAddr->isReadOnly();
}

void FrmOption::Load()
{
    SenderDetails s;
    // On a read error the message is shown and s keeps its default values, which are then written
    // into the boxes below.
    try {
        s = SenderStore(database()).load();
    } catch (const RuntimeError& e) {
        Dialogs::instance().message(this, QStringLiteral("无法读取用户信息：%1").arg(e.description()),
                                    MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("提示"));
    }
    TxtAddr->setText(s.addr);
    TxtPostcode->setText(s.postcode);
    TxtCompany->setText(s.unit);
    TxtSender->setText(s.name);
    TxtTel->setText(s.tel);
    TxtCarrier->setText(s.carrier);
    // A text longer than its box shows from its start.
    for (QLineEdit* box : boxes())
        box->setCursorPosition(0);
    // The loaded details stay read-only until the edit button unlocks them.
    setLocked(true);
}

void FrmOption::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    if (!visible)
        return;
    // Showing gives the first box a tab focus, which selects its text and scrolls it to its
    // end; the boxes show their texts from the start.
    for (QLineEdit* box : boxes()) {
        box->deselect();
        box->setCursorPosition(0);
    }
}

bool FrmOption::SaveSender()
{
    const auto all = boxes();
    // Only the first five boxes are required; the carrier, index 5, may be saved empty. The first
    // empty box in table order gets the message and the focus. For example, a filled address with
    // an empty company stops at index 1.
    for (int i = 0; i < 5; ++i) {
        if (!all[i]->text().isEmpty())
            continue;
        Dialogs::instance().message(this, QString::fromUtf8(kBoxes[i].emptyOnSave), MsgBox::OKOnly | MsgBox::Exclamation,
                                    QStringLiteral("提醒"));
        all[i]->setFocus();
        return false;
    }
    const SenderDetails s {TxtAddr->text(), TxtCompany->text(), TxtSender->text(),
                           TxtPostcode->text(), TxtTel->text(), TxtCarrier->text()};
    try {
        // If the write is refused, the boxes stay unlocked with the typed text, so the user can
        // correct it and press OK again.
        SenderStore(database()).save(s);
    } catch (const RuntimeError& e) {
        Dialogs::instance().message(this, QStringLiteral("用户信息没有保存：%1").arg(ErrorText::describe(e, QStringLiteral("Save sender"))),
                                    MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("提示"));
        return false;
    }
    setLocked(true);
    accept();
    return true;
}

void FrmOption::enterIn(QLineEdit* box)
{
    const auto all = boxes();
    // std::find yields the end, index 6, for a widget that is not one of the six, and such a call
    // then does nothing.
    const int i = static_cast<int>(std::find(all.begin(), all.end(), box) - all.begin());
    if (i >= 6)
        return;
    // Enter in the carrier box, the last in the chain, goes to the OK button without checking for
    // text, since the carrier is optional.
    if (i == 5) {
        ctBtnOK->setFocus();
        return;
    }
    if (box->text().isEmpty()) {
        Dialogs::instance().message(this, QString::fromUtf8(kBoxes[i].emptyOnEnter), MsgBox::OKOnly | MsgBox::Exclamation,
                                    QString::fromUtf8(kBoxes[i].enterTitle));
        box->setFocus();
        return;
    }
    // Otherwise the focus moves to the next row of kBoxes. For TxtSender (index 2) that is
    // TxtPostcode (index 3), whereas Tab goes to TxtTel.
    all[i + 1]->setFocus();
}

bool FrmOption::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Both the main Return key and the keypad Enter count.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (auto* box = qobject_cast<QLineEdit*>(watched)) {
                ControlCodes::runGuarded(this, [this, box] { enterIn(box); });
                // Returning true swallows the key, so neither the line edit nor the dialog's own
                // Enter handling sees it.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
