/*
 * Exports the address book, or the current print job, to an .xlsx workbook, and imports addresses
 * from .xlsx or .xls workbooks into the database. Each command picks a file through Dialogs, then
 * runs its work under a WaitCursor and a Progress that shows and hides the status bar's progress
 * bar. Message boxes open only after those scopes end. Import first reads the whole sheet under a
 * ReadingWatch, which keeps the window drawn and lets Esc stop the reading, then asks whether to
 * append or replace, then stores the rows. Exceptions from either phase become the message text
 * through describe.
 */
#include "ExcelExchange.h"

#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "workbook/SheetReader.h"
#include "workbook/WorkbookWriter.h"
#include "shell/AddressExchange.h"
#include "shell/AddressRecordset.h"
#include "shell/AddressStore.h"
#include "shell/Database.h"
#include "shell/ErrorText.h"
#include "shell/ModMain.h"
#include "shell/clsINI.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProgressBar>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <new>

namespace {
const QString ExportTitle = QStringLiteral("导出地址数据库到EXCEL...");
const QString ImportTitle = QStringLiteral("从EXCEL中导入到数据库...");

// The hourglass while the work runs; every message comes after it.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Not copyable: a copy would restore the override cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The progress bar for one pass of count steps; hidden again when it goes out of scope.
class Progress {
public:
    Progress(QProgressBar* bar, int count) : m_bar(bar)
    {
        // Shows the bar at 0; the destructor hides it again, so the bar goes away even when the
        // work throws.
        ExcelExchange::ShowProgressBar(m_bar, true);
        restart(count);
    }
    ~Progress() { ExcelExchange::ShowProgressBar(m_bar, false); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void restart(int count)
    {
        // The step is count/100, at least 1: 250 rows give a step of 2, so set draws every second
        // row; 50 rows give a step of 1.
        m_step = std::max(1, count / 100);
        if (m_bar) {
            // A count of 0 still gives a range of 0 to 1, so the range is never empty.
            m_bar->setRange(0, std::max(1, count));
            m_bar->setValue(0);
        }
    }
    // Drawn about a hundred times a pass, whatever the count.
    void set(int value)
    {
        // Values past the maximum are clamped; repaint draws at once instead of scheduling a later
        // paint.
        if (m_bar && value % m_step == 0) {
            m_bar->setValue(std::min(value, m_bar->maximum()));
            m_bar->repaint();
        }
    }
    std::function<void(int)> callback()
    {
        // The lambda captures this, so it must not outlive its Progress; both callers keep the two
        // in one block.
        return [this](int n) { set(n); };
    }

private:
    QProgressBar* m_bar;
    int m_step = 1;
};

// While a workbook is read: keeps the window drawn, swallows the user's input so that no other
// command starts, and notes Esc, which stops the reading.
class ReadingWatch : public QObject {
public:
    ReadingWatch(QProgressBar* bar) : m_bar(bar)
    {
        // Installed on the application, the filter sees the events of every object in this thread
        // until the destructor removes it.
        qApp->installEventFilter(this);
        if (m_bar)
            m_bar->setRange(0, 1000);
    }
    ~ReadingWatch() override { qApp->removeEventFilter(this); }

    // The reader's progress (0 to 1000); false once Esc was pressed.
    bool progress(int permille)
    {
        if (m_bar)
            m_bar->setValue(permille);
        // Drawn and the input looked at some 25 times a second.
        if (!m_clock.isValid() || m_clock.elapsed() >= 40) {
            if (m_bar)
                m_bar->repaint();
            // Runs pending paints and the filtered input for at most 20 ms; the key presses
            // delivered here are where Esc sets m_cancelled.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Restarting after the pass makes the next pass come at least 40 ms later.
            m_clock.start();
        }
        return !m_cancelled;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Returning true drops the event, so keys, clicks, wheel and close requests never reach
        // the widgets while reading; paints and other events pass on.
        switch (e->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                m_cancelled = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        // Close is dropped too, so the window cannot be closed in the middle of reading.
        case QEvent::Close:
            return true;
        default: return QObject::eventFilter(watched, e);
        }
    }

private:
    QProgressBar* m_bar;
    QElapsedTimer m_clock;
    bool m_cancelled = false;
};

// The message for e; a workbook too large for memory is named by its file name.
QString describe(const std::exception& e, const QString& path)
{
    // ErrorText::explain is tried first; an empty text means it has no message for e.
    const QString known = ErrorText::explain(e, QStringLiteral("Excel exchange"));
    if (!known.isEmpty())
        return known;
    // Every branch returns a non-empty text; excelInput relies on this to tell a failure from
    // success.
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e))
        return r->description().isEmpty() ? QStringLiteral("未知错误。") : r->description();
    // What a library threw is for the log only.
    qWarning("excel exchange: %s", e.what());
    return dynamic_cast<const std::bad_alloc*>(&e)
               ? QStringLiteral("内存不足，工作簿“%1”太大。").arg(QFileInfo(path).fileName())
               : QStringLiteral("发生了内部错误。");
}

