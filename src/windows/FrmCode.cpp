/*
 * Dialog for looking up postal codes and area codes. The country box fills the entry list with
 * provinces or continents; picking an entry lists that entry's rows from CodeTable, and 查找 or
 * Enter in a search box lists the rows matching the three boxes. Clicking a result row, or moving
 * to it with the keys, stores its postal code; 确定 or a double click accepts only once a code is
 * stored, and Choose returns that code. m_filling is set while lists are refilled, so that the
 * change signals they raise start no lookup or selection. Database errors are reported, and the
 * result list is then shown empty.
 */
#include "FrmCode.h"

#include "Artwork.h"
#include "ListViewStyle.h"
#include "PrintCommands.h"
#include "controls/FlatButton.h"
#include "controls/KeyRule.h"
#include "platform/Twips.h"
#include "platform/Dialogs.h"
#include "platform/GuardedCall.h"
#include "platform/RuntimeError.h"
#include "shell/CodeTable.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/modFunction.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>

namespace {
using Twips::px;

// The list entries for 中国 and 外国; the chosen one goes to CodeTable::ofProvince as it is.
const char* const kProvinces[] = {"北京", "上海", "天津", "重庆", "香港", "澳门", "台湾", "安徽", "福建",
                                  "甘肃", "广东", "广西", "贵州", "海南", "河北", "河南", "黑龙江", "湖北",
                                  "湖南", "吉林", "江苏", "江西", "辽宁", "内蒙古", "宁夏", "青海", "山东",
                                  "山西", "陕西", "四川", "西藏", "新疆", "云南", "浙江"};
const char* const kContinents[] = {"亚洲", "美洲", "欧洲", "非洲", "大洋洲"};

// Geometry is given in twips; every button is 375 twips high.
FlatButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* b = FlatButton::create(parent, name, caption);
    b->setGeometry(px(left), px(top), px(width), px(375));
    return b;
}

// Labels and boxes are 285 twips high.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(px(left), px(top), px(width), px(285));
    return l;
}

QLineEdit* makeBox(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(px(left), px(top), px(width), px(285));
    return b;
}

// Throws RuntimeError 3704 when there is no open connection; the callers catch it, report it and
// then show an empty list.
std::shared_ptr<Database> database()
{
    const auto& db = ModMain::get().DbConn;
    if (!db || !db->isOpen())
        throw RuntimeError(3704, errorSource(QStringLiteral("FrmCode")), QStringLiteral("数据库没有打开。"));
    return db;
}
} // namespace

FrmCode::FrmCode(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCode"));
    setWindowTitle(QStringLiteral("邮政编码、区号查询"));
    setWindowIcon(Artwork::windowIcon());
    // Keeps only a close button in the title bar; the help and min/max buttons are removed.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint));
    setFixedSize(px(7200), px(5160));
    setFont(QFont(QStringLiteral("宋体"), 9));

    // Left: the search boxes, the country box and its list. Right: the results and the buttons.
    Label1 = makeLabel(this, "Label1", QStringLiteral("输入地址拼音缩写"), 120, 120, 1800);
    TxtFind = makeBox(this, "TxtFind", 120, 420, 1800);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setGeometry(px(120), px(840), px(1800), px(315));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(px(120), px(1200), px(1800), px(2280));
    Label2 = makeLabel(this, "Label2", QStringLiteral("区号"), 120, 3600, 780);
    TxtPost = makeBox(this, "TxtPost", 960, 3600, 960);
    KeyRule::digits(TxtPost, 4);
    Label3 = makeLabel(this, "Label3", QStringLiteral("邮政编码"), 120, 4020, 840);
    TxtCode = makeBox(this, "TxtCode", 960, 4020, 960);
    KeyRule::digits(TxtCode, 6);
    ctBtnFind = makeButton(this, "ctBtnFind", QStringLiteral("查找"), 120, 4560, 1800);

    ListView1 = new QTableView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(px(2040), px(120), px(5040), px(4260));
    // Four columns; column 3 holds the postal code that selectRow reads.
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("省/直辖市"), QStringLiteral("市/县"), QStringLiteral("区号"), QStringLiteral("邮政编码")});
    ListView1->setModel(m_model);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    ListView1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Headers are not clickable, so the rows keep the order CodeTable gives.
    ListView1->horizontalHeader()->setSectionsClickable(false);
    ListView1->setWordWrap(false);
    const int widths[4] = {1411, 1323, 882, 1270};
    for (int c = 0; c < 4; ++c)
        ListView1->setColumnWidth(c, px(widths[c]));
    SetListViewStyle(ListView1);

    ctBtnOK = makeButton(this, "ctBtnOK", QStringLiteral("确定"), 2040, 4560, 1095);
    ctBtnCancel = makeButton(this, "ctBtnCancel", QStringLiteral("取消"), 3255, 4560, 1095);
    ctBtnCancel->setCancel(true);
    FlatButton1 = makeButton(this, "FlatButton1", QStringLiteral("在线查找"), 5760, 4560, 1320);

    setTabOrder(TxtFind, Combo1);
    setTabOrder(Combo1, List1);
    setTabOrder(List1, TxtPost);
    setTabOrder(TxtPost, TxtCode);
    setTabOrder(TxtCode, ctBtnFind);
    setTabOrder(ctBtnFind, ListView1);
    setTabOrder(ListView1, ctBtnOK);
    setTabOrder(ctBtnOK, ctBtnCancel);
    setTabOrder(ctBtnCancel, FlatButton1);

    // The three search boxes share the event filter: Enter searches, and a mouse click empties the
    // other two boxes.
    for (QLineEdit* box : {TxtFind, TxtPost, TxtCode})
        box->installEventFilter(this);

    connect(Combo1, &QComboBox::currentTextChanged, this, &FrmCode::onComboText);
    // activated also covers choosing the text already shown, which currentTextChanged does not
    // signal.
    connect(Combo1, &QComboBox::activated, this, [this] { onComboText(Combo1->currentText()); });
    // A click, or a move with the keys, lists the entry's rows.
    connect(List1, &QListWidget::currentTextChanged, this, [this](const QString& entry) {
        if (!m_filling && !entry.isEmpty())
            ControlCodes::runGuarded(this, [this, entry] { ShowProvince(entry); });
    });
    // A click on the entry already listed is ignored; after a search m_listedEntry is empty, so
    // clicking the current entry lists it again.
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item && item->text() != m_listedEntry)
            ControlCodes::runGuarded(this, [this, text = item->text()] { ShowProvince(text); });
    });
    connect(ListView1, &QTableView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    // A double click on a row takes its code, as 确定 does.
    connect(ListView1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        selectRow(index.row());
        ctBtnOK_Click();
    });
    // Key moves in the results pick a row; row changes caused by a refill are ignored through
    // m_filling.
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_filling && current.isValid())
                    selectRow(current.row());
            });
    connect(ctBtnFind, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { FindCodes(); }); });
    connect(ctBtnOK, &FlatButton::Click, this, &FrmCode::ctBtnOK_Click);
    connect(ctBtnCancel, &FlatButton::Click, this, &QDialog::reject);
    // "在线查找" has no action.

    Combo1->addItems({QStringLiteral("中国"), QStringLiteral("外国")});
    Combo1->setCurrentIndex(0);
    onComboText(Combo1->currentText());
    // The results start with the rows of 北京 before any entry is picked.
    ControlCodes::runGuarded(this, [this] { ShowProvince(QStringLiteral("北京")); });
    TxtFind->setFocus();
}

