/*
 * Main-window commands on the address list. DeleteSelected collects the selection into ModMain's
 * shared print job through PrintCommands, asks once, and removes those ids through AddressStore.
 * BookTable copies the QTableView and its model into a TableSnapshot with screen widths,
 * alignments and icons. PrintAddressBook checks that a printer exists and hands that snapshot to
 * modListPrint. The delete reads ModMain's PrintJob and PrintCount and sets PrintCount to 0 after
 * any attempt.
 */
#include "ListCommands.h"

#include "PrintCommands.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "printing/AppPrinter.h"
#include "shell/AddressStore.h"
#include "shell/Database.h"
#include "shell/ErrorText.h"
#include "shell/ModMain.h"

#include <QHash>
#include <QIcon>
#include <QPageLayout>
#include <QTableView>

QString ListCommands::DeleteQuestion(int count)
{
    return QStringLiteral("你确认要删除 %1 条记录？").arg(count);
}

bool ListCommands::DeleteSelected(const QTableView& list, QWidget* parent)
{
    ModMain& mm = ModMain::get();
    PrintCommands::CollectSelected(list, parent);
    // The job may keep old rows while PrintCount is 0, so the smaller of the two values is used.
    // For example, PrintCount 3 with a job of 2 rows gives 2.
    const int count = std::min(mm.PrintCount, static_cast<int>(mm.PrintJob.size()));
    // Nothing selected, or the collection failed: no question is asked.
    if (count <= 0)
        return false;
    const int answer = Dialogs::instance().message(parent, DeleteQuestion(count), MsgBox::YesNo | MsgBox::Exclamation,
                                                   QStringLiteral("删除记录"));
    if (answer != MsgBox::Yes)
        return false;

    QList<qint64> ids;
    ids.reserve(count);
    for (int r = 0; r < count; ++r) {
        bool ok = false;
        // Rows whose id does not parse as an integer are skipped, so ids can hold fewer than count
        // entries.
        const qint64 id = mm.PrintJob[r].value(JobColumn::Id).toLongLong(&ok);
        if (ok)
            ids << id;
    }
    try {
        AddressStore(mm.DbConn).remove(ids);
    } catch (const std::exception& e) {
        Dialogs::instance().message(parent,
                                    QStringLiteral("删除记录没有成功，地址簿没有改动。\n%1")
                                        .arg(ErrorText::describe(e, QStringLiteral("Delete"))),
                                    MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("删除记录"));
    }
    // The job named rows that are gone: a later export writes the whole book.
    mm.PrintCount = 0;
    return true;
}

TableSnapshot ListCommands::BookTable(const QTableView& list)
{
    const QAbstractItemModel& model = *list.model();
    QList<int> widths;
    QList<int> alignments;
    for (int c = 0; c < model.columnCount(); ++c) {
        widths << list.columnWidth(c);
        const QVariant v = model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        // Header alignment may come back as a Qt::Alignment or as a plain int. An empty value
        // gives 0, which falls through to Left.
        const Qt::Alignment align = v.metaType() == QMetaType::fromType<Qt::Alignment>() ? v.value<Qt::Alignment>()
                                                                                        : Qt::Alignment(v.toInt());
        // AlignHCenter is tested before AlignRight, so a value that carries both is printed
        // centred.
        alignments << (align & Qt::AlignHCenter ? TableSnapshot::Centre
                       : align & Qt::AlignRight ? TableSnapshot::Right
                                                : TableSnapshot::Left);
    }
    TableSnapshot table = TableSnapshot::fromModel(model, widths, alignments);
    // A column hidden on screen (the id) is not printed; the others keep their positions.
    for (int c = model.columnCount() - 1; c >= 0; --c)
        if (list.isColumnHidden(c))
            table.columns.removeAt(c);
    // Pictures are cached by icon cacheKey, so rows that share an icon convert it to a QImage only
    // once.
    QHash<qint64, QImage> pictures;
    // Snapshot rows are matched to model rows by index, and each row's picture comes from its
    // column 0.
    for (int r = 0; r < table.rows.size(); ++r) {
        const QIcon icon = model.index(r, 0).data(Qt::DecorationRole).value<QIcon>();
        if (icon.isNull())
            continue;
        auto found = pictures.find(icon.cacheKey());
        if (found == pictures.end())
            found = pictures.insert(icon.cacheKey(), icon.pixmap(16, 16).toImage());
        table.rows[r].icon = *found;
    }
    return table;
}

bool ListCommands::PrintAddressBook(const QTableView& list, QWidget* parent)
{
    AppPrinter& printer = AppPrinter::instance();
    // With no printer installed, only the warning is shown and nothing is printed.
    if (printer.printerCount() == 0) {
        Dialogs::instance().message(parent, QStringLiteral("没有正确安装打印机"), MsgBox::Exclamation,
                                    QStringLiteral("提示"));
        return false;
    }
    // Landscape on the printer's own paper (modListPrint); the envelopes' set-up stays.
    return modListPrint::PrintListView(BookTable(list), QStringLiteral("地址打印"), parent);
}
