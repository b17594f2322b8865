/*
 * Holds the whole post table in memory as m_rows, with each row's id side by side in m_ids, and
 * shows a filtered view m_view of indices into m_rows with a cursor m_pos. load reads the rows in
 * id order, and sortRows reorders them by the configured column with the pinyin collation, in
 * several threads for a large book. Reads go through currentIndex, which throws 3021 without a
 * current row. Edits gather in m_newRow or m_changes and update writes them; moves, filter changes
 * and requery call it first through flushPending. deleteCurrent removes the row from the table and
 * all three lists.
 */
#include "AddressRecordset.h"

#include "Database.h"
#include "modFunction.h"

#include "platform/RuntimeError.h"

#include <QCollator>
#include <QLocale>
#include <QThreadPool>

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// "Either BOF or EOF is True, or the current record has been deleted."
constexpr long kNoCurrentRecord = 3021;

// Invalid and Null both read as "", so SameAddress finds a Null field equal to "".
QString fieldText(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}
}

// --- AddressFilter ---

AddressFilter AddressFilter::idEquals(const QString& id)
{
    AddressFilter f;
    f.m_kind = Kind::IdEquals;
    // Blanks are trimmed first; text that is no whole number leaves m_idValid false, so accepts
    // then rejects every row.
    f.m_id = id.trimmed().toLongLong(&f.m_idValid);
    return f;
}

AddressFilter AddressFilter::contains(const QString& name, const QString& unit)
{
    // Both empty make a filter of Kind::None, which keeps every row.
    if (name.isEmpty() && unit.isEmpty())
        return none();
    AddressFilter f;
    f.m_kind = Kind::Contains;
    f.m_a = name;
    f.m_b = unit;
    return f;
}

AddressFilter AddressFilter::sameAddress(const QString& unit, const QString& name, const QString& addr)
{
    AddressFilter f;
    f.m_kind = Kind::SameAddress;
    f.m_a = unit;
    f.m_b = name;
    f.m_c = addr;
    return f;
}

AddressFilter AddressFilter::idIn(QSet<qint64> ids)
{
    AddressFilter f;
    f.m_kind = Kind::IdIn;
    // Held through a shared pointer to const, so copies of the filter share one set.
    f.m_ids = std::make_shared<const QSet<qint64>>(std::move(ids));
    return f;
}

bool AddressFilter::accepts(const QVariantList& row) const
{
    // A position past the row's end reads as an invalid QVariant, handled like Null.
    auto field = [&row](int pos) { return pos < row.size() ? row[pos] : QVariant(); };
    switch (m_kind) {
    case Kind::None:
        return true;
    case Kind::IdEquals: {
        bool ok = false;
        const qint64 id = field(PostColumn::Id).toLongLong(&ok);
        // An unreadable id in the row or the filter rejects the row.
        return m_idValid && ok && id == m_id;
    }
    case Kind::Contains: {
        // A Null field contains nothing.
        auto has = [&](int pos, const QString& part) {
            if (part.isEmpty())
                return true;
            const QVariant v = field(pos);
            return v.isValid() && !v.isNull() && v.toString().contains(part, Qt::CaseInsensitive);
        };
        return has(PostColumn::Name, m_a) && has(PostColumn::Unit, m_b);
    }
    case Kind::IdIn:
        // No ok check here: an id that is no number reads as 0.
        return m_ids && m_ids->contains(field(PostColumn::Id).toLongLong());
    case Kind::SameAddress:
        return fieldText(field(PostColumn::Unit)) == m_a && fieldText(field(PostColumn::Name)) == m_b
            && fieldText(field(PostColumn::Addr)) == m_c;
    }
    return false;
}

// --- AddressRecordset ---

const QStringList& AddressRecordset::columnNames()
{
    // Same order as PostColumn and as the SELECT in load, so positions match names.
    static const QStringList names = {
        QStringLiteral("id"),       QStringLiteral("post_unit"), QStringLiteral("post_name"),
        QStringLiteral("post_headship"), QStringLiteral("post_tel"), QStringLiteral("post_code"),
        QStringLiteral("post_addr"), QStringLiteral("post_city"),
    };
    return names;
}

