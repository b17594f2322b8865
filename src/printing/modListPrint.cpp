/*
 * Prints a report list as a paginated table. TableSnapshot::fromModel copies a model's captions,
 * widths and texts, and TableLayout lays them out on any PrintTarget, repeating the title and
 * header on each page and numbering pages in a footer. draw wraps the layout and turns a refused
 * page break, thrown as Stop, into a Failure. PrintListView picks a landscape sheet and its
 * printable area, and opens a job on the application's printer under the table's title. It then
 * draws, ends or aborts the job, and shows any failure in a message box.
 */
#include "modListPrint.h"

#include "AppPrinter.h"
#include "PrintTarget.h"
#include "prncustom.h"

#include "platform/Dialogs.h"
#include "platform/Twips.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCursor>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {
// Twips of one screen pixel: the table's margins, icon and rows are screen pixels at 96 dpi.
constexpr double TPPX = Twips::kFixedPerPixel;
constexpr double TPPY = Twips::kFixedPerPixel;

const QString TitleFont = QStringLiteral("黑体");
const QString BodyFont = QStringLiteral("宋体");
constexpr double TitlePointSize = 16.0;

// Numbers reported in Failure::number and shown in the error text; NoNewPage comes from the
// layout, the other two from PrintListView.
enum FailureNumber { NoNewPage = 1, NotFinished = 2, NotStarted = 3 };

// Thrown out of the layout to abandon the whole table at once; draw is where it is caught and
// turned into a false return.
struct Stop {
    modListPrint::Failure failure;
};

// The hourglass for as long as the job runs.
struct WaitCursor {
    // Only a GUI application has a cursor to change; under a plain QCoreApplication both ends do
    // nothing, so set and restore stay paired.
    WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString cellText(const TableSnapshot::Row& row, int position)
{
    // Position 1 (or less) is the row's own text; position k reads sub-item k - 1, at index k - 2.
    // A missing sub-item gives an empty string, so a short row prints blank cells.
    return position <= 1 ? row.text : row.subItems.value(position - 2);
}

// Draws one table across as many pages as it needs; one instance serves one draw call, since
// tableTop, pageNumber and the width cache carry over from page to page.
class TableLayout {
public:
    // area: the printable part of the page, twips from the paper's corner.
    TableLayout(PrintTarget& target, const QRectF& area, const TableSnapshot& list, const QString& title)
        : t(target), list(list), title(title), ox(area.left()), oy(area.top()), pageWidth(area.width()),
          pageHeight(area.height())
    {
        // Each running sum is rounded, then the columns are stretched to 90% of the area's width.
        // Example: an area 15000 twips wide with two 3000-twip columns gives scale 2.25, so each
        // column prints 6750 wide.
        double total = 0;
        for (const auto& c : list.columns)
            total = std::round(total + c.width);
        scale = total > 0 ? pageWidth * 0.9 / total : 0.0;
        // The table starts 2.5% of the width in from the area's left edge: 375 twips on a
        // 15000-twip area.
        left = ox + std::round((pageWidth - pageWidth * 0.95) / 2);
        rowHeight = std::round(17 * TPPY);
        // Three rows are kept free at the bottom of the area; the footer is drawn one row above
        // this line.
        pageBottom = oy + pageHeight - 3 * rowHeight;
        tableTop = oy;
    }

    void run()
    {
        // The title must come first: it sets tableTop, which the header and the first row are
        // placed from.
        printTitle();
        printHeader();
        double rowTop = tableTop;
        // Bottom of the header row, so the first body row lands one rowHeight below tableTop.
        double rowBottom = tableTop + std::round(17 * TPPY);
        for (const auto& row : list.rows) {
            // A row stays on the page while the previous row ended at least two rows above
            // pageBottom; otherwise the page is closed and this row goes first on the next.
            if (rowBottom <= pageBottom - 2 * rowHeight)
                rowTop += rowHeight;
            else
                rowTop = breakPage();
            rowBottom = rowTop + rowHeight;
            printRow(row, rowTop, rowBottom);
        }
        // Footer of the last page; earlier pages get theirs in breakPage.
        printFooter();
    }

private:
    void printTitle()
    {
        // Without a title, tableTop keeps its value, which is oy on the first page.
        if (title.isEmpty())
            return;
        t.setFont(TitleFont, TitlePointSize, false, false);
        const double w = t.textWidth(title);
        const double h = t.lineHeight();
        t.drawText(ox + (pageWidth - w) / 2, oy, title);
        // The table starts at twice the position after the title line.
        tableTop = oy + h + h;
    }

