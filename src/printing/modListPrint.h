#pragma once
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

class AppPrinter;
class QAbstractItemModel;
class QWidget;
class PrintTarget;

// What a report list shows, copied out of its view: the table printer reads nothing else.
struct TableSnapshot {
    enum Alignment { Left = 0, Right = 1, Centre = 2 };
    struct Column {
        QString caption;
        double width = 0;        // twips
        int alignment = Left;
        int position = 1;        // 1: the item's text; k > 1: its sub-item k - 1
    };
    struct Row {
        QString text;
        QImage icon;             // null: no icon
        QStringList subItems;
    };

    QList<Column> columns;
    QList<Row> rows;

    // The model's columns in order, captions from its horizontal header, widths in pixels
    // (15 twips each) and alignments from the caller; column 0 is the item's text.
    static TableSnapshot fromModel(const QAbstractItemModel& model, const QList<int>& widthsPixels,
                                   const QList<int>& alignments = {});
};

namespace modListPrint {
// The body and header size, points.
constexpr double BodyPointSize = 9.0;

// A failure while drawing: a small number of ours and what went wrong.
struct Failure {
    int number = 0;
    QString description;
};

// Draws the table on a page of pageTwips, starting on the target's current page; pages are
// added as needed. False, with *failure filled, when the target refused a new page.
bool draw(PrintTarget& target, const QSizeF& pageTwips, const TableSnapshot& list, const QString& title,
          Failure* failure);

// The same inside areaTwips, the printable part of the page (twips from the paper's corner).
bool draw(PrintTarget& target, const QRectF& areaTwips, const TableSnapshot& list, const QString& title,
          Failure* failure);

// The page a table prints on, landscape, whatever paper the envelopes left set: the printer's
// default paper when that is a sheet (A4, Letter, ...); A4 when the default is an envelope, a
// card or a custom size (the first sheet the printer lists when it lists no A4).
QPageLayout TablePageLayout(const AppPrinter& printer);
// The part of the page inside the printer's margins (millimetres), in twips from the paper's
// corner; the whole page when the margins leave nothing.
QRectF PrintableTwips(const QPageLayout& layout, const QMarginsF& marginsMm);

// Prints the list as a paginated table titled title on the application's current printer, on
// TablePageLayout inside the printer's printable area; the envelopes' paper set-up is left as
// it is. The PDF printer proposes the title as the file's name. False when nothing was printed: no printer
// ("没有正确安装打印机"), a cancelled PDF file name, or a job that failed (then aborted, and the
// error shown).
bool PrintListView(const TableSnapshot& list, const QString& title, QWidget* parent = nullptr);
}
