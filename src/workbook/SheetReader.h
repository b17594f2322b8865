#pragma once
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

// Which cells of the active sheet a reader keeps, and when it may stop.
struct SheetRequest {
    int firstRow = 1;      // rows above it are passed over
    int firstColumn = 1;   // columns firstColumn .. firstColumn + columnCount - 1 are kept
    int columnCount = 16384;
    // Reading may end before the first row (from firstRow) whose first stopColumns kept cells
    // are all blank after trimming; 0 reads to the end of the sheet.
    int stopColumns = 0;
    // Called now and then with the share of the work done (0 to 1000); false cancels.
    std::function<bool(int permille)> progress;
};

// How an open ended.
enum class SheetOpen {
    Read, // the sheet is there
    NoFile, // the file cannot be opened
    NotWorkbook, // neither an .xlsx nor an .xls
    Damaged, // a workbook that does not hold what it says, or one too large to read
    Password, // a workbook protected by a password
    Cancelled, // progress returned false
    TooLarge, // its texts and cells would take more memory than a sheet may
};

// Thrown while a sheet is filled when the workbook holds more than a sheet may: a text longer
// than a cell's, or more than the memory budget. SheetReader::open gives it as its result.
struct SheetLimit : std::exception {
    SheetLimit(SheetOpen result, const char* why)
        : result(result),
          why(why)
    {
    }
    const char* what() const noexcept override { return why; }
    SheetOpen result;
    const char* why;
};

// One worksheet of a workbook, its cells as the texts a user sees in them: numbers as their
// date, time or zero-padding format shows them, else in the general format (whole numbers
// without ".0" or an exponent; NumberFormat.h), strings and rich text as plain
// text, a formula's cached result, TRUE and FALSE; "" for an empty cell. Rows and columns count
// from 1 and are the sheet's own, whatever the request kept.
class SheetReader {
public:
    virtual ~SheetReader() = default;

    // The text of a cell; "" outside the cells kept.
    virtual QString cellText(int row, int column) const = 0;
    // The last row that holds a kept cell; 0 for an empty sheet.
    virtual int rowCount() const = 0;

    // Reads the active sheet of the .xlsx or .xls workbook at path, told apart by its content;
    // an active sheet that holds no cells (a chart) reads as an empty sheet.
    // nullptr, with a message for the user in *error (naming the workbook by its file name) and
    // the cause in *result, unless the sheet was read. What went wrong inside goes to the log,
    // never into *error.
    static std::unique_ptr<SheetReader> open(const QString& path, const SheetRequest& request, QString* error,
                                             SheetOpen* result = nullptr);
    static std::unique_ptr<SheetReader> open(const QString& path, QString* error)
    {
        return open(path, SheetRequest(), error);
    }

    // A number as the general format shows it.
    static QString numberText(double value);
};

// Many short texts in few large blocks: far less memory than as many QStrings.
class TextPool {
public:
    // Characters in a block; no text is longer.
    static constexpr qsizetype Block = qsizetype(1) << 20;
    struct Ref {
        quint32 at = 0; // block * Block + offset
        quint32 length = 0;
    };
    Ref add(QStringView text);
    // Where the next text goes; dropBack() forgets the texts added after it.
    struct Mark {
        size_t blocks = 0;
        qsizetype used = Block;
    };
    Mark mark() const { return {m_blocks.size(), m_used}; }
    void dropBack(Mark mark)
    {
        m_blocks.resize(mark.blocks);
        m_used = mark.used;
    }
    QStringView view(Ref ref) const
    {
        return ref.length == 0 ? QStringView()
                               : QStringView(m_blocks[ref.at / Block].get() + ref.at % Block, qsizetype(ref.length));
    }
    // The memory the blocks take.
    qint64 bytes() const { return qint64(m_blocks.size()) * Block * qint64(sizeof(char16_t)); }

private:
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    qsizetype m_used = Block; // of the last block
};

// A sheet held in memory: what the workbook readers fill, keeping only the requested cells.
class SheetGrid : public SheetReader {
public:
    // The most memory the kept texts, cells and shared strings may take; past it SheetLimit
    // (SheetOpen::TooLarge) is thrown. A sheet of 1,048,576 address rows takes about 165 MB.
    static constexpr qint64 Budget = 190'000'000;

    explicit SheetGrid(const SheetRequest& request = SheetRequest());

    QString cellText(int row, int column) const override;
    int rowCount() const override;

    // Sets a cell (from 1); "" empties it. A cell outside the request is dropped. A text longer
    // than a cell holds (WorkbookWriter::MaxText) throws SheetLimit (SheetOpen::Damaged).
    void setText(int row, int column, QStringView text);
    // A text that many cells may show (a workbook's shared strings), kept once; cells are then
    // set to it by setShared(), without a copy. Each one counts against the budget, empty or not.
    TextPool::Ref addShared(QStringView text);
    QStringView shared(TextPool::Ref ref) const { return m_texts.view(ref); }
    void setShared(int row, int column, TextPool::Ref text);
    // The reader's word that no cell of a row before row follows. False once the stop row of
    // the request lies before row: the reader may stop there. Cells of the rows before the stop
    // row are still taken after it.
    bool rowsBefore(int row);
    // The row the reading stopped at (the first row from firstRow found blank in its stop
    // columns); 0 while none was found.
    int stopRow() const;
    // Forgets the rows from the stop row of the request on. progress is called now and then
    // while the rows are looked through; false from it stops, and finish returns false.
    bool finish(const std::function<bool()>& progress = {});
    // Forgets every cell set so far and the texts kept for them (shared ones stay), for a read
    // of the sheet again: whole, as no row stops it, keeping only the rows before row below,
    // the rows then picked by finish().
    void readWhole(int below = std::numeric_limits<int>::max());

    // Counts memory that a reader keeps for this sheet beside the grid (its number formats)
    // against the budget; past it SheetLimit (SheetOpen::TooLarge) is thrown.
    void charge(qint64 bytes);
    // What is counted against the budget now.
    qint64 used() const { return m_used; }

private:
    struct Cell {
        quint32 at; // of the text in the pool
        quint16 length;
        quint16 column; // from 0, counted from firstColumn
    };
    // A row's cells, by column: a run of m_cells, or a vector of its own once the row was set
    // again after a later row began.
    struct Row {
        quint32 first = 0;
        quint16 count = 0;
        bool apart = false;
    };
    const Cell* find(int row, int column) const;
    // Whether the stop columns of row (counted from firstRow) are all blank after trimming.
    bool blank(qint64 row) const;
    // Whether a cell of row (counted from firstRow) and column (from firstColumn) is taken.
    bool takes(qint64 row, qint64 column) const;
    TextPool::Ref keep(QStringView text);
    std::vector<Cell>& setApart(size_t row);
    void beginCells();

    int m_firstRow;
    int m_firstColumn;
    int m_columnCount;
    int m_stopColumns;
    int m_checked = 0; // rows before firstRow + m_checked are known not to be the stop row
    bool m_stopped = false;
    bool m_whole = false; // no stop before finish()
    qint64 m_below = std::numeric_limits<qint64>::max(); // rows from firstRow kept in a whole read
    // Of the texts and the budget before the first cell was set.
    bool m_cellsBegun = false;
    TextPool::Mark m_beforeCells;
    qint64 m_usedBeforeCells = 0;
    std::vector<Row> m_rows; // from firstRow
    std::deque<Cell> m_cells;
    std::unordered_map<size_t, std::vector<Cell>> m_apart;
    TextPool m_texts;
    qint64 m_used = 0; // against Budget
};