int AddressRecordset::columnPosition(const QString& name)
{
    const QStringList& names = columnNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString AddressRecordset::orderColumn(int sortByColumn, const QString& sortColumnName)
{
    if (sortByColumn == 0)
        return QStringLiteral("id");
    const QString column = FieldOfCaption(sortColumnName);
    // Only a column of post can name the order.
    return columnPosition(column) > 0 ? column : QStringLiteral("id");
}

AddressRecordset::AddressRecordset(std::shared_ptr<Database> db, int sortByColumn, const QString& sortColumnName)
    : m_db(std::move(db)), m_orderBy(orderColumn(sortByColumn, sortColumnName))
{
    // Thrown before load, so every other method can use m_db without a check.
    if (!m_db)
        throw RuntimeError(kNoCurrentRecord, QStringLiteral("AddressRecordset"), QStringLiteral("no database"));
    load();
}

void AddressRecordset::load()
{
    // Leaves m_rows empty before the new rows are assigned; a large old book is freed off this
    // thread.
    releaseInBackground(std::move(m_rows));
    m_rows = m_db->query(QStringLiteral("SELECT id, post_unit, post_name, post_headship, post_tel, post_code, "
                                        "post_addr, post_city FROM post ORDER BY id"))
                 .rows;
    // Rows arrive in id order, which sortRows keeps among ties.
    if (m_orderBy != QLatin1String("id"))
        sortRows(columnPosition(m_orderBy));
    // Rebuilt after sorting so m_ids[i] is the id of m_rows[i].
    m_ids.clear();
    m_ids.reserve(m_rows.size());
    for (const QVariantList& row : std::as_const(m_rows))
        m_ids << row.value(PostColumn::Id).toLongLong();
    // Pending edits are dropped here; requery writes them first through flushPending.
    m_adding = false;
    m_newRow.clear();
    m_changes.clear();
    rebuildView();
}

namespace {
// The pinyin collation of the database (SqliteDb::comparePinyin): the same locale and options.
QCollator makePinyinCollator()
{
    QCollator c(QLocale(QLocale::Chinese, QLocale::China));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(false);
    return c;
}

QCollator& pinyinCollator()
{
    // Used on the calling thread only; sortRows gives each worker thread a collator of its own.
    static QCollator collator = makePinyinCollator();
    return collator;
}

// One row's place in the order, computed once: values sort as the database sorts them
// (Null, then numbers, then texts by the pinyin collation, texts it finds equal by their
// code units, then blobs), rows that tie keep id order.
struct SortEntry {
    // 0 Null, 1 number, 2 text, 3 blob: the order of ranks is the order of kinds.
    int rank = 0;
    std::optional<QCollatorSortKey> key;
    QString text;
    double number = 0;
    QByteArray bytes;
    int row = 0;
};

void fillEntry(SortEntry& e, int row, const QVariant& v, QCollator& collator)
{
    e.row = row;
    // Only LongLong and Double count as numbers; any other type goes to the default branch and is
    // keyed as text.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        e.rank = 0;
        break;
    case QMetaType::LongLong:
    case QMetaType::Double:
        e.rank = 1;
        e.number = v.toDouble();
        break;
    case QMetaType::QByteArray:
        e.rank = 3;
        e.bytes = v.toByteArray();
        break;
    default:
        e.rank = 2;
        e.text = v.toString();
        // The sort key is made once per row so comparisons never run the collation again.
        e.key.emplace(collator.sortKey(e.text));
        break;
    }
}
}

