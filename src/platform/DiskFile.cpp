/*
 * Probes and flushes files with POSIX calls on Unix. On other systems lockedByOther answers false,
 * sync opens the file through QFile and flushes it, and syncFolder reports success. Every
 * descriptor opened here is closed before its function returns.
 */
#include "DiskFile.h"

#include <QFile>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {
#if defined(Q_OS_UNIX)
int openFd(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    // Retries the open while a signal interrupts it; O_CLOEXEC keeps the descriptor from passing
    // to child processes.
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
#endif
}

bool DiskFile::lockedByOther(const QString& path)
{
#if defined(Q_OS_UNIX)
    const int fd = openFd(path, O_RDONLY);
    if (fd < 0)
        return false;
    bool locked = false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0; // the whole file
    // F_GETLK reports a conflicting fcntl lock held by another process. flock locks are separate,
    // so a non-blocking shared flock is tried next and released at once when it succeeds. Only
    // EWOULDBLOCK counts as locked; any other error counts as not locked.
    if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        locked = true;
    if (!locked) {
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
            locked = errno == EWOULDBLOCK;
        else
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return locked;
#else
    Q_UNUSED(path);
    return false;
#endif
}

bool DiskFile::sync(const QString& path)
{
#if defined(Q_OS_UNIX)
    const int fd = openFd(path, O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.flush();
#endif
}

bool DiskFile::syncFolder(const QString& folder)
{
#if defined(Q_OS_UNIX)
    const int fd = openFd(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL; // some file systems cannot sync folders
    ::close(fd);
    return ok;
#else
    Q_UNUSED(folder);
    return true;
#endif
}
