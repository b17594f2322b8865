/*
 * Takes flock locks on files through raw descriptors. openFile opens with O_CLOEXEC and O_NOFOLLOW
 * and retries on EINTR; lockNow tries an exclusive lock without waiting. A FileLock owns at most
 * one descriptor, m_fd, and holds the lock exactly while it stays open. Each locking call releases
 * first, so an object never holds two. The static helpers open, test and close a descriptor of
 * their own.
 */
#include "FileLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
int openFile(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        // With O_NOFOLLOW, a symbolic link at path makes the open fail instead of locking the file
        // it points to.
        fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool lockNow(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}
} // namespace

FileLock::~FileLock()
{
    release();
}

FileLock::FileLock(FileLock&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path))
{
    // The moved-from object is left without a descriptor, so its destructor closes nothing.
    other.m_fd = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

void FileLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd); // drops the lock
    m_fd = -1;
}

FileLock::Result FileLock::lockOpened(int fd, const QString& path)
{
    if (fd < 0)
        return Result::Failed;
    if (!lockNow(fd)) {
        // errno is read before close, which could change it. EWOULDBLOCK is what a non-blocking
        // flock sets when another descriptor holds the lock.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::Busy : Result::Failed;
    }
    m_fd = fd;
    m_path = path;
    return Result::Held;
}

FileLock::Result FileLock::tryLock(const QString& path)
{
    release();
    int fd = openFile(path, O_RDWR | O_CREAT);
    // A lock file another user made, in a folder this user may only read: reading is enough
    // to take or test the lock.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = openFile(path, O_RDONLY);
    return lockOpened(fd, path);
}

FileLock::Result FileLock::create(const QString& path)
{
    release();
    // O_EXCL makes the open fail when path exists, which lockOpened reports as Failed, not Busy.
    return lockOpened(openFile(path, O_RDWR | O_CREAT | O_EXCL), path);
}

bool FileLock::isFree(const QString& path)
{
    const int fd = openFile(path, O_RDONLY);
    // A file that is missing or cannot be opened counts as not free.
    if (fd < 0)
        return false;
    const bool free = lockNow(fd);
    ::close(fd);
    return free;
}

bool FileLock::removeIfFree(const QString& path)
{
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    // unlink runs only while this descriptor holds the lock; the close that follows drops the
    // lock.
    const bool removed = lockNow(fd) && ::unlink(QFile::encodeName(path).constData()) == 0;
    ::close(fd);
    return removed;
}
