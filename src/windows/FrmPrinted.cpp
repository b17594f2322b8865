/*
 * Shows, filters, prints, clears and exports the history of printed envelopes. The table view
 * shows a PrintedListModel whose rows refill reads from PrintedHistory under m_filter, and refill
 * also puts the row count in the window title. Search builds a new HistoryFilter from the date and
 * kind check boxes and stores it only once the dates parse. Reset and Clear drop the filter, and
 * Export writes the rows of the filter in force into a workbook. Each button reaches its method
 * through ControlCodes::runGuarded, and every database call goes through database(), which throws
 * when ModMain has no open connection.
 */
#include "FrmPrinted.h"

#include "Artwork.h"
#include "PrintedListModel.h"

#include "controls/Calendar.h"
#include "controls/FlatButton.h"
#include "controls/LegacyDate.h"
#include "platform/Dialogs.h"
#include "platform/GuardedCall.h"
#include "platform/RuntimeError.h"
#include "workbook/WorkbookWriter.h"
#include "printing/AppPrinter.h"
#include "printing/modListPrint.h"
#include "shell/AddressExchange.h"
#include "shell/Database.h"
#include "shell/ErrorText.h"
#include "shell/ModMain.h"
#include "shell/modFunction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString Caption = QStringLiteral("已打印信封数:");

// The hourglass while the window works.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Returns a pointer borrowed from ModMain's connection. A missing or closed connection throws
// RuntimeError, which refill, Clear and Export each catch.
Database* database()
{
    const auto& db = ModMain::get().DbConn;
    if (!db || !db->isOpen())
        throw RuntimeError(3704, errorSource(QStringLiteral("FrmPrinted")), QStringLiteral("数据库没有打开。"));
    return db.get();
}

void notice(QWidget* parent, const QString& text)
{
    Dialogs::instance().message(parent, text, MsgBox::Exclamation, QStringLiteral("提示"));
}

FlatButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = FlatButton::create(parent, name, caption);
    // Button sizes here are in pixels, not twips.
    b->setFixedSize(82, 25);
    return b;
}

// The workbook's name: typed without ".xlsx" it gets it, and a file of that name is asked about.
// "" when the user cancels.
QString askWorkbook(QWidget* parent)
{
    const QString title = QStringLiteral("导出打印记录到Excel...");
    QString initial = QDir::homePath();
    // Loops until the user cancels with an empty name or withSuffix accepts a name. When
    // withSuffix gives back an empty string, the dialog opens again, starting from the typed name
    // with .xlsx added; a typed report comes back as report.xlsx.
    for (;;) {
        const QString file = Dialogs::instance()
                                 .saveFile(parent, title, initial,
                                           QStringLiteral("Microsoft Office Excel (*.xlsx)|*.xlsx|All Files (*.*)|*.*"))
                                 .trimmed();
        if (file.isEmpty())
            return file;
        const QString named = Dialogs::instance().withSuffix(parent, file, QStringLiteral(".xlsx"), title);
        if (!named.isEmpty())
            return named;
        initial = file + QStringLiteral(".xlsx");
    }
}
} // namespace

