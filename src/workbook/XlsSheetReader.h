#pragma once
#include "SheetReader.h"

// .xls workbooks: the binary record format (BIFF8, and BIFF5/7 with 8-bit text in the workbook's
// code page) in a compound file, read by our own bounds-checked code. Only the active sheet's
// records are read; a password-protected workbook, or an .xlsx in the encrypted container, is
// told apart from a damaged one.
namespace XlsSheetReader {
// Fills grid with the active sheet. SheetOpen::Read, or the cause, with what went wrong in *why
// for the log.
SheetOpen read(const QString& path, const SheetRequest& request, SheetGrid& grid, QString* why);
}
