#pragma once
#include <QString>

// File-system facts the database code needs beyond Qt: locks held by other programs and
// flushing data to the disk.
namespace DiskFile {
// True when another process holds a lock on the file (a byte-range lock or a whole-file lock).
bool lockedByOther(const QString& path);
// Flushes the file's data to the disk; false when that fails.
bool sync(const QString& path);
// Flushes a folder's entries (a rename in it) to the disk; false when that fails.
bool syncFolder(const QString& folder);
}