namespace {
// The order of two entries: total, as rows are unique.
bool entryBefore(const std::vector<SortEntry>& entries, int ia, int ib)
{
    const SortEntry& a = entries[static_cast<size_t>(ia)];
    const SortEntry& b = entries[static_cast<size_t>(ib)];
    if (a.rank != b.rank)
        return a.rank < b.rank;
    switch (a.rank) {
    case 1:
        if (a.number != b.number)
            return a.number < b.number;
        break;
    case 2: {
        int r = a.key->compare(*b.key);
        if (r == 0)
            r = a.text.compare(b.text);
        if (r != 0)
            return r < 0;
        break;
    }
    case 3:
        if (a.bytes != b.bytes)
            return a.bytes < b.bytes;
        break;
    default:
        break;
    }
    // The last tie-break is the index, which is id order as rows were read by id; this makes the
    // order total.
    return ia < ib;
}
} // namespace

void AddressRecordset::sortRows(int position)
{
    const int rowCount = static_cast<int>(m_rows.size());
    std::vector<SortEntry> entries(static_cast<size_t>(rowCount));
    std::vector<int> order(static_cast<size_t>(rowCount));
    auto before = [&entries](int a, int b) { return entryBefore(entries, a, b); };
    // A large book is keyed and sorted in a few parts at once, each with a collator of its
    // own; the sorted parts are then merged.
    const int parts = rowCount < 20000 ? 1 : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    // Rounded up so the parts cover every row: 50001 rows in 4 parts give chunk 12501, the last
    // part ending at 50001.
    const int chunk = (rowCount + parts - 1) / parts;
    auto sortPart = [&](int part, QCollator& collator) {
        const int from = std::min(rowCount, part * chunk);
        const int to = std::min(rowCount, (part + 1) * chunk);
        for (int i = from; i < to; ++i) {
            // Each part writes only its own range of entries and order and reads m_rows, so parts
            // touch no shared element.
            fillEntry(entries[static_cast<size_t>(i)], i, m_rows.at(i).at(position), collator);
            order[static_cast<size_t>(i)] = i;
        }
        std::sort(order.begin() + from, order.begin() + to, before);
    };
    std::vector<std::thread> workers;
    int started = 1;
    // Parts 1 and up go to threads; part 0 always runs here.
    for (; started < parts; ++started) {
        try {
            workers.emplace_back([&, part = started] {
                QCollator collator = makePinyinCollator();
                sortPart(part, collator);
            });
        } catch (const std::system_error&) {
            // started stays at the part that failed, so the loop below runs it and every later
            // part on this thread.
            break; // no thread: the rest is done here
        }
    }
    sortPart(0, pinyinCollator());
    for (int part = started; part < parts; ++part)
        sortPart(part, pinyinCollator());
    // Every part must be sorted before the merge reads across them.
    for (std::thread& w : workers)
        w.join();
    // Bottom-up merge of the sorted runs: with four parts, the first pass merges runs 0 with 1 and
    // 2 with 3, the next merges the two halves; a lone trailing run waits for a later pass.
    for (int width = chunk; width < rowCount; width *= 2) {
        for (int from = 0; from + width < rowCount; from += 2 * width) {
            const int to = std::min(rowCount, from + 2 * width);
            std::inplace_merge(order.begin() + from, order.begin() + from + width, order.begin() + to, before);
        }
    }

    QList<QVariantList> sorted;
    sorted.reserve(rowCount);
    // Each row is moved, not copied, into its sorted place.
    for (int i : order)
        sorted << std::move(m_rows[i]);
    m_rows = std::move(sorted);
    if (rowCount >= 10000)
        QThreadPool::globalInstance()->start([keys = std::move(entries)]() mutable { keys.clear(); });
}

void AddressRecordset::releaseInBackground(QList<QVariantList>&& rows)
{
    if (rows.size() < 10000) {
        rows.clear();
        return;
    }
    // Freeing a large book costs about as much as reading it; it is done off this thread.
    QThreadPool::globalInstance()->start([old = std::move(rows)]() mutable { old.clear(); });
}

