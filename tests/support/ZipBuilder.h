#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// Makes zip files byte by byte, honest or not, for the tests and benchmarks of the workbook
// reader: each entry's packed bytes and what the directory says of them can be set apart.
class ZipBuilder {
public:
    struct Entry {
        QString name;
        QByteArray packed;
        quint32 crc = 0;
        qint64 size = 0; // unpacked, as the directory gives it
        int method = 8;  // 0 stored, 8 deflated
    };

    // An entry holding data, deflated unless stored.
    Entry& add(const QString& name, const QByteArray& data, bool deflate = true);
    // A deflated entry of head, piece repeated times times and tail, made without ever holding it unpacked:
    // a few kilobytes can stand for gigabytes.
    Entry& addRepeated(const QString& name, const QByteArray& head, const QByteArray& piece, qint64 times,
                       const QByteArray& tail);

    QByteArray bytes() const;
    bool write(const QString& path) const;

    // A minimal workbook: one sheet with the given sheetData rows, shared strings when given.
    static ZipBuilder workbook(const QByteArray& sheetData, const QByteArray& sharedStrings = QByteArray(),
                               bool deflate = true);
    // Relates the styles part "xl/styles.xml" to the workbook of workbook(), whose part the
    // caller adds.
    void relateStyles();

    QList<Entry> entries;
    // Sizes and offsets in the directory in their 64-bit form, as some writers always give them.
    bool zip64 = false;
};

// Workbooks a few megabytes on disk that unpack to hundreds of megabytes or gigabytes, each with
// what an import of it should do. Those that can be read hold one address, the first row of the
// active sheet: Address as the book stores it.
struct LargeWorkbook {
    enum class Outcome { Imported, Damaged, TooLarge };
    static const char* const Address;
    static QList<LargeWorkbook> all();

    // Writes the workbook: the .xls bytes when there are some, else the zip.
    bool write(const QString& path) const;
    // ".xls" or ".xlsx", as the file is.
    QString suffix() const;

    const char* name;
    ZipBuilder zip;
    Outcome outcome;
    QByteArray xls = {}; // an .xls workbook in place of the zip
    int addresses = 1; // rows an import of it stores, each Address
};
