#include "XlsSheetReader.h"

#include "SheetReader.h"

#include <QFile>

#include <freexl.h>

namespace {
struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

QString reason(int code)
{
    return QStringLiteral("freexl %1").arg(code);
}
} // namespace

std::unique_ptr<SheetGrid> XlsSheetReader::read(const QString& path, QString* why)
{
    Handle book;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &book.h);
    // A damaged file can come back as success without a handle.
    if (opened != FREEXL_OK || !book.h) {
        if (why)
            *why = reason(opened);
        return nullptr;
    }
    unsigned int sheets = 0;
    int rc = freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (rc != FREEXL_OK || sheets == 0) {
        if (why)
            *why = rc != FREEXL_OK ? reason(rc) : QStringLiteral("no worksheet");
        return nullptr;
    }
    rc = freexl_select_active_worksheet(book.h, 0);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(book.h, &rows, &columns);
    if (rc != FREEXL_OK) {
        if (why)
            *why = reason(rc);
        return nullptr;
    }
    auto grid = std::make_unique<SheetGrid>();
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(book.h, r, c, &cell);
            if (rc != FREEXL_OK) {
                if (why)
                    *why = reason(rc);
                return nullptr;
            }
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT: text = QString::number(cell.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = SheetReader::numberText(cell.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(cell.value.text_value);
                break;
            default: break;
            }
            grid->setText(static_cast<int>(r) + 1, c + 1, text);
        }
    }
    return grid;
}