void AddressRecordset::rebuildView()
{
    m_view.clear();
    // A filter of ids checks m_ids, never reading the rows themselves.
    if (m_filter.kind() == AddressFilter::Kind::IdIn) {
        for (int i = 0; i < m_ids.size(); ++i)
            if (m_filter.holdsId(m_ids[i]))
                m_view << i;
    } else {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_filter.accepts(m_rows[i]))
                m_view << i;
    }
    // Every rebuild puts the cursor on the first row of the view.
    m_pos = 0;
    m_deletedCurrent = false;
}

void AddressRecordset::requery()
{
    flushPending();
    load();
}

void AddressRecordset::setFilter(const AddressFilter& filter)
{
    flushPending();
    m_filter = filter;
    rebuildView();
}

bool AddressRecordset::eof() const
{
    // While a deleted row is current, neither eof() nor bof() holds, even when the view is now
    // empty.
    return !m_deletedCurrent && m_pos >= m_view.size();
}

bool AddressRecordset::bof() const
{
    return !m_deletedCurrent && (m_pos < 0 || m_view.isEmpty());
}

void AddressRecordset::moveFirst()
{
    flushPending();
    m_deletedCurrent = false;
    m_pos = 0;
}

void AddressRecordset::moveLast()
{
    flushPending();
    m_deletedCurrent = false;
    // An empty view leaves m_pos 0, equal to its size, so eof() holds.
    m_pos = m_view.isEmpty() ? 0 : static_cast<int>(m_view.size()) - 1;
}

void AddressRecordset::moveNext()
{
    flushPending();
    if (m_deletedCurrent) {
        // The row that followed the deleted one already sits at m_pos.
        m_deletedCurrent = false;
        return;
    }
    if (m_pos < m_view.size())
        ++m_pos;
}

void AddressRecordset::movePrevious()
{
    flushPending();
    m_deletedCurrent = false;
    if (m_pos >= 0)
        --m_pos;
}

bool AddressRecordset::moveToId(qint64 id)
{
    flushPending();
    m_deletedCurrent = false;
    for (int i = 0; i < m_view.size(); ++i) {
        // m_view holds indices into m_rows, and m_ids gives each one's id; the search is linear.
        if (m_ids[m_view[i]] == id) {
            m_pos = i;
            return true;
        }
    }
    // Not found leaves the cursor at eof.
    m_pos = static_cast<int>(m_view.size());
    return false;
}

void AddressRecordset::noCurrentRow() const
{
    throw RuntimeError(kNoCurrentRecord, QStringLiteral("AddressRecordset"),
                       QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}

int AddressRecordset::currentIndex() const
{
    // Covers the deleted row, the bof position -1 and the eof position.
    if (m_deletedCurrent || m_pos < 0 || m_pos >= m_view.size())
        noCurrentRow();
    return m_view[m_pos];
}

QVariant AddressRecordset::value(int position) const
{
    if (position < 0 || position >= PostColumn::Count)
        throw RuntimeError(3265, QStringLiteral("AddressRecordset"),
                           QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                          "name or ordinal."));
    // While adding, fields come from the new row even without a current row; unset ones are
    // invalid.
    if (m_adding)
        return m_newRow.value(position);
    // A pending change shadows the snapshot's value of that column.
    for (const auto& change : m_changes)
        if (change.first == position)
            return change.second;
    const QVariant v = m_rows[currentIndex()].value(position);
    return v.isNull() ? QVariant() : v;
}

QVariant AddressRecordset::value(const QString& column) const
{
    // An unknown name gives -1, which throws 3265 above.
    return value(columnPosition(column));
}

QString AddressRecordset::text(int position) const
{
    return fieldText(value(position));
}

QString AddressRecordset::text(const QString& column) const
{
    return fieldText(value(column));
}

qint64 AddressRecordset::id() const
{
    return value(PostColumn::Id).toLongLong();
}

QVariantList AddressRecordset::currentRow() const
{
    QVariantList row;
    for (int i = 0; i < PostColumn::Count; ++i)
        row << value(i);
    return row;
}

QList<QVariantList> AddressRecordset::rows() const
{
    QList<QVariantList> out;
    out.reserve(m_view.size());
    for (int i : m_view)
        out << m_rows[i];
    return out;
}

