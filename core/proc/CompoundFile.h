#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// An OLE2 compound document (version 3: 512-byte sectors) holding named streams directly under its root
// storage. Streams under 4096 bytes go to the mini stream, as the format requires, so every stream reads
// back with exactly its own size.
class CompoundFile
{
public:
    // Longest stream name the directory holds, in UTF-16 units.
    static constexpr int MaxNameLength = 31;

    // False, leaving the file unchanged, for an empty name, a name that is too long, contains / \ : or !,
    // or equals (case ignored) a name already added.
    bool addStream(const QString& name, const QByteArray& data);
    qsizetype streamCount() const { return m_streams.size(); }

    // Writes the whole document at the device's current position; false when the device fails.
    bool write(QIODevice* device) const;

private:
    struct Stream
    {
        QString name;
        QByteArray data;
    };
    QList<Stream> m_streams;
};
