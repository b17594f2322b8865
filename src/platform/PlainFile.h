#pragma once
#include <QByteArray>
#include <QString>

// A file written straight through to the system, each failure kept as the system's error
// number so a message can name the cause (a full disk, a read-only disk ...).
class PlainFile {
public:
    PlainFile() = default;
    ~PlainFile() { close(); }
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;

    // Opens path for writing, made when missing, emptied or appended to.
    bool open(const QString& path, bool append);
    // Every byte or false.
    bool write(const QByteArray& bytes);
    // True when nothing was open. A file system that writes late may report a full disk only here.
    bool close();
    // The error number of the last call that failed (0: none).
    int error() const { return m_error; }

    // Removes path; 0 when it is gone (or was never there), else the error number.
    static int remove(const QString& path);

private:
    int m_fd = -1;
    int m_error = 0;
};
