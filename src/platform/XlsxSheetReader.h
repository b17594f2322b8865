#pragma once
#include "SheetReader.h"

// .xlsx workbooks, read with liborcus: the sheet that was active when the workbook was saved.
namespace XlsxSheetReader {
// Fills grid with the active sheet. SheetOpen::Read, or the cause, with what went wrong in *why
// for the log.
SheetOpen read(const QString& path, const SheetRequest& request, SheetGrid& grid, QString* why);
}
