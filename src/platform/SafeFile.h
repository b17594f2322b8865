#pragma once
#include <QSaveFile>
#include <QString>

// Writes a file under a temporary name beside the target and puts it in place only once every
// byte has been written, flushed and synced. Until commit() succeeds the target stays exactly as
// it was; a SafeFile that is destroyed or fails before that leaves nothing behind.
class SafeFile {
public:
    explicit SafeFile(const QString& target);
    ~SafeFile() = default;
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    bool open();
    // False when not every byte was written; commit() then fails too.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Checks the flush and the size on disk, syncs, and renames over the target.
    // False: the temporary file is removed and the target is untouched.
    bool commit();
    // Drops what was written; the target is untouched.
    void cancel();
    QString errorString() const { return m_error; }

    // The whole content in one call.
    static bool writeAll(const QString& target, const QByteArray& bytes);

private:
    bool fail(const QString& reason);

    QSaveFile m_file;
    qint64 m_written = 0;
    bool m_failed = false;
    QString m_error;
};
