#pragma once
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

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

// Prints the list as a paginated table titled title on the application's current printer, with
// its current paper and orientation. False when nothing was printed: no printer
// ("没有正确安装打印机"), a cancelled PDF file name, or a job that failed (then aborted, and the
// error shown).
bool PrintListView(const TableSnapshot& list, const QString& title, QWidget* parent = nullptr);
}
