/*
 * Writes files through POSIX open, write and close, retrying any call an interrupt breaks off.
 * Each failure's errno is kept in m_error so callers can report the cause.
 */
#include "PlainFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool PlainFile::open(const QString& path, bool append)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    do
        m_fd = ::open(name.constData(), flags, 0666);
    while (m_fd < 0 && errno == EINTR);
    m_error = m_fd < 0 ? errno : 0;
    return m_fd >= 0;
}

bool PlainFile::write(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes no bytes would loop forever, so it is recorded as ENOSPC.
        if (n <= 0) {
            m_error = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

bool PlainFile::close()
{
    if (m_fd < 0)
        return true;
    // EINTR counts as closed, and m_fd is reset either way, so the descriptor is never closed
    // twice.
    const bool ok = ::close(m_fd) == 0 || errno == EINTR;
    if (!ok)
        m_error = errno;
    m_fd = -1;
    return ok;
}

int PlainFile::remove(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}
