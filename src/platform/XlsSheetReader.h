#pragma once
#include "SheetReader.h"

// .xls workbooks (the binary format, read with freexl): the sheet that was active when the
// workbook was saved, which the reader finds in the workbook's window record itself.
namespace XlsSheetReader {
// Fills grid with the active sheet. SheetOpen::Read, or the cause, with what went wrong in *why
// for the log.
SheetOpen read(const QString& path, const SheetRequest& request, SheetGrid& grid, QString* why);
}
