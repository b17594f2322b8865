#pragma once
#include <QString>

#include <exception>

// What a user is told when reading or writing the address book (or another file) fails: a
// Chinese sentence for each known cause, in one place. The technical text goes to the log only.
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
    ReadOnlyDisk,    // the whole disk is mounted read-only
};

Cause causeOf(const std::exception& e);
// The cause of a failed system call on a file, from its errno value.
Cause causeOfError(int error);
// The sentence for a cause when the address book was being written; "" for Unknown.
QString sentence(Cause cause);
// The same when `subject` (as a user names it: "文件 /a/b.exe") was being written.
QString sentence(Cause cause, const QString& subject);
// What a user is told when writing the file at `path` failed with errno `error`: the file and
// its cause, the system's own text where the cause is none of the above.
QString fileWriteFailure(const QString& path, int error);

// Logs e with what (the operation) and returns the sentence for its cause, "" when the cause
// is not known.
QString explain(const std::exception& e, const QString& what);
// The description a message shows: the sentence for a known cause, else e's own text.
QString describe(const std::exception& e, const QString& what);

}