FrmPrinted::FrmPrinted(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPrinted"));
    setWindowIcon(Artwork::windowIcon());
    setWindowFlags((windowFlags() | Qt::WindowMinMaxButtonsHint) & ~Qt::WindowContextHelpButtonHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    resize(880, 500);

    m_model = new PrintedListModel(this);
    ListView1 = new QTableView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(m_model);
    ListView1->setShowGrid(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setWordWrap(false);
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListView1->verticalHeader()->setDefaultSectionSize(18);
    ListView1->horizontalHeader()->setHighlightSections(false);
    // One width in pixels per model column; the array length ties the list to
    // PrintedListModel::ColumnCount.
    const int widths[PrintedListModel::ColumnCount] = {40, 80, 150, 60, 60, 95, 65, 200, 100};
    for (int c = 0; c < PrintedListModel::ColumnCount; ++c)
        ListView1->setColumnWidth(c, widths[c]);

    ChkDate = new QCheckBox(QStringLiteral("按日期查询"), this);
    ChkDate->setObjectName(QStringLiteral("ChkDate"));
    Calendar1 = new Calendar(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar2 = new Calendar(this);
    Calendar2->setObjectName(QStringLiteral("Calendar2"));
    for (Calendar* box : {Calendar1, Calendar2})
        box->setFixedSize(box->sizeHint());
    LabelTo = new QLabel(QStringLiteral("至"), this);
    LabelTo->setObjectName(QStringLiteral("LabelTo"));
    ChkType = new QCheckBox(QStringLiteral("按信封类型查询"), this);
    ChkType->setObjectName(QStringLiteral("ChkType"));
    ComboEnvelope = new QComboBox(this);
    ComboEnvelope->setObjectName(QStringLiteral("ComboEnvelope"));
    // The combo is editable so a kind outside the list can be typed. NoInsert keeps typed text out
    // of the item list, and Search reads currentText either way.
    ComboEnvelope->setEditable(true);
    ComboEnvelope->setInsertPolicy(QComboBox::NoInsert);
    ComboEnvelope->setMinimumWidth(130);

    ctBtnSearch = makeButton(this, "ctBtnSearch", QStringLiteral("查询"));
    ctBtnReset = makeButton(this, "ctBtnReset", QStringLiteral("刷新"));
    FlatBtnPrint = makeButton(this, "FlatBtnPrint", QStringLiteral("打印"));
    FlatBtnClear = makeButton(this, "FlatBtnClear", QStringLiteral("清空"));
    FbtnOutput = makeButton(this, "FbtnOutput", QStringLiteral("输出到EXCEL"));
    FlatBtnCancel = makeButton(this, "FlatBtnCancel", QStringLiteral("取消"));
    FbtnOutput->setFixedWidth(100);
    FlatBtnCancel->setCancel(true);
    Label2 = new QLabel(QStringLiteral("如果想得到更详细的记录，请输出到EXCEL浏览"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    auto* filters = new QHBoxLayout;
    filters->addWidget(ChkDate);
    filters->addWidget(Calendar1);
    filters->addWidget(LabelTo);
    filters->addWidget(Calendar2);
    filters->addSpacing(16);
    filters->addWidget(ChkType);
    filters->addWidget(ComboEnvelope);
    filters->addStretch(1);
    filters->addWidget(ctBtnSearch);
    filters->addWidget(ctBtnReset);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label2);
    buttons->addStretch(1);
    for (FlatButton* b : {FlatBtnPrint, FlatBtnClear, FbtnOutput, FlatBtnCancel})
        buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addLayout(filters);
    all->addWidget(ListView1, 1);
    all->addLayout(buttons);

    // Choosing an envelope name, by the user or by the code, turns the kind filter on.
    connect(ComboEnvelope, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            ChkType->setChecked(true);
    });
    // activated also covers choosing the item that is already current, which currentIndexChanged
    // does not report.
    connect(ComboEnvelope, &QComboBox::activated, this, [this] { ChkType->setChecked(true); });
    connect(ctBtnSearch, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { Search(); }); });
    connect(ctBtnReset, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { Reset(); }); });
    connect(FlatBtnPrint, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { PrintList(); }); });
    connect(FlatBtnClear, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { Clear(); }); });
    connect(FbtnOutput, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { Export(); }); });
    connect(FlatBtnCancel, &FlatButton::Click, this, &QDialog::reject);

    // Both date boxes start at today, so turning on the date filter without changing them gives
    // the range from today to today.
    const QDate today = QDate::currentDate();
    Calendar1->setText(today);
    Calendar2->setText(today);
    // m_filter is still empty here, so the window opens on the whole history whatever the check
    // boxes show.
    refill();
    for (int kind = 0; kind < EnvelopeKindCount; ++kind)
        ComboEnvelope->addItem(EnvelopeName(kind));
    ComboEnvelope->setCurrentIndex(0);
}

