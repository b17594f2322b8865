/*
 * Builds an .xlsx with libxlsxwriter in a temporary file beside the target, and close() renames
 * that file over the target only after checking that it ends in a complete zip directory record
 * and syncing it to disk. Book holds the library workbook and one "@" text format that every text
 * column and its cells share. Sheet holds a worksheet and the column ranges marked as text. Each
 * writing call goes through sheet(), which returns null after the first failure or after close, so
 * fail() records one error and all later work stops.
 */
#include "WorkbookWriter.h"

#include "platform/DiskFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <filesystem>
#include <utility>

struct WorkbookWriter::Book {
    lxw_workbook* workbook = nullptr;
    lxw_format* text = nullptr;
};

struct WorkbookWriter::Sheet {
    lxw_worksheet* worksheet = nullptr;
    // Inclusive column ranges, searched in order; overlapping ranges are harmless.
    std::vector<std::pair<int, int>> textColumns;

    bool isText(int column) const
    {
        for (const auto& [first, last] : textColumns)
            if (column >= first && column <= last)
                return true;
        return false;
    }
};

namespace {
QString unwritable(const QString& path)
{
    return QStringLiteral("无法写入文件“%1”,请换一个文件名或文件夹。").arg(QDir::toNativeSeparators(path));
}

// "_x" and four hex digits and "_" would read back as one character: its "_" is written as
// "_x005F_".
QString escaped(const QString& text)
{
    // Without "_x" no escape can occur, so the text is returned unchanged.
    if (!text.contains(QLatin1StringView("_x")))
        return text;
    const auto hex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    QString out;
    out.reserve(text.size() + 14);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Escapes only a complete seven-character run, so i + 6 must be in range. For example,
        // "a_x0041_b" becomes "a_x005F_x0041_b".
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && hex(text.at(i + 2))
            && hex(text.at(i + 3)) && hex(text.at(i + 4)) && hex(text.at(i + 5)) && text.at(i + 6) == u'_')
            out += QStringLiteral("_x005F_"); // the "_" itself; the rest follows as it is
        else
            out += text.at(i);
    }
    return out;
}

// What the library counts against its limit: code points of the written text.
qsizetype written(const QString& text)
{
    // toUcs4 counts a surrogate pair once. An emoji is 2 QChars here but counts as 1.
    return static_cast<qsizetype>(escaped(text).toUcs4().size());
}

// A zip file ends with its end-of-directory record: signature, 18 bytes, a comment.
bool endsWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 22)
        return false;
    // The end record is 22 bytes plus a comment of up to 0xFFFF bytes, so it must lie within this
    // tail.
    const qint64 tail = std::min<qint64>(f.size(), 22 + 0xFFFF);
    if (!f.seek(f.size() - tail))
        return false;
    const QByteArray bytes = f.read(tail);
    const qsizetype at = bytes.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    // The last signature wins, and all 22 bytes of its record must be present. A write cut short
    // by a full disk fails this check.
    return bytes.size() == tail && at >= 0 && at + 22 <= bytes.size();
}
} // namespace

WorkbookWriter::WorkbookWriter(const QString& path) : m_path(path), m_book(std::make_unique<Book>())
{
    const QFileInfo target(path);
    // The temporary file sits in the target's folder, so the final rename never crosses
    // filesystems.
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX.xlsx").arg(target.completeBaseName())));
    // The library reopens the file by name. The destructor or close() removes it.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        fail(unwritable(path));
        return;
    }
    m_temp = temp.fileName();
    temp.close();
    m_book->workbook = workbook_new(QFile::encodeName(m_temp).constData());
    if (!m_book->workbook) {
        fail(unwritable(path));
        return;
    }
    m_book->text = workbook_add_format(m_book->workbook);
    if (m_book->text)
        format_set_num_format(m_book->text, "@");
}