    void printHeader()
    {
        // Captions are bold; the regular font is set back at the end because printRow, width and
        // printFooter all measure with whatever font is current.
        t.setFont(BodyFont, modListPrint::BodyPointSize, true, false);
        const double h = t.lineHeight();
        double x = left;
        for (const auto& c : list.columns) {
            const double span = c.width * scale;
            const double right = std::round(x + span);
            t.drawRect(x, tableTop, right, tableTop + std::round(17 * TPPY));
            // Text is centred in the row height and dropped one pixel; right-aligned text ends 5
            // pixels before the column's unrounded right edge.
            const double y = (rowHeight - h) / 2 + tableTop + TPPY;
            const double w = t.textWidth(c.caption);
            double tx = x + 5 * TPPX;
            if (c.alignment == TableSnapshot::Right)
                tx = span - w + x - 5 * TPPX;
            else if (c.alignment == TableSnapshot::Centre)
                tx = (span - w) / 2 + x;
            t.drawText(tx, y, c.caption);
            // Kept for breakPage, which places the first row on later pages by the bold caption
            // height.
            captionHeight = h;
            x = right;
        }
        t.setFont(BodyFont, modListPrint::BodyPointSize, false, false);
    }

    void printRow(const TableSnapshot::Row& row, double top, double bottom)
    {
        const double h = t.lineHeight();
        double x = left;
        for (qsizetype i = 0; i < list.columns.size(); ++i) {
            const auto& c = list.columns.at(i);
            QString text = cellText(row, c.position);
            double icon = 0;
            // Only the first column shows the row's icon, 16 pixels square, one pixel in and half
            // a pixel down; the text then shifts right by the icon's width.
            if (i == 0 && !row.icon.isNull()) {
                t.drawPicture(x + TPPX, top + TPPY / 2, 16 * TPPX, 16 * TPPY, row.icon);
                icon = 16 * TPPX;
            }
            const double span = c.width * scale;
            const double cell = std::round(span);
            const double right = x + cell;
            // Room leaves out the 5-pixel inset and the icon. A text at least that wide is
            // shortened with an ellipsis, and w follows the shortened text, so alignment uses the
            // shown width.
            const double room = cell - 5 * TPPX - icon;
            QString shown = text;
            double w = width(shown);
            if (!text.isEmpty() && w >= room)
                shown = cut(text, room, &w);
            t.drawRect(x, top, right, bottom);
            const double y = (rowHeight - h) / 2 + top + TPPY;
            double tx = x + icon + 5 * TPPX;
            if (c.alignment == TableSnapshot::Right)
                tx = span - icon - w + x - 5 * TPPX;
            else if (c.alignment == TableSnapshot::Centre)
                tx = (span - w) / 2 + x + icon;
            t.drawText(tx, y, shown);
            x = right;
        }
    }

    // Widths of the body font, measured once a text.
    double width(const QString& s)
    {
        const auto found = widths.constFind(s);
        if (found != widths.cend())
            return *found;
        const double w = t.textWidth(s);
        if (widths.size() < 65536)
            widths.insert(s, w);
        return w;
    }

