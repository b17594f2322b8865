#pragma once
#include <QString>

#include <exception>

// What a user is told when reading or writing the address book fails: a Chinese sentence for
// each known cause, in one place. The technical text goes to the log only.
namespace ErrorText {

enum class Cause {
    Unknown,
    ReadOnly,        // the book or its folder may not be written
    Replaced,        // the book was replaced or moved under the running program
    DiskFull,        // no room left on the disk (or the file-size limit)
    Busy,            // another program holds the book
    Damaged,         // the file is not a sound book
    TooLong,         // a text too long to store
    PatternTooLong,  // a search text too long to search with
    DiskError,       // the disk failed a read or write
};

Cause causeOf(const std::exception& e);
// The sentence for a cause; "" for Unknown.
QString sentence(Cause cause);

// Logs e with what (the operation) and returns the sentence for its cause, "" when the cause
// is not known.
QString explain(const std::exception& e, const QString& what);
// The description a message shows: the sentence for a known cause, else e's own text.
QString describe(const std::exception& e, const QString& what);

}
