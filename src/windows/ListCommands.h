#pragma once
#include "printing/modListPrint.h"

class QTableView;
class QWidget;

// Commands of the main window on the addresses of its list: delete and print the book.
namespace ListCommands {
// The question asked before deleting count addresses.
QString DeleteQuestion(int count);

// Collects the selected addresses into the print job and, after one question, deletes them
// from the book in one transaction; a failure deletes nothing and is reported. False when the
// book was left alone (nothing selected, or any answer but Yes); true when a delete was tried,
// and the caller then reads the book afresh. PrintCount is 0 afterwards, unless the answer was No.
bool DeleteSelected(const QTableView& list, QWidget* parent);

// The list as the table printer prints it: its visible columns with their captions, screen
// widths and alignments, each item with its number, picture and texts.
TableSnapshot BookTable(const QTableView& list);

// "打印地址簿": the list as a table titled "地址打印" on the current printer, turned to landscape.
// Without a printer "没有正确安装打印机" and nothing else. False when nothing was printed.
bool PrintAddressBook(const QTableView& list, QWidget* parent);
}
