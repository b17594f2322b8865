#pragma once
#include <QByteArray>
#include <QString>

// Makes .xls workbooks byte by byte for the tests and benchmarks of the workbook reader: a BIFF8
// workbook stream of the globals and one worksheet, in a compound file of 4096-byte sectors.
class XlsBuilder {
public:
    // Little-endian numbers appended to out.
    static void put16(QByteArray& out, quint32 v);
    static void put32(QByteArray& out, quint32 v);
    // A record: its type, the size of its body, the body.
    static QByteArray record(quint16 type, const QByteArray& body = QByteArray());
    // A string as BIFF8 writes it: the count of characters (8 bits when shortCount, else 16),
    // the flags, then the characters, 8-bit when all are Latin-1 unless wide.
    static QByteArray string(const QString& text, bool shortCount = false, bool wide = false);
    // Cell records (row and column from 0) of the style index.
    static QByteArray label(int row, int column, const QString& text, int style = 0);
    static QByteArray number(int row, int column, double value, int style = 0);
    // A FORMAT record of the format id, and an XF record (a cell style) that shows that format.
    static QByteArray format(int id, const QString& code, bool wide = false);
    static QByteArray xf(int formatId);

    // The workbook stream: the globals' BOF, WINDOW1 and the sheet's BOUNDSHEET, then globals and
    // EOF; the sheet's BOF, then sheet and EOF.
    QByteArray stream() const;
    // The compound file holding stream() as "Workbook".
    QByteArray bytes() const;

    // Records of the workbook globals: formats, styles, shared strings...
    QByteArray globals;
    // Records of the worksheet: its cells.
    QByteArray sheet;
    // The stream's sectors in the file out of the order of its chain: the first half after the
    // second.
    bool scattered = false;
};