void tell(QWidget* parent, const QString& text, const QString& title, int icon = MsgBox::Exclamation)
{
    // Always an OK-only box; icon is one of MsgBox's icon flags, Exclamation by default.
    Dialogs::instance().message(parent, text, MsgBox::OKOnly | icon, title);
}

QString exportPath(QWidget* parent)
{
    FileRequest request;
    request.title = ExportTitle;
    request.folder = QDir::homePath();
    request.filter = QStringLiteral("Microsoft Office Excel (*.xlsx)|*.xlsx");
    request.defaultSuffix = QStringLiteral("xlsx");
    request.confirmOverwrite = true;
    // Loops until there is a usable name; an empty name from the dialog ends the export.
    for (;;) {
        const QString file = Dialogs::instance().chooseFile(parent, true, request).trimmed();
        if (file.isEmpty())
            return file;
        // The file is a workbook of .xlsx whatever suffix was typed ("地址.xls" becomes
        // "地址.xls.xlsx").
        const QString named = Dialogs::instance().withSuffix(parent, file, QStringLiteral(".xlsx"), ExportTitle);
        // An empty result from withSuffix reopens the dialog with the suffixed name filled in.
        if (!named.isEmpty())
            return named;
        request.fileName = file + QStringLiteral(".xlsx");
    }
}
} // namespace

void ExcelExchange::ShowProgressBar(QProgressBar* bar, bool show)
{
    if (!bar)
        return;
    bar->setValue(0);
    bar->setVisible(show);
}

void ExcelExchange::excelOutput(QWidget* parent, QProgressBar* bar)
{
    // Cancelling the file dialog ends the command with no message.
    const QString path = exportPath(parent);
    if (path.isEmpty())
        return;
    ModMain& mm = ModMain::get();
    QList<QStringList> rows;
    try {
        if (!mm.DbConn || !mm.DbConn->isOpen())
            throw RuntimeError(3704, QStringLiteral("frmmain"), QStringLiteral("数据库没有打开。"));
        // PostRs is replaced by a fresh recordset over the whole database in the current sort
        // order.
        mm.PostRs = std::make_shared<AddressRecordset>(mm.DbConn, mm.SortByColumn, mm.SortColumnName);
        // An empty book stops the export here, even when a print job exists.
        if (mm.PostRs->recordCount() == 0) {
            tell(parent, QStringLiteral("当前数据库没有记录！"), QStringLiteral("提示"));
            return;
        }
        // When PrintCount is at least 1 the rows come from PrintJob, else from every address of
        // the new recordset.
        rows = mm.PrintCount >= 1 ? AddressExchange::jobRows(mm.PrintJob, mm.PrintCount)
                                  : AddressExchange::bookRows(*mm.PostRs);
    } catch (const RuntimeError& e) {
        tell(parent, QStringLiteral("无法读取地址簿：%1").arg(e.description()), QStringLiteral("提示"),
             MsgBox::Critical);
        return;
    }
    QString error;
    QStringList cut;
    bool written = false;
    {
        // Ending this block restores the cursor and hides the bar before any message box opens.
        WaitCursor wait;
        Progress progress(bar, static_cast<int>(rows.size()));
        // Failure comes back through the result and error; addresses whose text was shortened are
        // named in cut.
        written = AddressExchange::writeWorkbook(path, rows, &error, progress.callback(), &cut);
    }
    if (!written) {
        tell(parent, QStringLiteral("地址没有导出。\n%1").arg(error), QStringLiteral("提示"), MsgBox::Critical);
        return;
    }
    tell(parent, QStringLiteral("数据已经全部导出"), QStringLiteral("完成"));
    // Shortened texts are reported after the success message, with the WorkbookWriter::MaxText
    // limit and some of the names.
    if (!cut.isEmpty())
        tell(parent,
             QStringLiteral("以下地址有超过%1个字符的内容，在工作簿中只写了前%1个字符：\n%2")
                 .arg(WorkbookWriter::MaxText)
                 .arg(AddressExchange::someNames(cut)),
             QStringLiteral("提示"));
}

