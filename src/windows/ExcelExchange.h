#pragma once
#include <functional>

class QProgressBar;
class QWidget;

// The main window's exchange of the address book with Excel workbooks. Messages go through
// Dialogs; bar is the status bar's progress bar (PBDb), shown while the work runs.
namespace ExcelExchange {
// "导出地址到EXCEL": the current print job when there is one, else the whole book in sort order,
// into an .xlsx the user names. PostRs is opened again without a filter.
void excelOutput(QWidget* parent, QProgressBar* bar);
// "从EXCEL导入地址": addresses from an .xlsx or .xls, appended or replacing the book. True when
// the book changed; rebuildList runs then, before the closing message.
bool excelInput(QWidget* parent, QProgressBar* bar, const std::function<void()>& rebuildList = {});
// Shows the bar at 0, or hides it.
void ShowProgressBar(QProgressBar* bar, bool show);
}