    // The longest start of text (whole characters) that fits room with "..." after it, or
    // "..." alone; *w its width. Text is wider than room.
    QString cut(const QString& text, double room, double* w)
    {
        // Code-unit offsets after each character; a high surrogate followed by a low one counts as
        // one character, so a cut never splits the pair.
        QList<qsizetype> ends; // where each character ends
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!(text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()))
                ends.append(i + 1);
        }
        // Starts of 0 .. n - 1 characters: find the longest that fits (widths grow with length).
        qsizetype lo = 0;
        // At most n - 1 characters are tried, since the whole text is already known not to fit.
        qsizetype hi = ends.size() - 1;
        QString best = QStringLiteral("...");
        *w = width(best);
        while (lo < hi) {
            // Rounding mid up keeps lo = mid moving forward. Example: with 6 characters, lo 0 and
            // hi 5 give mid 3; if "abc..." fits, lo becomes 3 and 4 is tried next.
            const qsizetype mid = (lo + hi + 1) / 2;
            const QString shown = text.left(ends.at(mid - 1)) + QStringLiteral("...");
            const double sw = width(shown);
            // Strictly less than room, matching the caller's test, where a width equal to room
            // counts as not fitting.
            if (sw < room) {
                lo = mid;
                best = shown;
                *w = sw;
            } else {
                hi = mid - 1;
            }
        }
        // Not even one character plus the ellipsis fits, so "..." alone is shown, whatever its own
        // width.
        if (lo == 0) {
            best = QStringLiteral("...");
            *w = width(best);
        }
        return best;
    }

    void printFooter()
    {
        // Numbering starts at 1 and rises with each footer, and each page draws exactly one
        // footer.
        ++pageNumber;
        const QString s = QStringLiteral("第 %1 页").arg(pageNumber);
        t.drawText(ox + (pageWidth - t.textWidth(s)) / 2, pageBottom - rowHeight, s);
    }

    // Ends the page and starts the next with the title and the header; the top of the row that
    // goes first on it.
    double breakPage()
    {
        printFooter();
        // Throwing skips the rest of the table; draw reports it as a NoNewPage failure.
        if (!t.newPage())
            throw Stop{{NoNewPage, QStringLiteral("打印机不能开始新的一页。")}};
        printTitle();
        printHeader();
        // On later pages the first row sits 1.4 bold line heights under tableTop, rather than one
        // rowHeight as on the first page.
        return tableTop + std::round(1.4 * captionHeight);
    }

    PrintTarget& t;
    const TableSnapshot& list;
    const QString& title;
    double ox;
    double oy;
    double pageWidth;
    double pageHeight;
    double scale = 0;
    double left = 0;
    double rowHeight = 0;
    double pageBottom = 0;
    double tableTop = 0;
    double captionHeight = 0;
    int pageNumber = 0;
    // Cache for width(): texts repeat across rows. Entries stop being added at 65536, while
    // measuring goes on.
    QHash<QString, double> widths;
};

// The PDF printer names its file after the table for as long as the job starts.
struct JobTitle {
    // The title is set for the life of the object and cleared on destruction, so every way out of
    // PrintListView's block resets it.
    JobTitle(PrinterBackend& backend, const QString& title) : b(backend) { b.setJobTitle(title); }
    ~JobTitle() { b.setJobTitle(QString()); }
    JobTitle(const JobTitle&) = delete;
    JobTitle& operator=(const JobTitle&) = delete;
    PrinterBackend& b;
};

QString failureText(const modListPrint::Failure& f)
{
    // Number and description on lines of their own under a heading, separated by CRLF.
    return QStringLiteral("错误:-\r\n\r\n错误编号: %1\r\n描述:%2").arg(f.number).arg(f.description);
}
} // namespace

TableSnapshot TableSnapshot::fromModel(const QAbstractItemModel& model, const QList<int>& widthsPixels,
                                       const QList<int>& alignments)
{
    TableSnapshot s;
    const int columns = model.columnCount();
    // Model column c becomes position c + 1, so column 0 is the item's text and column c is
    // sub-item c, stored at subItems index c - 1. Missing widths give 0 and missing alignments
    // give Left.
    for (int c = 0; c < columns; ++c)
        s.columns.append(Column{model.headerData(c, Qt::Horizontal).toString(), widthsPixels.value(c) * TPPX,
                                alignments.value(c, Left), c + 1});
    const int rows = model.rowCount();
    s.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        Row row;
        // Icons stay null, so a snapshot taken from a model prints no pictures.
        row.text = model.index(r, 0).data().toString();
        for (int c = 1; c < columns; ++c)
            row.subItems.append(model.index(r, c).data().toString());
        s.rows.append(std::move(row));
    }
    return s;
}

bool modListPrint::draw(PrintTarget& target, const QSizeF& pageTwips, const TableSnapshot& list,
                        const QString& title, Failure* failure)
{
    // The whole page is the area, measured from the paper's corner.
    return draw(target, QRectF(QPointF(0, 0), pageTwips), list, title, failure);
}

