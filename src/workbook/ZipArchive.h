#pragma once
#include <QFile>
#include <QHash>
#include <QString>

#include <functional>

// Reads the entries of a zip file (stored or deflated) as streams. Every size and offset of the
// directory is checked against the file; an entry inflates only up to the size the directory
// gives it and never past a limit the caller sets, whatever the compressed data would make.
class ZipArchive {
public:
    enum class Result {
        Ok,
        Missing,   // no entry of that name
        Damaged,   // the zip does not hold what its directory says
        TooLarge,  // the entry is larger than the limit
        Cancelled, // the sink or the progress said stop
    };

    // Reads the directory. False, with the reason in *why, when path is not a whole zip file.
    bool open(const QString& path, QString* why);

    bool contains(const QString& name) const { return m_entries.contains(name); }
    // The entry's name as stored, found regardless of case; name itself when there is none.
    QString nameOf(const QString& name) const;
    // The size of the zip file.
    qint64 fileSize() const { return m_fileSize; }
    // The entry's size as the directory gives it, packed and unpacked; -1 when missing.
    qint64 packedSize(const QString& name) const;
    qint64 size(const QString& name) const;

    // Unpacks the entry into sink, a piece at a time; sink returns false to stop (Cancelled).
    // consumed(n) tells how many packed bytes were read so far and also returns false to stop.
    Result read(const QString& name, qint64 limit, const std::function<bool(const char*, qsizetype)>& sink,
                QString* why, const std::function<bool(qint64)>& consumed = {});
    // The whole entry; Ok only when it was read whole.
    Result readAll(const QString& name, qint64 limit, QByteArray* out, QString* why,
                   const std::function<bool(qint64)>& consumed = {});

private:
    struct Entry {
        qint64 header = 0; // offset of the local header
        qint64 packed = 0;
        qint64 size = 0;
        quint32 crc = 0;
        int method = 0;
        quint16 flags = 0;
    };
    QFile m_file;
    qint64 m_fileSize = 0;
    QHash<QString, Entry> m_entries;
    QHash<QString, QString> m_folded; // case-folded name -> name as stored
};
