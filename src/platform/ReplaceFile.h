#pragma once
#include <QByteArray>
#include <QString>

// Replaces a file the way a running program can be replaced: the new content goes to a
// temporary file in the target's folder, is synced, given the old file's mode and renamed
// over the target. A link at the target is replaced, never followed. Until commit() succeeds
// the target stays as it was.
class ReplaceFile {
public:
    explicit ReplaceFile(const QString& target);
    ~ReplaceFile();
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    bool open();
    bool write(const char* data, qint64 size);
    // Syncs, sets the mode (the replaced file's; a new file gets 0755 when it starts with an
    // ELF or "#!" header, else 0644) and renames over the target.
    bool commit();
    // Drops the temporary file.
    void cancel();
    QString errorString() const { return m_error; }

private:
    bool fail(const QString& reason);

    QString m_target;
    QString m_temp;
    int m_fd = -1;
    qint64 m_written = 0;
    QByteArray m_head;
    QString m_error;
};
