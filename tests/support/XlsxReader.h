#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Reads back what tests wrote into an .xlsx: the zip's parts, and a sheet's cells as texts.
class XlsxReader {
public:
    explicit XlsxReader(const QString& path);

    bool isValid() const { return m_valid; }
    // A part of the package ("xl/workbook.xml"); empty when missing.
    QByteArray part(const QString& name) const { return m_parts.value(name); }
    QStringList partNames() const { return m_parts.keys(); }
    // Sheet names in workbook order.
    QStringList sheetNames() const;

    struct Cell {
        QString text;
        QString type;      // the cell's t attribute ("s", "inlineStr", "" for a number ...)
        QString numberFormat; // the format code of its style ("@" text, "" general)
    };
    // Rows of sheet n (1-based, as sheetN.xml), cells by column from 0; empty cells "".
    QList<QList<Cell>> cells(int sheet = 1) const;
    QList<QStringList> texts(int sheet = 1) const;
    // Column widths of sheet n as <col> gives them: first column (from 0) -> width.
    QHash<int, double> columnWidths(int sheet = 1) const;

private:
    bool m_valid = false;
    QHash<QString, QByteArray> m_parts;
};