std::optional<QString> FrmCode::Choose(QWidget* parent)
{
    FrmCode w(parent);
    // A rejected or closed dialog gives nullopt; ctBtnOK_Click accepts only with a non-empty code.
    if (w.exec() != QDialog::Accepted)
        return std::nullopt;
    return w.SelectedCode();
}

void FrmCode::onComboText(const QString& text)
{
    QStringList entries;
    if (text == QStringLiteral("中国")) {
        for (const char* p : kProvinces)
            entries << QString::fromUtf8(p);
    } else if (text == QStringLiteral("外国")) {
        for (const char* c : kContinents)
            entries << QString::fromUtf8(c);
    } else {
        // Any other text typed into the editable box leaves the list as it is.
        return;
    }
    // m_filling keeps clear and addItems from starting a lookup through List1's
    // currentTextChanged.
    m_filling = true;
    List1->clear();
    List1->addItems(entries);
    m_filling = false;
}

void FrmCode::ShowProvince(const QString& entry)
{
    QList<CodeRow> rows;
    try {
        // On a database error the error is reported and an empty list is shown, still noted as
        // this entry.
        rows = CodeTable(database()).ofProvince(entry);
    } catch (const RuntimeError& e) {
        PrintCommands::ReportError(this, QStringLiteral("FrmCode"), QStringLiteral("ShowProvince"), e);
    }
    FillCodeList(rows);
    // Remembers the entry shown, so a repeated click on it does not look it up again.
    m_listedEntry = entry;
}

void FrmCode::FindCodes()
{
    QList<CodeRow> rows;
    try {
        rows = CodeTable(database()).find(TxtPost->text(), TxtFind->text(), TxtCode->text());
    } catch (const RuntimeError& e) {
        PrintCommands::ReportError(this, QStringLiteral("FrmCode"), QStringLiteral("FindCodes"), e);
    }
    FillCodeList(rows);
    // No entry counts as listed after a search, so a click on any entry loads it again.
    m_listedEntry.clear();
}

void FrmCode::FillCodeList(const QList<CodeRow>& rows)
{
    m_filling = true;
    // Removal happens with m_filling set, so the currentRowChanged it may raise picks no row.
    m_model->removeRows(0, m_model->rowCount());
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const CodeRow& r : rows) {
        QList<QStandardItem*> items {new QStandardItem(icon, r.province), new QStandardItem(r.city),
                                     new QStandardItem(r.tel), new QStandardItem(r.code)};
        m_model->appendRow(items);
    }
    ListView1->clearSelection();
    ListView1->setCurrentIndex(QModelIndex());
    m_filling = false;
}

void FrmCode::selectRow(int row)
{
    // Rows out of range, such as -1 from an invalid index, are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Column 3 is the postal code; this text is what Choose returns.
    m_selectedCode = m_model->item(row, 3)->text();
}

void FrmCode::ctBtnOK_Click()
{
    // With no code stored yet, the dialog stays open.
    if (m_selectedCode.isEmpty()) {
        Dialogs::instance().message(this, QStringLiteral("请重新选择一个！！"), MsgBox::OKOnly | MsgBox::Exclamation,
                                    QStringLiteral("选择"));
        return;
    }
    accept();
}

bool FrmCode::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Only key presses and mouse presses on the three line edits are handled; other events pass
    // through.
    if (box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ControlCodes::runGuarded(this, [this] { FindCodes(); });
            // Returning true consumes Enter, so it reaches neither the box nor the dialog's own
            // handling.
            return true;
        }
    } else if (box && event->type() == QEvent::MouseButtonPress) {
        // A click into one box empties the other two; moving there with Tab does not.
        for (QLineEdit* other : {TxtFind, TxtPost, TxtCode})
            if (other != box)
                other->clear();
    }
    // Mouse presses are passed on after the clearing, so the click still places the cursor.
    return QDialog::eventFilter(watched, event);
}