WorkbookWriter::~WorkbookWriter()
{
    // After close() the workbook pointer is already null, so the library never closes it twice.
    if (!m_closed && m_book->workbook) {
        // Closing is the library's only way to free the workbook; what it writes is dropped.
        workbook_close(m_book->workbook);
    }
    // m_temp is cleared once the rename succeeds, so the file now under the target's name is never
    // removed.
    if (!m_temp.isEmpty())
        QFile::remove(m_temp);
}

bool WorkbookWriter::fail(const QString& why)
{
    // Only the first error is kept. Later failures still return false but leave errorText() as it
    // was.
    if (m_error.isEmpty())
        m_error = why;
    return false;
}

bool WorkbookWriter::fail(int libraryError)
{
    // The library's own message goes to the log; the user sees a message naming the workbook.
    qWarning("workbook %s: %s", qPrintable(m_path), lxw_strerror(static_cast<lxw_error>(libraryError)));
    return fail(QStringLiteral("工作簿“%1”没有写成。").arg(QDir::toNativeSeparators(m_path)));
}

QString WorkbookWriter::fitted(const QString& text)
{
    // The number of code points never exceeds the number of UTF-16 units, so without "_x" a short
    // text always fits.
    if (text.size() <= MaxText && (!text.contains(QLatin1StringView("_x")) || written(text) <= MaxText))
        return text;
    // The longest start that fits; never half of a surrogate pair.
    qsizetype lo = 0, hi = std::min<qsizetype>(text.size(), MaxText);
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (written(text.left(mid)) <= MaxText)
            lo = mid;
        else
            hi = mid - 1;
    }
    // If the cut falls between a high and a low surrogate, the unpaired high one is dropped as
    // well.
    if (lo > 0 && text.at(lo - 1).isHighSurrogate())
        --lo;
    return text.left(lo);
}

WorkbookWriter::Sheet* WorkbookWriter::sheet(int index)
{
    if (failed() || m_closed || index < 0 || index >= static_cast<int>(m_sheets.size()))
        return nullptr;
    return m_sheets[static_cast<size_t>(index)].get();
}

int WorkbookWriter::addSheet(const QString& name)
{
    if (failed() || m_closed)
        return -1;
    const QByteArray utf8 = name.toUtf8();
    // An empty name skips validation and lets the library pick the default name.
    if (!name.isEmpty()) {
        const lxw_error err = workbook_validate_sheet_name(m_book->workbook, utf8.constData());
        if (err != LXW_NO_ERROR) {
            fail(QStringLiteral("工作表名称“%1”不能使用。").arg(name));
            return -1;
        }
    }
    // utf8 outlives the call, so the pointer passed stays valid.
    lxw_worksheet* ws = workbook_add_worksheet(m_book->workbook, name.isEmpty() ? nullptr : utf8.constData());
    if (!ws) {
        fail(QStringLiteral("工作表“%1”没有建成。").arg(name));
        return -1;
    }
    auto s = std::make_unique<Sheet>();
    s->worksheet = ws;
    m_sheets.push_back(std::move(s));
    return static_cast<int>(m_sheets.size()) - 1;
}

bool WorkbookWriter::setColumns(int index, int firstColumn, int lastColumn, double width, bool text)
{
    Sheet* s = sheet(index);
    if (!s)
        return false;
    // Bad ranges are reported with the library's out-of-range error, through the same path as its
    // other errors.
    if (firstColumn < 0 || lastColumn < firstColumn || lastColumn >= LXW_COL_MAX)
        return fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    const lxw_error err = worksheet_set_column(s->worksheet, static_cast<lxw_col_t>(firstColumn),
                                               static_cast<lxw_col_t>(lastColumn), width,
                                               text ? m_book->text : nullptr);
    if (err != LXW_NO_ERROR)
        return fail(err);
    // The range is recorded only after the library has accepted it, so isText matches the column's
    // format.
    if (text)
        s->textColumns.emplace_back(firstColumn, lastColumn);
    return true;
}