bool FrmPrinted::refill()
{
    QList<HistoryRow> rows;
    try {
        WaitCursor wait;
        rows = PrintedHistory::list(*database(), m_filter);
    } catch (const RuntimeError& e) {
        notice(this, QStringLiteral("无法读取打印记录:%1").arg(e.description()));
        // On a read error the list is emptied and the title shows 0 rather than a stale count.
        m_model->setRows({});
        setWindowTitle(Caption + QLatin1Char('0'));
        return false;
    }
    m_model->setRows(std::move(rows));
    // The title carries the row count; for example, 12 rows give 已打印信封数:12.
    setWindowTitle(Caption + QString::number(m_model->rowCount()));
    return true;
}

bool FrmPrinted::Search()
{
    HistoryFilter f;
    if (ChkDate->isChecked()) {
        const auto from = LegacyDate::parse(Calendar1->text().toString());
        const auto to = LegacyDate::parse(Calendar2->text().toString());
        // A date box that does not parse stops the search before m_filter is touched, so the list
        // and the filter in force stay as they were. When both dates fail, the start box is
        // focused.
        if (!from || !to) {
            notice(this, QStringLiteral("请输入正确的日期。"));
            // The typed text stays, selected, to be corrected rather than typed again.
            Calendar* bad = from ? Calendar2 : Calendar1;
            bad->setFocus();
            bad->textBox()->selectAll();
            return false;
        }
        // Dates reach the filter as text in the yyyy-MM-dd pattern, whatever form was typed into
        // the boxes.
        f.from = from->toString(QStringLiteral("yyyy-MM-dd"));
        f.to = to->toString(QStringLiteral("yyyy-MM-dd"));
    }
    // An unchecked box leaves its part of f at its default value.
    if (ChkType->isChecked())
        f.type = ComboEnvelope->currentText();
    m_filter = f;
    return refill();
}

void FrmPrinted::Reset()
{
    m_filter = {};
    refill();
}

bool FrmPrinted::PrintList()
{
    // Landscape on the printer's own paper (modListPrint); the envelopes' set-up stays.
    QList<int> widths;
    // The printed columns are handed the current on-screen widths, in model column order.
    for (int c = 0; c < m_model->columnCount(); ++c)
        widths << ListView1->columnWidth(c);
    return modListPrint::PrintListView(TableSnapshot::fromModel(*m_model, widths), QStringLiteral("已打印记录"), this);
}

bool FrmPrinted::Clear()
{
    const int answer = Dialogs::instance().message(this, QStringLiteral("确定清空已打印记录?"),
                                                   MsgBox::OKCancel | MsgBox::Exclamation,
                                                   QStringLiteral("清空打印记录"));
    // Any answer but OK leaves the history and the list untouched.
    if (answer != MsgBox::OK)
        return false;
    bool cleared = false;
    try {
        PrintedHistory::clearAll(*database());
        cleared = true;
    } catch (const RuntimeError& e) {
        notice(this, QStringLiteral("打印记录没有清空:%1").arg(ErrorText::describe(e, QStringLiteral("Clear history"))));
    }
    // Whether or not the delete succeeded, the filter is dropped and the list is reread, so the
    // window shows what the database now holds.
    m_filter = {};
    refill();
    return cleared;
}

bool FrmPrinted::Export()
{
    const QString path = askWorkbook(this);
    if (path.isEmpty())
        return false;
    QList<QStringList> rows;
    try {
        WaitCursor wait;
        rows = PrintedHistory::exportRows(*database(), m_filter);
    } catch (const RuntimeError& e) {
        notice(this, QStringLiteral("无法读取打印记录:%1").arg(ErrorText::describe(e, QStringLiteral("Read history"))));
        return false;
    }
    // An empty result is only reported; the workbook is still written.
    if (rows.isEmpty())
        notice(this, QStringLiteral("当前记录为空!!!"));
    QString error;
    QStringList cut;
    bool written = false;
    {
        WaitCursor wait;
        written = PrintedHistory::writeWorkbook(path, rows, &error, &cut);
    }
    if (!written)
        notice(this, QStringLiteral("打印记录没有导出。\n%1").arg(error));
    else if (!cut.isEmpty())
        notice(this, QStringLiteral("以下记录有超过%1个字符的内容，在工作簿中只写了前%1个字符：\n%2")
                         .arg(WorkbookWriter::MaxText)
                         .arg(AddressExchange::someNames(cut)));
    // True when the workbook was written, even if it holds no rows or some texts were cut.
    return written;
}