void AddressRecordset::addNew()
{
    // A pending edit is written before the new row starts.
    if (editPending())
        update();
    m_adding = true;
    // Count invalid values; the id slot stays unset until update() fills it.
    m_newRow = QVariantList(PostColumn::Count);
}

void AddressRecordset::setValue(int position, const QVariant& value)
{
    if (position == PostColumn::Id)
        throw RuntimeError(-2147217887L, QStringLiteral("AddressRecordset"),
                           QStringLiteral("The field id cannot be written."));
    if (position < 1 || position >= PostColumn::Count)
        throw RuntimeError(3265, QStringLiteral("AddressRecordset"),
                           QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                          "name or ordinal."));
    if (m_adding) {
        m_newRow[position] = value;
        return;
    }
    // Throws without a current row, so no change gathers with nothing to write it to.
    currentIndex(); // a current row is needed
    // Setting a column twice replaces the first change, so each column appears once in the UPDATE.
    for (auto& change : m_changes) {
        if (change.first == position) {
            change.second = value;
            return;
        }
    }
    m_changes.append({position, value});
}

void AddressRecordset::setValue(const QString& column, const QVariant& value)
{
    setValue(columnPosition(column), value);
}

void AddressRecordset::update()
{
    const QStringList& names = columnNames();
    if (m_adding) {
        QStringList cols;
        QStringList marks;
        QVariantList params;
        // Every column but id is written, so the database assigns the id.
        for (int i = 1; i < PostColumn::Count; ++i) {
            cols << names[i];
            marks << QStringLiteral("?");
            params << m_newRow[i];
        }
        m_db->exec(QStringLiteral("INSERT INTO post (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')),
                   params);
        const qint64 id = m_db->lastInsertId();
        QVariantList row = m_newRow;
        row[PostColumn::Id] = QVariant(static_cast<qlonglong>(id));
        // The new row goes to the end of the snapshot and the view whatever the sort column or
        // filter would say.
        m_rows << row;
        m_ids << id;
        m_view << static_cast<int>(m_rows.size()) - 1;
        m_pos = static_cast<int>(m_view.size()) - 1;
        m_deletedCurrent = false;
        m_adding = false;
        m_newRow.clear();
        return;
    }
    if (m_changes.isEmpty())
        return;
    const int index = currentIndex();
    QStringList sets;
    QVariantList params;
    for (const auto& change : m_changes) {
        sets << names[change.first] + QStringLiteral("=?");
        params << change.second;
    }
    // The id binds the WHERE: changes to name and city give "UPDATE post SET
    // post_name=?,post_city=? WHERE id=?" with three values.
    params << m_rows[index][PostColumn::Id];
    m_db->exec(QStringLiteral("UPDATE post SET %1 WHERE id=?").arg(sets.join(u',')), params);
    // The snapshot takes the new values only after exec returns.
    for (const auto& change : m_changes)
        m_rows[index][change.first] = change.second;
    m_changes.clear();
}

void AddressRecordset::flushPending()
{
    if (editPending())
        update();
}

void AddressRecordset::cancelUpdate()
{
    m_adding = false;
    m_newRow.clear();
    m_changes.clear();
}

void AddressRecordset::deleteCurrent()
{
    if (m_adding) {
        // Deleting a row not yet written drops it.
        cancelUpdate();
        return;
    }
    // Pending changes to the row being deleted are dropped, not written.
    cancelUpdate();
    const int index = currentIndex();
    m_db->exec(QStringLiteral("DELETE FROM post WHERE id=?"), {m_rows[index][PostColumn::Id]});
    m_rows.removeAt(index);
    m_ids.removeAt(index);
    m_view.removeAt(m_pos);
    // Removing from m_rows shifts every later index down by one, so view entries above index are
    // lowered to keep naming the same rows.
    for (int& i : m_view)
        if (i > index)
            --i;
    // m_pos now holds the row that followed; the flag makes reads throw and the next moveNext stay
    // there.
    m_deletedCurrent = true;
}