bool WorkbookWriter::writeString(int index, int row, int column, const QString& value)
{
    Sheet* s = sheet(index);
    if (!s)
        return false;
    if (row < 0 || column < 0 || row >= LXW_ROW_MAX || column >= LXW_COL_MAX)
        return fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    if (value.isEmpty())
        return true;
    // Here an over-long text fails instead of being cut. writeTable cuts its cells first, so it
    // never reaches this failure.
    if (fitted(value).size() != value.size())
        return fail(QStringLiteral("第%1行第%2列的文字超过%3个字符,工作簿“%4”没有写成。")
                        .arg(row + 1)
                        .arg(column + 1)
                        .arg(MaxText)
                        .arg(QDir::toNativeSeparators(m_path)));
    const lxw_error err =
        worksheet_write_string(s->worksheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                               escaped(value).toUtf8().constData(), s->isText(column) ? m_book->text : nullptr);
    return err == LXW_NO_ERROR || fail(err);
}

bool WorkbookWriter::writeTable(int sheet, const QStringList& headers, const QList<QStringList>& rows,
                                int maxColumns, QList<int>* cutRows, const std::function<void(int)>& progress)
{
    // Headers are not cut. A header that fails sets the error, which stops the row loop before its
    // first row.
    for (int c = 0; c < headers.size(); ++c)
        writeString(sheet, 0, c, headers.at(c));
    for (int r = 0; r < rows.size() && !failed(); ++r) {
        const QStringList& row = rows.at(r);
        const int columns = maxColumns < 0 ? static_cast<int>(row.size()) : std::min<int>(row.size(), maxColumns);
        bool rowCut = false;
        for (int c = 0; c < columns; ++c) {
            const QString text = fitted(row.at(c));
            // fitted() only shortens text, so a change in size means the cell was cut.
            rowCut = rowCut || text.size() != row.at(c).size();
            writeString(sheet, r + 1, c, text);
        }
        if (rowCut && cutRows)
            *cutRows << r;
        if (progress)
            progress(r + 1);
    }
    return !failed();
}

bool WorkbookWriter::close()
{
    // A repeated close() reports the same outcome without doing any work.
    if (m_closed)
        return !failed();
    m_closed = true;
    // The workbook is null only when the constructor failed, and that failure is already recorded.
    if (!m_book->workbook)
        return false;
    // Nulling the pointer keeps the destructor from closing the workbook a second time.
    const lxw_error err = workbook_close(std::exchange(m_book->workbook, nullptr));
    // Removes the temporary file and returns false. Its parameter only lets a fail() call run
    // first.
    const auto dropped = [this](bool) {
        QFile::remove(m_temp);
        m_temp.clear();
        return false;
    };
    if (failed())
        return dropped(false);
    if (err != LXW_NO_ERROR)
        return dropped(fail(err));
    // Checks the file and syncs it before the rename, so the target's name never points at partial
    // data.
    if (!endsWhole(m_temp) || !DiskFile::sync(m_temp))
        return dropped(
            fail(QStringLiteral("工作簿“%1”没有写完整(磁盘可能已满)。").arg(QDir::toNativeSeparators(m_path))));
    const QFileInfo target(m_path);
    // Keeps an existing target's permissions; a new file gets owner read-write and read for
    // others.
    QFile::setPermissions(m_temp, target.exists() ? target.permissions()
                                                  : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    std::error_code ec;
    // std::filesystem::rename replaces an existing target in one step.
    std::filesystem::rename(QFile::encodeName(m_temp).toStdString(), QFile::encodeName(m_path).toStdString(), ec);
    if (ec)
        return dropped(fail(unwritable(m_path)));
    m_temp.clear();
    // Syncs the folder so the rename itself reaches the disk. Its result is not checked.
    DiskFile::syncFolder(target.absolutePath());
    return true;
}
