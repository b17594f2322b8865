#pragma once
#include <QByteArray>
#include <QString>

#include <vector>

// A compound file (the container of .xls and of password-protected .xlsx) held in memory. Every
// sector number, chain, size and index is checked: a damaged or hostile file gives a cause,
// never a read outside its bytes or a loop without end.
class CompoundFile {
public:
    // Larger files are not read.
    static constexpr qint64 MaxSize = qint64(256) * 1024 * 1024;
    static bool hasSignature(const QByteArray& head);

    // False, with the cause in *why, when data is no compound file or its header, allocation
    // tables or directory are damaged.
    bool open(const QByteArray& data, QString* why);
    // Whether the directory names a stream so (names compare without case).
    bool hasStream(const QString& name) const;
    // The bytes of the stream; false, with the cause in *why, when there is none or its chain
    // does not hold its size.
    bool stream(const QString& name, QByteArray* out, QString* why) const;

private:
    struct Entry {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        qint64 size = 0;
    };

    bool readChain(const std::vector<quint32>& table, quint32 start, qint64 size, bool mini, QByteArray* out,
                   QString* why) const;
    const Entry* find(const QString& name) const;

    QByteArray m_data;
    qint64 m_sectorSize = 512;
    qint64 m_sectorCount = 0;
    qint64 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_mini; // the root entry's stream, which holds the small streams
};
