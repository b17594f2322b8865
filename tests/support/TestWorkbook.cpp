/*
 * Builds .xlsx files for tests through libxlsxwriter. Cells go to the current sheet, which is
 * created on demand. close finishes the file and is also called from the destructor.
 */
#include "TestWorkbook.h"

#include <QFile>

#include <xlsxwriter.h>

TestWorkbook::TestWorkbook(const QString& path, bool inlineStrings)
{
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
}

TestWorkbook::~TestWorkbook()
{
    close();
}

void TestWorkbook::addSheet(const QString& name)
{
    // m_keep holds the UTF-8 name for as long as the object lives, instead of a temporary.
    m_keep.push_back(name.toUtf8());
    // An empty name passes null, which leaves the name to the library.
    m_sheet = workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : m_keep.back().constData());
}

void TestWorkbook::set(int row, int column, const QVariant& value)
{
    if (!m_sheet)
        addSheet();
    // Rows and columns count from 1 here but from 0 in the library.
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto c = static_cast<lxw_col_t>(column - 1);
    switch (value.typeId()) {
    // An invalid QVariant writes no cell.
    case QMetaType::UnknownType: break;
    case QMetaType::Bool: worksheet_write_boolean(m_sheet, r, c, value.toBool(), nullptr); break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    // int, long long and double are all written as numbers; any other type is written as its
    // string.
    case QMetaType::Double: worksheet_write_number(m_sheet, r, c, value.toDouble(), nullptr); break;
    default: worksheet_write_string(m_sheet, r, c, value.toString().toUtf8().constData(), nullptr); break;
    }
}

void TestWorkbook::setRow(int row, const QVariantList& values)
{
    for (int c = 0; c < values.size(); ++c)
        set(row, c + 1, values.at(c));
}

void TestWorkbook::setRich(int row, int column, const QStringList& runs)
{
    if (!m_sheet)
        addSheet();
    // Each call adds one more format to the workbook.
    lxw_format* bold = workbook_add_format(m_book);
    format_set_bold(bold);
    std::vector<QByteArray> texts;
    // The reserve keeps the vector from reallocating while the tuples take pointers into its
    // elements.
    texts.reserve(static_cast<size_t>(runs.size()));
    std::vector<lxw_rich_string_tuple> tuples(static_cast<size_t>(runs.size()));
    std::vector<lxw_rich_string_tuple*> list;
    for (int i = 0; i < runs.size(); ++i) {
        texts.push_back(runs.at(i).toUtf8());
        tuples[static_cast<size_t>(i)].format = i == 1 ? bold : nullptr;
        tuples[static_cast<size_t>(i)].string = texts.back().data();
    }
    for (auto& t : tuples)
        list.push_back(&t);
    // The library's list of runs ends with a null pointer.
    list.push_back(nullptr);
    worksheet_write_rich_string(m_sheet, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1),
                                list.data(), nullptr);
}

void TestWorkbook::setFormula(int row, int column, const QString& formula, double result)
{
    if (!m_sheet)
        addSheet();
    // The cached result is what a reader sees without calculating the formula.
    worksheet_write_formula_num(m_sheet, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1),
                                formula.toUtf8().constData(), nullptr, result);
}

void TestWorkbook::activate()
{
    if (m_sheet)
        worksheet_activate(m_sheet);
}

bool TestWorkbook::close()
{
    // After the first close, a second one, including the one in the destructor, does nothing and
    // returns false.
    if (!m_book)
        return false;
    // A workbook with no cells still gets one sheet.
    if (!m_sheet)
        addSheet();
    const lxw_error err = workbook_close(m_book);
    m_book = nullptr;
    return err == LXW_NO_ERROR;
}