bool modListPrint::draw(PrintTarget& target, const QRectF& areaTwips, const TableSnapshot& list,
                        const QString& title, Failure* failure)
{
    try {
        // A new layout on each call, so page numbers and the width cache start afresh.
        TableLayout(target, areaTwips, list, title).run();
    } catch (const Stop& stop) {
        if (failure)
            *failure = stop.failure;
        return false;
    }
    return true;
}

namespace {
// A sheet a table can print on: a standard paper size that is no envelope and no card.
bool isSheet(const QPageSize& size)
{
    // Invalid, custom and postcard sizes are not sheets; of the rest, any size whose key starts
    // with "Env" is ruled out.
    if (!size.isValid() || size.id() == QPageSize::Custom || size.id() == QPageSize::Postcard
        || size.id() == QPageSize::DoublePostcard)
        return false;
    return !QPageSize::key(size.id()).startsWith(QLatin1String("Env"));
}
} // namespace

QPageLayout modListPrint::TablePageLayout(const AppPrinter& printer)
{
    const PrinterBackend& backend = printer.backend();
    const QString name = printer.deviceName();
    QPageSize paper = backend.defaultPageSize(name);
    if (!isSheet(paper)) {
        const QList<QPageSize> sizes = backend.pageSizes(name);
        const QPageSize a4(QPageSize::A4);
        // An empty list counts as having A4, as does any size equivalent to A4 under another id.
        // Only when A4 is absent and a sheet is listed does that first sheet win.
        const bool hasA4 = sizes.isEmpty() || std::any_of(sizes.cbegin(), sizes.cend(), [&](const QPageSize& s) {
                               return s.id() == QPageSize::A4 || s.isEquivalentTo(a4);
                           });
        const auto sheet = std::find_if(sizes.cbegin(), sizes.cend(), isSheet);
        paper = hasA4 || sheet == sizes.cend() ? a4 : *sheet;
    }
    // Landscape with no margins; the printer's own margins are taken off by PrintableTwips.
    return QPageLayout(paper, QPageLayout::Landscape, QMarginsF());
}

QRectF modListPrint::PrintableTwips(const QPageLayout& layout, const QMarginsF& marginsMm)
{
    // Example: A4 landscape is 297 x 210 mm. With 5 mm margins the area is 287 x 200 mm at (5, 5),
    // about 16271 x 11339 twips starting 283 twips in each way.
    constexpr double TwipsPerMm = 1440.0 / 25.4;
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QRectF area = full.marginsRemoved(marginsMm);
    // Margins that overlap leave an invalid rectangle, and the whole page is used instead.
    if (!area.isValid())
        return {QPointF(0, 0), full.size() * TwipsPerMm};
    return {area.topLeft() * TwipsPerMm, area.size() * TwipsPerMm};
}

bool modListPrint::PrintListView(const TableSnapshot& list, const QString& title, QWidget* parent)
{
    AppPrinter& printer = AppPrinter::instance();
    if (printer.printerCount() == 0) {
        Dialogs::instance().message(parent, QStringLiteral("没有正确安装打印机"), MsgBox::Exclamation,
                                    QStringLiteral("提示"));
        return false;
    }
    const QPageLayout layout = TablePageLayout(printer);
    const QRectF area = PrintableTwips(layout, printer.backend().printableMargins(printer.deviceName(), layout));

    Failure failure;
    {
        // The cursor and the job title live only in this block, so both are restored before any
        // error message appears.
        WaitCursor wait;
        QString error;
        JobTitle named(printer.backend(), title.isEmpty() ? QStringLiteral("表格") : title);
        auto job = printer.backend().begin(printer.deviceName(), layout, parent, &error);
        // No job: an empty error text means the PDF file name was cancelled, which passes
        // silently; any other error becomes a NotStarted failure.
        if (!job) {
            // No error text: the user cancelled the PDF file name.
            if (error.isEmpty())
                return false;
            failure = {NotStarted, error};
        } else if (!draw(*job, area, list, title, &failure)) {
            // draw has already filled failure, so only the job is aborted here.
            job->abort();
        } else if (!job->end()) {
            const QString why = job->errorText();
            failure = {NotFinished, why.isEmpty() ? QStringLiteral("打印文档没有送到打印机。") : why};
        } else {
            return true;
        }
    }
    Dialogs::instance().message(parent, failureText(failure), MsgBox::Exclamation);
    return false;
}
