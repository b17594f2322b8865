#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

class Database;

// Positions of the columns of table post.
namespace PostColumn {
enum : int { Id = 0, Unit = 1, Name = 2, Headship = 3, Tel = 4, Code = 5, Addr = 6, City = 7, Count = 8 };
}

// What a filter on the address book keeps. Filters are values, never SQL text, so quotes,
// "%", "*" and "_" in a searched text are plain characters.
class AddressFilter {
public:
    enum class Kind { None, IdEquals, Contains, SameAddress, IdIn };

    // Every row.
    static AddressFilter none() { return AddressFilter(); }
    // The row whose id is the number in text (blanks around it allowed); no row when it is no number.
    static AddressFilter idEquals(const QString& id);
    // Rows whose post_name contains name and whose post_unit contains unit, letters compared
    // without regard to case. An empty text does not test its column; both empty keep every row.
    static AddressFilter contains(const QString& name, const QString& unit);
    // Rows whose post_unit, post_name and post_addr equal the texts exactly (Null equals "").
    static AddressFilter sameAddress(const QString& unit, const QString& name, const QString& addr);
    // The rows whose id is in ids (the matches of a search made in the database).
    static AddressFilter idIn(QSet<qint64> ids);

    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == Kind::None; }
    // True when the row (values in PostColumn order) passes.
    bool accepts(const QVariantList& row) const;
    // For a filter of ids: true when id is one of them.
    bool holdsId(qint64 id) const { return m_ids && m_ids->contains(id); }

private:
    Kind m_kind = Kind::None;
    qint64 m_id = 0;
    bool m_idValid = false;
    QString m_a, m_b, m_c;
    std::shared_ptr<const QSet<qint64>> m_ids;
};

// The address book as a snapshot in memory (PostRs): rows in the configured order, a current row,
// a filter over the rows, and add, update and delete written at once to table post by id.
//
// Navigation follows the usual recordset rules: eof() after moving past the last row; after
// deleteCurrent() the deleted row stays current (its fields cannot be read) until a move, so
// "delete, moveNext" walks on to the row that followed.
class AddressRecordset {
public:
    // Opens the book in the order that sort/value and sort/name select: value 0 -> id; otherwise
    // the column FieldOfCaption gives for the name (id for any caption it does not know).
    AddressRecordset(std::shared_ptr<Database> db, int sortByColumn, const QString& sortColumnName);

    // The column the rows are ordered by ("id" or a post_* column).
    static QString orderColumn(int sortByColumn, const QString& sortColumnName);
    // The names of the columns of post in position order.
    static const QStringList& columnNames();
    // Position of a column name (case-insensitive), -1 when not a column of post.
    static int columnPosition(const QString& name);
    // Frees rows of a large book on another thread (the rows must be shared with nothing on
    // this one); a small one is freed here. Leaves rows empty.
    static void releaseInBackground(QList<QVariantList>&& rows);

    const std::shared_ptr<Database>& database() const { return m_db; }
    const QString& orderBy() const { return m_orderBy; }

    // Reads the table again (same order); the filter stays; moves to the first row.
    void requery();

    // Sets the filter and moves to the first row that passes.
    void setFilter(const AddressFilter& filter);
    void clearFilter() { setFilter(AddressFilter::none()); }
    const AddressFilter& filter() const { return m_filter; }

    // Rows in view (after the filter).
    int recordCount() const { return static_cast<int>(m_view.size()); }
    bool eof() const;
    bool bof() const;
    // 0-based position of the current row in the view.
    int position() const { return m_pos; }
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Moves to the row with that id in the view; false (and eof) when it is not there.
    bool moveToId(qint64 id);

    // Fields of the current row; an invalid QVariant for Null. Throws RuntimeError without a current row.
    QVariant value(int position) const;
    QVariant value(const QString& column) const;
    // The same as text: "" for Null.
    QString text(int position) const;
    QString text(const QString& column) const;
    qint64 id() const;
    // The values of the current row in PostColumn order.
    QVariantList currentRow() const;
    // Every row in view, in order, each in PostColumn order.
    QList<QVariantList> rows() const;

    // Starts a new row; setValue fills it; update() inserts it and makes it the current row
    // (at the end of the view).
    void addNew();
    // Changes a field of the current (or new) row; "id" cannot be written.
    void setValue(const QString& column, const QVariant& value);
    void setValue(int position, const QVariant& value);
    // Writes the pending new row or changes. Nothing pending: nothing happens.
    void update();
    // Drops pending changes.
    void cancelUpdate();
    bool editPending() const { return m_adding || !m_changes.isEmpty(); }
    bool adding() const { return m_adding; }
    // Deletes the current row from the table and the snapshot.
    void deleteCurrent();

private:
    void load();
    // Orders m_rows (read in id order) by the column at position.
    void sortRows(int position);
    void rebuildView();
    // Moving, filtering and re-reading write pending changes first.
    void flushPending();
    int currentIndex() const; // index into m_rows, throws without a current row
    [[noreturn]] void noCurrentRow() const;

    std::shared_ptr<Database> m_db;
    QString m_orderBy;
    QList<QVariantList> m_rows;
    // The id of each row of m_rows, side by side: a filter of ids walks these, not the rows.
    QList<qint64> m_ids;
    QList<int> m_view;
    AddressFilter m_filter;
    int m_pos = 0;
    bool m_deletedCurrent = false;
    bool m_adding = false;
    QVariantList m_newRow;
    QList<QPair<int, QVariant>> m_changes;
};
