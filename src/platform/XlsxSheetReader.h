#pragma once
#include <QString>

#include <memory>

class SheetGrid;

// .xlsx workbooks, read with liborcus: the sheet that was active when the workbook was saved.
namespace XlsxSheetReader {
// nullptr, with the library's reason in *why, when the file cannot be read.
std::unique_ptr<SheetGrid> read(const QString& path, QString* why);
}
