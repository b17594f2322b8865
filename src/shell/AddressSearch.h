#pragma once
#include "AddressRecordset.h"

#include <QString>
#include <QVariantList>

class Database;

// A search of the address book by person name and company: what the search window asks for,
// as bound LIKE patterns with "%", "_" and "\" escaped, so every typed character matches itself.
struct AddressSearch {
    bool byName = true;
    bool byUnit = true;
    QString name; // as typed, not trimmed
    QString unit;

    // The WHERE condition with "?" for each pattern, and the patterns. An empty condition
    // searches nothing: the whole book is shown.
    struct Condition {
        QString where;
        QVariantList params;
        bool isEmpty() const { return where.isEmpty(); }
    };
    // A name condition when byName and name is not empty, a company condition when byUnit and
    // unit is not empty; both joined with AND.
    Condition condition() const;

    // Why the search cannot be made, in Chinese; "" when it can: a text with a NUL character
    // (LIKE would stop at it and match what does not hold it). inName tells whether the name
    // text is the refused one.
    QString refusal(bool* inName = nullptr) const;

    // "%" + the text escaped for ESCAPE '\' + "%": the values that contain the text.
    static QString containsPattern(const QString& text);

    // The filter that keeps the matching rows (none() for an empty condition). Throws
    // RuntimeError when the query fails.
    AddressFilter filter(Database& db) const;
};
