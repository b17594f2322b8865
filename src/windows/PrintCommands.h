#pragma once
#include "shell/ModMain.h"

#include <QString>

#include <memory>

class QTableView;
class QWidget;

// The print engine and the history writer as the print commands call them. Tests stand in
// a recording pair; the default is the real engine and writer.
class PrintSteps {
public:
    virtual ~PrintSteps() = default;
    // Prints ModMain's job; true when a document went to the printer.
    virtual bool PrintEnvelopes(QWidget* parent) = 0;
    // Logs ModMain's job in the history.
    virtual bool SavePrinted(QWidget* parent) = 0;
};

// The main list's print job fillers and print commands.
namespace PrintCommands {
// Module and procedure label the collectors report their failures under.
inline constexpr const char* ModuleName = "frmmain";
inline constexpr const char* CollectLabel = "批量打印";

// The engine and writer in use; nullptr returns to the real ones.
PrintSteps& steps();
void setSteps(std::shared_ptr<PrintSteps> steps);

// The selected items of the list, in list order: sub-items 1..8, the id last.
PrintRows SelectedRows(const QTableView& list);
// Every item of the list: sub-items 1..7.
PrintRows AllRows(const QTableView& list);

// Fill ModMain's job from the list. Without rows, PrintCount becomes 0 and the old rows stay.
// A failure is shown through ReportUnexpectedError and leaves PrintCount 0.
void CollectSelected(const QTableView& list, QWidget* parent);
void CollectAll(const QTableView& list, QWidget* parent);

// Collect, print, and log what was printed.
void PrintSelected(const QTableView& list, QWidget* parent);
// Asks "是否打印全部记录?" first; only OK goes on.
void PrintAll(const QTableView& list, QWidget* parent);

// The support telephone named in the error box ("" leaves its line out).
QString SupportTelephone();

// The error box's text and title.
QString UnexpectedErrorText(const QString& module, const QString& label, const QString& description,
                            const QString& telephone);
QString UnexpectedErrorTitle(const QString& version);

// Shows the critical error box (the number is not shown). Never throws.
void ReportUnexpectedError(QWidget* parent, const QString& module, const QString& label, long number,
                           const QString& description);
// A failure of label: a known cause of it ("只读", "磁盘已满" ...) in a plain message, anything
// else in the error box. The technical text is logged. Never throws.
void ReportError(QWidget* parent, const QString& module, const QString& label, const std::exception& e);
}
