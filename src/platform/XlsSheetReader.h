#pragma once
#include <QString>

#include <memory>

class SheetGrid;

// .xls workbooks (the binary format, read with freexl): the sheet that was active when the
// workbook was saved, which the reader finds in the workbook's window record itself.
namespace XlsSheetReader {
// nullptr, with the library's reason in *why, when the file cannot be read.
std::unique_ptr<SheetGrid> read(const QString& path, QString* why);
}
