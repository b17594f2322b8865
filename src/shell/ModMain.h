#pragma once
#include "clsINI.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class Database;
class AddressRecordset;

// Indices of the express-mail extras.
namespace EmsIndex {
enum : int {
    Goods1 = 0, Goods2 = 1, Goods3 = 2,
    Quantity1 = 3, Quantity2 = 4, Quantity3 = 5,
    Amount = 6, Carrier = 8, SenderName = 9, Insured = 10, ContentsType = 11,
};
}

// Columns of a print-job row.
namespace JobColumn {
enum : int { Unit = 0, Name = 1, Headship = 2, Tel = 3, Code = 4, Addr = 5, City = 6, Id = 7 };
}

using PrintRows = QList<QStringList>;

// What envprint keeps program-wide, with the names the windows and modules use.
// One object per program, reached through ModMain::get(); tests make a fresh one.
struct ModMain {
    clsINI Ini;
    int CurrentKind = 0;
    bool IsNT = true;
    int IsAdding = 0;
    QString RestorePath;
    // 1 portrait, 2 landscape.
    int PaperOrientation = 1;

    // The rows to print, each the strings of one address (see JobColumn), and their number.
    PrintRows PrintJob;
    int PrintCount = 0;
    // 13 strings for EMS envelopes (see EmsIndex); 7 and 12 stay empty.
    std::array<QString, 13> EmsExtra;

    // The database connection and the address recordset behind the main list.
    std::shared_ptr<Database> DbConn;
    std::shared_ptr<AddressRecordset> PostRs;
    // True when this run made post.mdb anew (the exit backup then keeps the older backup).
    bool BookCreatedThisRun = false;
    // The main window's copies of sort/value and sort/name, read at load and set again when the
    // layout settings window saves them; DbRestart reopens PostRs with them.
    int SortByColumn = 0;
    QString SortColumnName;
    // Run after PostRs was reopened, by DbRestart and by the layout settings window's OK (the
    // main window refills its list).
    std::function<void()> OnDbRestart;

    // Replaces the job when rows holds at least one row; otherwise sets PrintCount to 0 and
    // keeps the old rows.
    void FillPrintJob(PrintRows rows);

    static ModMain& get();
    // A fresh object (tests, start-up).
    static void reset();
};
