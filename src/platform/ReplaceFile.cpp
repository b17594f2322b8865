/*
 * Replaces a file through a temporary file opened by descriptor. open creates the temporary beside
 * the target, write appends to it, and commit syncs it, sets its mode and renames it over the
 * target; cancel or the destructor removes it. A write or commit without a successful open fails
 * with "not open". Failures go through fail, which keeps the first reason and removes the
 * temporary, so another open is needed afterwards. Outside Unix, open, write and commit return
 * false.
 */
#include "ReplaceFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The target is made absolute at once, so a later change of working directory does not move it.
ReplaceFile::ReplaceFile(const QString& target) : m_target(QFileInfo(target).absoluteFilePath()) {}

ReplaceFile::~ReplaceFile()
{
    cancel();
}

bool ReplaceFile::fail(const QString& reason)
{
    // Only the first reason is kept, so errorString shows the cause rather than what followed it.
    if (m_error.isEmpty())
        m_error = reason;
    cancel();
    return false;
}

void ReplaceFile::cancel()
{
#if defined(Q_OS_UNIX)
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Removal is by name. After a successful commit m_temp is empty, so the renamed target is not
    // removed.
    if (!m_temp.isEmpty())
        ::unlink(QFile::encodeName(m_temp).constData());
#endif
    m_temp.clear();
}

bool ReplaceFile::open()
{
    m_error.clear();
    m_written = 0;
    m_head.clear();
#if defined(Q_OS_UNIX)
    const QFileInfo info(m_target);
    QByteArray pattern = QFile::encodeName(
        QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".new-XXXXXX")));
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_temp = QFile::decodeName(pattern);
    return true;
#else
    return fail(QStringLiteral("not supported"));
#endif
}

bool ReplaceFile::write(const char* data, qint64 size)
{
#if defined(Q_OS_UNIX)
    if (m_fd < 0)
        return fail(QStringLiteral("not open"));
    // Collects the first four bytes, across calls, so commit can recognise an ELF or "#!" header.
    if (m_head.size() < 4)
        m_head.append(data, qMin<qint64>(size, 4 - m_head.size()));
    while (size > 0) {
        // ::write may take fewer bytes than asked, so the loop continues until all are written and
        // retries when interrupted.
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
        data += n;
        size -= n;
        m_written += n;
    }
    return true;
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
    return false;
#endif
}

bool ReplaceFile::commit()
{
#if defined(Q_OS_UNIX)
    if (m_fd < 0)
        return fail(QStringLiteral("not open"));
    struct stat st {};
    // The size on disk must equal the counted bytes.
    if (::fstat(m_fd, &st) != 0 || st.st_size != m_written)
        return fail(QStringLiteral("short write"));
    // File systems that cannot sync report EINVAL or ENOTSUP, and that is not treated as a
    // failure.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));

    mode_t mode = 0644;
    struct stat old {};
    const QByteArray target = QFile::encodeName(m_target);
    // lstat does not follow a link, so only a regular file passes on its mode; an existing 0600
    // file keeps 0600.
    if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    else if (m_head.startsWith("\x7f" "ELF") || m_head.startsWith("#!"))
        mode = 0755;
    if (::fchmod(m_fd, mode) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // m_fd is cleared before fail so cancel does not close the descriptor a second time.
    if (::close(m_fd) != 0) {
        m_fd = -1;
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    m_fd = -1;
    if (::rename(QFile::encodeName(m_temp).constData(), target.constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Cleared at once, so a later cancel or the destructor leaves the new target in place.
    m_temp.clear();
    const int dir = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncs the folder so the rename itself persists; a failure here is ignored because the file
    // is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
#else
    return fail(QStringLiteral("not supported"));
#endif
}
