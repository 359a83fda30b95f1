/*
 * Finds one stream of a compound document by name and returns its bytes. A Document keeps a
 * reference to the caller's bytes, which must outlive it. open() has to succeed first, because it
 * loads the sector size, the FAT, the directory and the mini stream that the lookup relies on.
 * stream() then searches the directory and passes the entry's first sector and size to chain(),
 * which gathers the data sector by sector.
 */
#include "core/proc/CompoundFileReader.h"

#include <QList>
#include <QtEndian>

namespace CompoundFileReader {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;

class Document
{
public:
    explicit Document(const QByteArray& file) : m_file(file) {}

    // Loads the tables in the order they depend on each other: sector size, FAT sector numbers,
    // FAT, then the chains that need the FAT. The 512-byte minimum covers the header fields read
    // here, the last ending at byte 511.
    bool open()
    {
        if (m_file.size() < 512 || !m_file.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
            return false;
        const int shift = u16(0x1E), miniShift = u16(0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return false;
        m_sector = 1 << shift;
        m_cutoff = u32(0x38);
        // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors << u32(0x4C + 4 * i);
        quint32 difat = u32(0x44);
        // Stops at the special values from 0xFFFFFFFB up, and after as many steps as the file has
        // sectors, so a list that links back to itself still ends.
        for (qint64 guard = 0; difat < EndOfChain - 3 && guard < sectorCount(); ++guard) {
            const qint64 at = offset(difat);
            if (at < 0)
                return false;
            // The last four bytes link to the next DIFAT sector: 512 bytes hold 127 sector numbers
            // and the link at byte 508.
            for (int i = 0; i < m_sector / 4 - 1; ++i)
                fatSectors << u32(at + 4 * i);
            difat = u32(at + m_sector - 4);
        }
        const quint32 fatCount = u32(0x2C);
        if (fatCount > quint32(fatSectors.size()))
            return false;
        for (quint32 i = 0; i < fatCount; ++i) {
            const qint64 at = offset(fatSectors[int(i)]);
            if (at < 0)
                return false;
            for (int k = 0; k < m_sector / 4; ++k)
                m_fat << u32(at + 4 * k);
        }
        const std::optional<QByteArray> directory = chain(u32(0x30), -1, m_fat, false);
        if (!directory || directory->size() < 128)
            return false;
        m_directory = *directory;
        // Entry 0, the root, locates the mini stream. If that cannot be read it stays empty: small
        // streams with data then fail, large ones can still be read.
        m_miniStream = chain(entryStart(0), entrySize(0), m_fat, false).value_or(QByteArray());
        const std::optional<QByteArray> miniFat = chain(u32(0x3C), -1, m_fat, false);
        for (qsizetype k = 0; miniFat && k + 4 <= miniFat->size(); k += 4)
            m_miniFat << qFromLittleEndian<quint32>(miniFat->constData() + k);
        return true;
    }

    std::optional<QByteArray> stream(const QString& name) const
    {
        for (qsizetype at = 0; at + 128 <= m_directory.size(); at += 128) {
            const int entry = int(at / 128);
            const int nameBytes = qFromLittleEndian<quint16>(m_directory.constData() + at + 64);
            // Type 2 marks a stream. The name length counts bytes including the closing null, so
            // 18 bytes give 18 / 2 - 1 = 8 characters.
            if (quint8(m_directory[at + 66]) != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString entryName = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(m_directory.constData() + at), nameBytes / 2 - 1);
            if (entryName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const qint64 size = entrySize(entry);
            if (size < m_cutoff)
                return chain(entryStart(entry), size, m_miniFat, true);
            return chain(entryStart(entry), size, m_fat, false);
        }
        return std::nullopt;
    }

private:
    int u16(qint64 at) const { return qFromLittleEndian<quint16>(m_file.constData() + at); }
    quint32 u32(qint64 at) const { return qFromLittleEndian<quint32>(m_file.constData() + at); }
    qint64 sectorCount() const { return m_file.size() / m_sector; }
    // The file offset of a sector, -1 when the file does not hold all of it.
    qint64 offset(quint32 sector) const
    {
        // The header takes the place of one sector: with 512-byte sectors, sector 0 starts at 512
        // and sector 2 at 1536.
        const qint64 at = (qint64(sector) + 1) * m_sector;
        return at + m_sector <= m_file.size() ? at : -1;
    }
    quint32 entryStart(int entry) const
    {
        return qFromLittleEndian<quint32>(m_directory.constData() + entry * 128 + 116);
    }
    qint64 entrySize(int entry) const
    {
        return qFromLittleEndian<quint32>(m_directory.constData() + entry * 128 + 120);
    }

    // The bytes of a chain of sectors (of the file, or of the mini stream), cut to `size` unless it is -1.
    std::optional<QByteArray> chain(quint32 first, qint64 size, const QList<quint32>& table, bool mini) const
    {
        const int unit = mini ? 64 : m_sector;
        const qint64 available = mini ? m_miniStream.size() : m_file.size();
        if (size > available)
            return std::nullopt;
        QByteArray bytes;
        quint32 sector = first;
        for (qint64 steps = 0; sector != EndOfChain && (size < 0 || bytes.size() < size); ++steps) {
            // More steps than the table has entries means a loop. A special value ends a read of
            // unknown size normally, but fails one whose size is known.
            if (sector >= quint32(table.size()) || steps > table.size())
                return size < 0 && sector >= EndOfChain - 3 ? std::optional<QByteArray>(bytes) : std::nullopt;
            const qint64 at = mini ? qint64(sector) * 64 : offset(sector);
            if (at < 0 || at + unit > available)
                return std::nullopt;
            bytes.append((mini ? m_miniStream.constData() : m_file.constData()) + at, unit);
            sector = table[int(sector)];
        }
        // A chain that ends too early is a failure. Otherwise the last sector's padding is cut:
        // 1300 bytes occupy three 512-byte sectors, and 1536 become 1300.
        if (size >= 0) {
            if (bytes.size() < size)
                return std::nullopt;
            bytes.truncate(size);
        }
        return bytes;
    }

    const QByteArray& m_file;
    int m_sector = 512;
    qint64 m_cutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
};

} // namespace

std::optional<QByteArray> stream(const QByteArray& file, const QString& name)
{
    Document document(file);
    if (!document.open())
        return std::nullopt;
    return document.stream(name);
}

} // namespace CompoundFileReader
