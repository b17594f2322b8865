/*
 * Makes writes fail as they would on a full disk, in one of two ways. SizeLimit lowers the
 * process's soft file size limit. Tmpfs mounts a 1 MiB tmpfs over a temporary folder in a private
 * mount namespace, fills it with a filler file, then shrinks that file to leave the wanted free
 * pages. Callers construct a FullDisk, check isReady, call fillLeaving, and finish with release or
 * destruction; destruction also unmounts.
 */
#include "FullDisk.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr const char* FillerName = ".filler";
// The block size of the filler writes and the unit in which free space is handed back.
constexpr qint64 Page = 4096;

// Once per process: a private mount namespace for the calling (test) thread, so the tmpfs is
// seen by no other process and goes away with this one.
bool privateNamespace()
{
    // The static computes the result once; a failure is cached as well and is never retried.
    static const bool ok = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
        // Making every mount private keeps the later tmpfs mount from spreading into the parent
        // namespace.
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return ok;
}

// Holds the limit in force before the first lowering, so that release can restore it.
rlimit g_savedLimit {};

} // namespace

bool FullDisk::available(Kind kind)
{
    // A size limit needs no rights to mount, so it is always offered.
    if (kind == Kind::SizeLimit)
        return true;
    // The probe mounts a real tmpfs, and its destructor unmounts it again.
    FullDisk probe(kind);
    return probe.isReady();
}

FullDisk::FullDisk(Kind kind) : m_kind(kind)
{
    if (!m_mount.isValid())
        return;
    if (kind == Kind::SizeLimit) {
        m_ready = true;
        return;
    }
    if (!privateNamespace())
        return;
    const QByteArray path = QFile::encodeName(m_mount.path());
    // The tmpfs is mounted over the temporary folder itself, so files made in it from now on land
    // on the 1 MiB file system.
    m_mounted = ::mount("tmpfs", path.constData(), "tmpfs", 0, "size=1m,mode=0700") == 0;
    m_ready = m_mounted;
}

FullDisk::~FullDisk()
{
    release();
    if (m_mounted)
        ::umount2(QFile::encodeName(m_mount.path()).constData(), MNT_DETACH);
}

bool FullDisk::fillLeaving(qint64 bytes)
{
    if (!m_ready)
        return false;
    if (m_kind == Kind::SizeLimit) {
        // A write past the limit fails with EFBIG instead of raising SIGXFSZ.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is saved only on the first call, so a second call does not save the already
        // lowered limit as the one to restore.
        if (!m_limited && ::getrlimit(RLIMIT_FSIZE, &g_savedLimit) != 0)
            return false;
        rlimit limit = g_savedLimit;
        // Only the soft limit changes; the hard limit stays as it was.
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        m_limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        return m_limited;
    }
    const QByteArray filler = QFile::encodeName(filePath(QString::fromLatin1(FillerName)));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    char block[Page] = {};
    qint64 size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block, sizeof block);
        if (n > 0) {
            size += n;
            continue;
        }
        // An interrupted write is retried; any other failure or a zero-byte write counts as a full
        // disk.
        if (n < 0 && errno == EINTR)
            continue;
        break; // full
    }
    // Give back whole pages: the space a new file may take.
    const qint64 pages = bytes / Page;
    // For example, bytes = 10000 gives 2 pages, so the filler shrinks by 8192 bytes and the
    // remaining 1808 are not given back; a filler smaller than that fails.
    const bool ok = size >= pages * Page && ::ftruncate(fd, size - pages * Page) == 0;
    ::close(fd);
    return ok;
}

bool FullDisk::makeReadOnly()
{
    const QByteArray path = QFile::encodeName(m_mount.path());
    // Only a tmpfs that this object mounted can be remounted.
    return m_mounted && ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void FullDisk::release()
{
    if (m_limited) {
        ::setrlimit(RLIMIT_FSIZE, &g_savedLimit);
        m_limited = false;
    }
    if (m_mounted)
        QFile::remove(filePath(QString::fromLatin1(FillerName)));
}
