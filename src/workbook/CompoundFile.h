#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

// A compound file (the container of .xls and of password-protected .xlsx), read from its file as
// its streams are read: only the allocation tables and the directory are held. Every sector
// number, chain, size and index is checked: a damaged or hostile file gives a cause, never a read
// outside its bytes or a loop without end.
class CompoundFile {
public:
    // Larger files are not read.
    static constexpr qint64 MaxSize = qint64(256) * 1024 * 1024;
    static bool hasSignature(const QByteArray& head);

    class Stream;

    // False, with the cause in *why, when the file cannot be read or is no compound file, or its
    // header, allocation tables or directory are damaged.
    bool open(const QString& path, QString* why);
    // Whether the directory names a stream so (names compare without case).
    bool hasStream(const QString& name) const;
    // The stream, its bytes read from the file as they are asked for, through this object, which
    // outlives it; false, with the cause in *why, when there is none or its chain does not hold
    // its size.
    bool stream(const QString& name, Stream* out, QString* why);

private:
    struct Entry {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        qint64 size = 0;
    };

    // Where in the file the units (sectors, or mini sectors when mini) of the chain from start
    // lie, as many as hold size bytes; with size -1, up to the chain's end.
    bool chain(const std::vector<quint32>& table, quint32 start, qint64 size, bool mini, std::vector<qint64>* at,
               QString* why) const;
    // The bytes of a chain, held whole: the directory's and the mini allocation table's.
    bool readChain(const std::vector<quint32>& table, quint32 start, QByteArray* out, QString* why);
    bool readAt(qint64 at, char* to, qint64 n);
    const Entry* find(const QString& name) const;

    QFile m_file;
    qint64 m_size = 0; // of the file
    qint64 m_sectorSize = 512;
    qint64 m_sectorCount = 0;
    qint64 m_miniCutoff = 4096;
    std::vector<quint32> m_fat; // of the sectors in the file; no chain goes further
    std::vector<quint32> m_miniFat;
    std::vector<Entry> m_entries;
    // The root entry's stream, which holds the small streams: its size, and where each of its
    // sectors lies in the file.
    qint64 m_miniSize = 0;
    std::vector<qint64> m_miniAt;
};

// A stream of a compound file. Its bytes are read from the file in runs of adjacent sectors of
// up to 64 KB, of which it keeps the last.
class CompoundFile::Stream {
public:
    qint64 size() const { return m_size; }
    // Copies n bytes of the stream from at on into to; false when they lie outside the stream or
    // the file cannot be read.
    bool read(qint64 at, char* to, qint64 n);

private:
    friend class CompoundFile;
    bool fill(qint64 at);

    QFile* m_file = nullptr;
    qint64 m_size = 0;
    qint64 m_unit = 512; // a sector's bytes
    std::vector<qint64> m_at; // where each sector of the stream lies in the file
    QByteArray m_buffer; // bytes of the stream from m_bufferAt on
    qint64 m_bufferAt = 0;
};
