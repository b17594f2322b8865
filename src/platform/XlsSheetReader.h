#pragma once
#include <QString>

#include <memory>

class SheetGrid;

// .xls workbooks (the binary format, read with freexl): the first worksheet, since the library
// does not tell which one was active.
namespace XlsSheetReader {
// nullptr, with the library's reason in *why, when the file cannot be read.
std::unique_ptr<SheetGrid> read(const QString& path, QString* why);
}
