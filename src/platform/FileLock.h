#pragma once
#include <QString>

// An exclusive whole-file lock (flock) held while the object lives. The system drops it when
// the holder ends in any way, so a lock of a program that crashed or was killed is free again;
// the descriptor is not inherited by programs started meanwhile.
class FileLock {
public:
    enum class Result {
        Held,   // this object holds the lock
        Busy,   // another open file (another process) holds it
        Failed, // the file could not be opened or made
    };

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens path (made, owner read-write and others read, when missing) and takes the lock
    // without waiting. The file is never removed: a copy that opened it before it went would
    // otherwise lock a file nobody else sees.
    Result tryLock(const QString& path);
    // Makes path, which must not exist yet (nothing is replaced), and holds its lock.
    Result create(const QString& path);
    void release();
    bool held() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

    // True when nobody holds a lock on the file at path (it can be opened and is not locked).
    static bool isFree(const QString& path);
    // Removes the file at path while holding its lock: false when another holds it, or it
    // cannot be opened or removed.
    static bool removeIfFree(const QString& path);

private:
    Result lockOpened(int fd, const QString& path);

    int m_fd = -1;
    QString m_path;
};
