/*
 * Turns a failed file or database operation into the sentence a user sees. causeOf reads an
 * exception's technical text and, for an SqliteError, its result code; causeOfError reads an errno
 * value; both give a Cause, which sentence turns into text naming the subject. explain and
 * describe log the technical text, and describe shows that text when no cause is known;
 * fileWriteFailure builds the message for a failed file write.
 */
#include "ErrorText.h"

#include "platform/RuntimeError.h"
#include "platform/SqliteDb.h"

#include <QDir>
#include <QtDebug>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace ErrorText {
namespace {

QString technicalText(const std::exception& e)
{
    // A RuntimeError's description is used in place of what(); any other exception's what() is
    // read in the local 8-bit encoding.
    if (const auto* rt = dynamic_cast<const RuntimeError*>(&e))
        return rt->description();
    return QString::fromLocal8Bit(e.what());
}

Cause fromCode(int code)
{
    // Whole extended codes are checked before masking: SQLITE_READONLY_DBMOVED would otherwise
    // mask to SQLITE_READONLY and read as ReadOnly, and SQLITE_IOERR_NOMEM would mask to
    // SQLITE_IOERR and read as DiskError although it reports a memory failure.
    switch (code) {
    case SQLITE_READONLY_DBMOVED: return Cause::Replaced;
    case SQLITE_IOERR_NOMEM: return Cause::Unknown;
    default: break;
    }
    // The low byte is the primary code, so for example SQLITE_IOERR_WRITE becomes SQLITE_IOERR and
    // then DiskError.
    switch (code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM: return Cause::ReadOnly;
    case SQLITE_FULL: return Cause::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Cause::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Cause::Damaged;
    case SQLITE_TOOBIG: return Cause::TooLong;
    case SQLITE_IOERR: return Cause::DiskError;
    default: return Cause::Unknown;
    }
}

// Texts of SQLite carried on by code that did not keep the code. A damaged file is left out:
// our own checks of a copy say so too, and there the copy is at fault, not the book.
Cause fromText(const QString& text)
{
    struct Known {
        const char* text;
        Cause cause;
    };
    static const Known known[] = {
        {"LIKE or GLOB pattern too complex", Cause::PatternTooLong},
        {"attempt to write a readonly database", Cause::ReadOnly},
        {"database or disk is full", Cause::DiskFull},
        {"No space left on device", Cause::DiskFull},
        {"database is locked", Cause::Busy},
        {"string or blob too big", Cause::TooLong},
        {"disk I/O error", Cause::DiskError},
    };
    // The first entry whose text occurs in the message wins; the match is a case-sensitive
    // substring test.
    for (const Known& k : known)
        if (text.contains(QLatin1String(k.text)))
            return k.cause;
    return Cause::Unknown;
}
} // namespace

Cause causeOfError(int error)
{
    switch (error) {
    case ENOSPC:
    // EDQUOT and EFBIG share DiskFull, whose sentence also names the file-size limit.
    case EDQUOT:
    case EFBIG: return Cause::DiskFull;
    case EROFS: return Cause::ReadOnlyDisk;
    case EACCES:
    case EPERM: return Cause::ReadOnly;
    case EBUSY:
    case ETXTBSY: return Cause::Busy;
    case EIO: return Cause::DiskError;
    default: return Cause::Unknown;
    }
}

Cause causeOf(const std::exception& e)
{
    const QString text = technicalText(e);
    // The pattern limit comes as a plain error: only its text tells it.
    if (text.contains(QLatin1String("LIKE or GLOB pattern too complex")))
        return Cause::PatternTooLong;
    // SQLite's own code decides (a trigger's message may read like anything).
    if (const auto* se = dynamic_cast<const SqliteError*>(&e))
        return fromCode(se->code());
    return fromText(text);
}

QString sentence(Cause cause)
{
    return sentence(cause, QStringLiteral("地址数据库 post.mdb"));
}

QString sentence(Cause cause, const QString& subject)
{
    switch (cause) {
    // Unknown gives an empty string, which fileWriteFailure and describe take as the sign to fall
    // back to the system's or exception's own text.
    case Cause::Unknown: return QString();
    case Cause::ReadOnly:
        return QStringLiteral("%1 或它所在的文件夹是只读的，无法写入。请检查它们的写入权限。").arg(subject);
    case Cause::ReadOnlyDisk:
        return QStringLiteral("%1 所在的磁盘是只读的，无法写入。请换一个可以写入的磁盘。").arg(subject);
    case Cause::Replaced:
        return QStringLiteral("%1 已被其他程序替换或移走，无法写入。请关闭本程序后重新打开。").arg(subject);
    case Cause::DiskFull:
        return QStringLiteral("磁盘已满（或超出了文件大小的限制），无法写入。请清理磁盘空间后再试。");
    case Cause::Busy: return QStringLiteral("%1 正被其他程序使用。请稍后再试。").arg(subject);
    case Cause::Damaged: return QStringLiteral("地址数据库文件已损坏。请从备份恢复数据库。");
    case Cause::TooLong: return QStringLiteral("文字太长，无法保存。请缩短后再试。");
    case Cause::PatternTooLong: return QStringLiteral("查找的文字太长。请输入较短的文字再查找。");
    case Cause::DiskError: return QStringLiteral("读写磁盘时出错。请检查磁盘后再试。");
    }
    // Reached only for a value outside the enum.
    return QString();
}

QString fileWriteFailure(const QString& path, int error)
{
    const QString subject = QStringLiteral("文件 ") + QDir::toNativeSeparators(path);
    qWarning("writing %s: %s", qUtf8Printable(path), std::strerror(error));
    const QString known = sentence(causeOfError(error), subject);
    // An errno with no known cause shows strerror's text after the file's name.
    if (known.isEmpty())
        return QStringLiteral("%1 无法写入：%2。").arg(subject, QString::fromLocal8Bit(std::strerror(error)));
    // Sentences without %1 (DiskFull, Damaged, TooLong, PatternTooLong, DiskError) get the subject
    // put in front: EIO gives "文件 X：读写磁盘时出错…", while EACCES already names the file and is returned
    // as is.
    return known.contains(subject) ? known : subject + QStringLiteral("：") + known;
}

QString explain(const std::exception& e, const QString& what)
{
    qWarning("%s: %s", qUtf8Printable(what), qUtf8Printable(technicalText(e)));
    return sentence(causeOf(e));
}

QString describe(const std::exception& e, const QString& what)
{
    const QString known = explain(e, what);
    if (!known.isEmpty())
        return known;
    const QString text = technicalText(e);
    // An exception that carries no text still gives the user "未知错误。".
    return text.isEmpty() ? QStringLiteral("未知错误。") : text;
}

} // namespace ErrorText
