/*
 * Wraps QSaveFile so that each step reports failure and the first failure ends the write: open,
 * any number of writes, then commit. fail records the first reason, sets m_failed and discards the
 * temporary, so later write and commit calls return false without touching the target. commit
 * counts bytes, flushes, syncs the descriptor, lets QSaveFile rename, then syncs the folder.
 */
#include "SafeFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

bool syncDescriptor(int fd)
{
#if defined(Q_OS_UNIX)
    if (fd < 0)
        return false;
    // Retries when interrupted; any other error fails the commit.
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        // Some file systems cannot sync; the data was still handed over whole.
        return errno == EINVAL || errno == ENOTSUP;
    }
    return true;
#else
    Q_UNUSED(fd);
    return true;
#endif
}

// Makes the rename itself durable.
void syncFolder(const QString& folder)
{
#if defined(Q_OS_UNIX)
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

SafeFile::SafeFile(const QString& target) : m_file(target) {}

bool SafeFile::fail(const QString& reason)
{
    // Only the first reason is kept.
    if (!m_failed)
        m_error = reason;
    m_failed = true;
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit(); // removes the temporary file; the target is not touched
    }
    return false;
}

bool SafeFile::open()
{
    m_written = 0;
    m_failed = false;
    m_error.clear();
    // Unbuffered: each write reaches the file at once, so a full disk shows at the write.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(m_file.errorString());
    return true;
}

bool SafeFile::write(const char* data, qint64 size)
{
    if (m_failed || !m_file.isOpen())
        return fail(QStringLiteral("not open"));
    // A zero or negative size writes nothing and is not an error.
    if (size <= 0)
        return true;
    const qint64 n = m_file.write(data, size);
    // A short count or a device error ends the write.
    if (n != size || m_file.error() != QFileDevice::NoError)
        return fail(m_file.errorString());
    m_written += n;
    return true;
}

bool SafeFile::commit()
{
    if (m_failed || !m_file.isOpen())
        return fail(m_error.isEmpty() ? QStringLiteral("not open") : m_error);
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return fail(m_file.errorString());
    // Compares the size on disk with the count kept by write.
    if (m_file.size() != m_written)
        return fail(QStringLiteral("short write"));
    if (!syncDescriptor(m_file.handle()))
        return fail(QStringLiteral("sync failed"));
    // QSaveFile has already dropped its temporary here, so fail is not called; a later commit
    // reports this same reason.
    if (!m_file.commit()) {
        m_failed = true;
        m_error = m_file.errorString();
        return false;
    }
    // The folder sync's result is not checked, because the new file is already in place.
    syncFolder(QFileInfo(m_file.fileName()).absolutePath());
    return true;
}

void SafeFile::cancel()
{
    // Records "cancelled" only when nothing failed before; otherwise the earlier reason stays.
    fail(QStringLiteral("cancelled"));
}

bool SafeFile::writeAll(const QString& target, const QByteArray& bytes)
{
    SafeFile file(target);
    // A failed step skips the rest, and QSaveFile discards an uncommitted file when file goes out
    // of scope.
    return file.open() && file.write(bytes) && file.commit();
}
