#pragma once
#include "SheetReader.h"

// .xlsx workbooks: the sheet that was active when the workbook was saved, read as a stream from
// the zip, its shared strings first.
namespace XlsxSheetReader {
// The most a workbook's sheet or shared strings may unpack to: above a sheet of 1,048,576 full
// address rows even with every text inline (about 1 GB). Parts are streamed, so this bounds the
// time spent, not the memory.
constexpr qint64 PartLimit = qint64(2) << 30;

// Fills grid with the active sheet. SheetOpen::Read, or the cause, with what went wrong in *why
// for the log.
SheetOpen read(const QString& path, const SheetRequest& request, SheetGrid& grid, QString* why);
}