bool ExcelExchange::excelInput(QWidget* parent, QProgressBar* bar, const std::function<void()>& rebuildList)
{
    // The expected column order is shown before the file dialog, on every import.
    tell(parent, QStringLiteral("EXCEL格式\n\n顺序：单位|姓名|职务|电话|邮政编码|地址|城市"), QStringLiteral("提示"));
    FileRequest request;
    request.title = ImportTitle;
    request.folder = QDir::homePath();
    request.filter = QStringLiteral("Microsoft Office Excel (*.xlsx *.xls)|*.xlsx;*.xls|All Files (*.*)|*.*");
    request.mustExist = true;
    const QString path = Dialogs::instance().chooseFile(parent, false, request).trimmed();
    if (path.isEmpty())
        return false;

    ModMain& mm = ModMain::get();
    // The first row and column of the addresses come from the settings, not from a fixed cell.
    const AddressExchange::StartCell start = AddressExchange::startCell(mm.Ini, OptionIniPath());
    std::unique_ptr<SheetReader> sheet;
    int count = 0;
    qint64 existing = 0;
    QString failure;
    // read tells how SheetReader::open ended; Cancelled, after Esc, turns the failure box into an
    // information box.
    SheetOpen read = SheetOpen::Read;
    // Closes every failed import with the same text plus failure, and returns false so callers can
    // return it directly.
    const auto notImported = [&] {
        // Esc stopped the reading: the user's own choice, no fault.
        tell(parent, QStringLiteral("地址没有导入，地址簿没有改变。\n%1").arg(failure), QStringLiteral("提示"),
             read == SheetOpen::Cancelled ? MsgBox::Information : MsgBox::Critical);
        return false;
    };
    {
        WaitCursor wait;
        // The bar starts at a range of 0 to 1; ReadingWatch then sets it to 0 to 1000 for the
        // reading.
        Progress progress(bar, 0);
        try {
            // Only the seven columns from the start cell, and no row after the first empty address.
            ReadingWatch watch(bar);
            SheetRequest request;
            request.firstRow = start.row;
            request.firstColumn = start.column;
            request.columnCount = AddressExchange::ColumnCount;
            request.stopColumns = 6;
            // The reader's callback returns the watch's answer, so a false after Esc is what asks
            // the reader to stop.
            request.progress = [&watch](int permille) { return watch.progress(permille); };
            QString error;
            sheet = SheetReader::open(path, request, &error, &read);
            // A null sheet, cancelled or failed, becomes a RuntimeError carrying the reader's
            // error text as its description.
            if (!sheet)
                throw RuntimeError(3001, QStringLiteral("frmmain"), error);
            // The sheet's address count and the stored count are both known before the user is
            // asked anything.
            count = AddressExchange::addressCount(*sheet, start);
            if (!mm.DbConn || !mm.DbConn->isOpen())
                throw RuntimeError(3704, QStringLiteral("frmmain"), QStringLiteral("数据库没有打开。"));
            // A count of zero stored addresses skips the append-or-replace question.
            existing = AddressStore(mm.DbConn).count();
        } catch (const std::exception& e) {
            failure = describe(e, path);
        }
    }
    if (!failure.isEmpty())
        return notImported();
    if (count == 0) {
        // Nothing to append or to replace the book with: nothing is asked and the book stays.
        tell(parent,
             QStringLiteral("工作簿“%1”从第%2行第%3列起没有找到地址，地址簿没有改变。")
                 .arg(QFileInfo(path).fileName(), QString::number(start.row), QString::number(start.column)),
             QStringLiteral("提示"));
        return false;
    }

    bool replace = false;
    if (existing > 0) {
        // Yes appends and No replaces the book; Esc, or any other answer, ends the import with no
        // message and no change.
        const int answer = Dialogs::instance().message(
            parent, QStringLiteral("你确定将在当前数据中追加数据？否则将清空当前数据库!!!"),
            MsgBox::YesNo | MsgBox::Exclamation | MsgBox::EscapeCancels, QStringLiteral("重要提示"));
        if (answer != MsgBox::Yes && answer != MsgBox::No)
            return false;
        replace = answer == MsgBox::No;
    }

    {
        WaitCursor wait;
        Progress progress(bar, count);
        try {
            // The sheet stays open until storing ends; addressAt reads the i-th address from it
            // for each of the count addresses.
            const SheetReader& cells = *sheet;
            AddressExchange::storeAddresses(
                *mm.DbConn, count, [&](int i) { return AddressExchange::addressAt(cells, start, i); }, replace,
                progress.callback());
        } catch (const std::exception& e) {
            // Errors while storing go through the same describe and notImported path as reading
            // errors.
            failure = describe(e, path);
        }
    }
    if (!failure.isEmpty())
        return notImported();
    // rebuildList runs before the closing message, so the list already shows the new book behind
    // it.
    if (rebuildList)
        rebuildList();
    tell(parent, QStringLiteral("数据已经全部导入"), QStringLiteral("完成"));
    return true;
}
