#pragma once
#include <QString>
#include <QTemporaryDir>

// A folder whose file system runs full while a writer works in it.
// Tmpfs: a small tmpfs mounted in a private mount namespace of the test process (needs the
// right to mount; available() says whether it works here), filled up to a chosen number of
// free bytes (in whole pages). SizeLimit: an ordinary folder with the process's file size
// limit set, so every write past the chosen byte of a file fails as on a full disk.
class FullDisk {
public:
    enum class Kind { Tmpfs, SizeLimit };

    static bool available(Kind kind);
    static const char* name(Kind kind) { return kind == Kind::Tmpfs ? "tmpfs" : "size limit"; }

    explicit FullDisk(Kind kind);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isReady() const { return m_ready; }
    QString folder() const { return m_mount.path(); }
    QString filePath(const QString& name) const { return m_mount.filePath(name); }

    // From now on a new file gets at most `bytes` bytes before writes fail.
    bool fillLeaving(qint64 bytes);
    // Space again.
    void release();
    // Tmpfs: the file system mounted read-only from now on, as a locked or damaged disk is.
    bool makeReadOnly();

private:
    Kind m_kind;
    QTemporaryDir m_mount;
    bool m_ready = false;
    bool m_mounted = false;
    bool m_limited = false;
};
