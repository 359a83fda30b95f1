/*
 * Collects named streams in memory and writes them as an OLE compound file with 512-byte sectors.
 * The whole layout is worked out first: every sector number, the allocation tables and the
 * directory tree are fixed before the first byte goes out, so the device is written strictly
 * forwards and needs no seeking. The sector numbers hold only while the output follows the same
 * order as the layout.
 */
#include "core/proc/CompoundFile.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;

constexpr qsizetype SectorSize = 512;
constexpr qsizetype MiniSectorSize = 64;
// Streams shorter than this are packed into 64-byte mini sectors inside one shared mini stream;
// the others get sectors of their own.
constexpr qsizetype MiniStreamCutoff = 4096;
constexpr qsizetype IdsPerSector = SectorSize / 4;
constexpr qsizetype HeaderDifatIds = 109;
constexpr qsizetype DirEntrySize = 128;

// Rounds up: 513 bytes take 2 sectors of 512, and 0 bytes take none.
qsizetype sectorsFor(qsizetype bytes, qsizetype sectorSize)
{
    return (bytes + sectorSize - 1) / sectorSize;
}

void put16(QByteArray& b, qsizetype at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Sector ids as bytes, padded with free entries to whole sectors.
QByteArray idSectors(const std::vector<quint32>& ids)
{
    // The fill byte 0xff makes each unset id equal to FreeSect.
    QByteArray b(sectorsFor(qsizetype(ids.size()) * 4, SectorSize) * SectorSize, '\xff');
    for (size_t i = 0; i < ids.size(); ++i)
        put32(b, qsizetype(i) * 4, ids[i]);
    return b;
}

// Links consecutive sectors: start 5 and count 3 set entries 5, 6 and 7 to 6, 7 and EndOfChain.
// The table must already reach that far; a count of 0 changes nothing.
void chain(std::vector<quint32>& table, quint32 start, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        table[start + i] = i + 1 < count ? quint32(start + i + 1) : EndOfChain;
}

// The order the format prescribes for siblings in a storage: shorter names first, then by upper case.
bool nameLess(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

struct Entry
{
    quint32 left = NoStream;
    quint32 right = NoStream;
    int depth = 0;
};

// A size-balanced tree over sorted ids is complete except for its deepest level; painting that level
// red and the rest black satisfies the red-black rules the directory expects.
quint32 buildTree(const std::vector<quint32>& sorted, qsizetype lo, qsizetype hi, int depth,
                  std::vector<Entry>& entries)
{
    if (lo >= hi)
        return NoStream;
    // Four sorted ids give the third as root, the second and fourth below it, and the first alone
    // on the deepest level.
    const qsizetype mid = lo + (hi - lo) / 2;
    Entry& e = entries[sorted[mid]];
    e.depth = depth;
    e.left = buildTree(sorted, lo, mid, depth + 1, entries);
    e.right = buildTree(sorted, mid + 1, hi, depth + 1, entries);
    return sorted[mid];
}

// The name field has 64 bytes, so at most 31 UTF-16 units fit before the terminator, which the
// zero fill supplies. The length at offset 64 is in bytes and counts the terminator: "ab" gives 6.
QByteArray dirEntry(const QString& name, quint8 type, bool red, const Entry& links, quint32 child,
                    quint32 start, quint64 size)
{
    QByteArray b(DirEntrySize, '\0');
    for (qsizetype i = 0; i < name.size(); ++i)
        put16(b, i * 2, name[i].unicode());
    put16(b, 64, quint16((name.size() + 1) * 2));
    b[66] = char(type);
    b[67] = red ? 0 : 1;
    put32(b, 68, links.left);
    put32(b, 72, links.right);
    put32(b, 76, child);
    put32(b, 116, start);
    qToLittleEndian(size, b.data() + 120);
    return b;
}

// The links need NoStream because 0 would point to the root entry.
QByteArray unusedEntry()
{
    QByteArray b(DirEntrySize, '\0');
    put32(b, 68, NoStream);
    put32(b, 72, NoStream);
    put32(b, 76, NoStream);
    return b;
}

} // namespace

// A refused name leaves the list unchanged. Names differing only in case are duplicates, as the
// directory order compares them in upper case.
bool CompoundFile::addStream(const QString& name, const QByteArray& data)
{
    if (name.isEmpty() || name.size() > MaxNameLength)
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!')
            return false;
    for (const Stream& s : m_streams)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    m_streams.append({name, data});
    return true;
}

// Returns false once a write falls short; later pieces are then skipped, but bytes already written
// stay on the device.
bool CompoundFile::write(QIODevice* device) const
{
    const qsizetype n = m_streams.size();

    // Sectors in file order: large streams, the mini stream, the mini FAT, the directory, the FAT, the DIFAT.
    std::vector<quint32> start(n, EndOfChain);
    quint32 sectors = 0;
    quint32 miniSectors = 0;
    // A start counts sectors for a large stream and mini sectors for a small one: 5000 bytes take
    // 10 sectors, 100 bytes take 2 mini sectors. An empty stream keeps EndOfChain.
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype size = m_streams[i].data.size();
        if (size >= MiniStreamCutoff) {
            start[i] = sectors;
            sectors += sectorsFor(size, SectorSize);
        } else if (size > 0) {
            start[i] = miniSectors;
            miniSectors += sectorsFor(size, MiniSectorSize);
        }
    }
    const qsizetype miniStreamBytes = qsizetype(miniSectors) * MiniSectorSize;
    const quint32 miniStreamStart = miniSectors > 0 ? sectors : EndOfChain;
    const qsizetype miniStreamSectors = sectorsFor(miniStreamBytes, SectorSize);
    sectors += miniStreamSectors;
    const quint32 miniFatStart = miniSectors > 0 ? sectors : EndOfChain;
    const qsizetype miniFatSectors = sectorsFor(miniSectors, IdsPerSector);
    sectors += miniFatSectors;
    const quint32 dirStart = sectors;
    const qsizetype dirSectors = sectorsFor((n + 1) * DirEntrySize, SectorSize);
    sectors += dirSectors;

    // The FAT also maps its own sectors and those of the DIFAT that lists it.
    qsizetype fatSectors = 0, difatSectors = 0;
    // Repeats until the table has room for itself. With 128 other sectors one FAT sector seems
    // enough, but it makes 129 ids, so a second is added; 130 ids then fit.
    for (;;) {
        difatSectors =
            fatSectors > HeaderDifatIds ? sectorsFor(fatSectors - HeaderDifatIds, IdsPerSector - 1) : 0;
        const qsizetype need = sectorsFor(sectors + fatSectors + difatSectors, IdsPerSector);
        if (need <= fatSectors)
            break;
        fatSectors = need;
    }
    const quint32 fatStart = sectors;
    const quint32 difatStart = difatSectors > 0 ? quint32(fatStart + fatSectors) : EndOfChain;

    std::vector<quint32> fat(fatSectors * IdsPerSector, FreeSect);
    std::vector<quint32> miniFat;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype size = m_streams[i].data.size();
        if (size >= MiniStreamCutoff) {
            chain(fat, start[i], sectorsFor(size, SectorSize));
        } else if (size > 0) {
            miniFat.resize(start[i] + sectorsFor(size, MiniSectorSize), FreeSect);
            chain(miniFat, start[i], sectorsFor(size, MiniSectorSize));
        }
    }
    if (miniSectors > 0) {
        chain(fat, miniStreamStart, miniStreamSectors);
        chain(fat, miniFatStart, miniFatSectors);
    }
    chain(fat, dirStart, dirSectors);
    // These sectors are marked, not chained; readers find them through the DIFAT.
    for (qsizetype i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = FatSect;
    for (qsizetype i = 0; i < difatSectors; ++i)
        fat[fatStart + fatSectors + i] = DifSect;

    // Directory: the root is entry 0, stream i is entry i + 1.
    std::vector<Entry> entries(n + 1);
    std::vector<quint32> sorted(n);
    std::iota(sorted.begin(), sorted.end(), 1u);
    std::sort(sorted.begin(), sorted.end(), [this](quint32 a, quint32 b) {
        return nameLess(m_streams[a - 1].name, m_streams[b - 1].name);
    });
    const quint32 treeRoot = buildTree(sorted, 0, n, 0, entries);
    int deepest = 0;
    // A lone stream has depth 0 and stays black, as the root of a red-black tree must.
    for (qsizetype i = 1; i <= n; ++i)
        deepest = std::max(deepest, entries[i].depth);
    QByteArray directory;
    directory.reserve(dirSectors * SectorSize);
    // The root entry's start and size describe the mini stream, not data of its own.
    directory += dirEntry(QStringLiteral("Root Entry"), 5, false, Entry(), treeRoot, miniStreamStart,
                          quint64(miniStreamBytes));
    for (qsizetype i = 0; i < n; ++i) {
        const Entry& e = entries[i + 1];
        directory += dirEntry(m_streams[i].name, 2, deepest > 0 && e.depth == deepest, e, NoStream, start[i],
                              quint64(m_streams[i].data.size()));
    }
    while (directory.size() < dirSectors * SectorSize)
        directory += unusedEntry();

    QByteArray header(SectorSize, '\0');
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    std::copy(signature, signature + 8, header.data());
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    // The shifts restate the sector sizes, 2^9 = 512 and 2^6 = 64, and must change with those
    // constants.
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, quint32(fatSectors));
    put32(header, 48, dirStart);
    put32(header, 56, quint32(MiniStreamCutoff));
    put32(header, 60, miniFatStart);
    put32(header, 64, quint32(miniFatSectors));
    put32(header, 68, difatStart);
    put32(header, 72, quint32(difatSectors));
    // The 109 ids from offset 76 end exactly at byte 512.
    for (qsizetype i = 0; i < HeaderDifatIds; ++i)
        put32(header, 76 + i * 4, i < fatSectors ? quint32(fatStart + i) : FreeSect);

    // Each DIFAT sector lists 127 FAT sectors and ends with the id of the next DIFAT sector.
    std::vector<quint32> difat(difatSectors * IdsPerSector, FreeSect);
    // The last slot of each sector is skipped for the link: FAT sector 109 goes to slot 0, and
    // sector 236 (k = 127) to slot 128, the start of the second DIFAT sector.
    for (qsizetype i = HeaderDifatIds; i < fatSectors; ++i) {
        const qsizetype k = i - HeaderDifatIds;
        difat[(k / (IdsPerSector - 1)) * IdsPerSector + k % (IdsPerSector - 1)] = quint32(fatStart + i);
    }
    for (qsizetype s = 0; s < difatSectors; ++s)
        difat[s * IdsPerSector + IdsPerSector - 1] =
            s + 1 < difatSectors ? quint32(difatStart + s + 1) : EndOfChain;

    bool ok = true;
    const auto put = [&](const QByteArray& bytes) { ok = ok && device->write(bytes) == bytes.size(); };
    const QByteArray zeros(SectorSize, '\0');
    // Fills up to the next multiple of the unit: 100 bytes in units of 64 get 28 zeros. The unit
    // may not exceed SectorSize, the length of the zero block.
    const auto pad = [&](qsizetype size, qsizetype unit) {
        if (const qsizetype rest = size % unit)
            put(zeros.first(unit - rest));
    };

    put(header);
    // Large streams go first, then small ones, each group in list order, just as their starts were
    // assigned.
    for (const Stream& s : m_streams)
        if (s.data.size() >= MiniStreamCutoff) {
            put(s.data);
            pad(s.data.size(), SectorSize);
        }
    for (const Stream& s : m_streams)
        if (s.data.size() > 0 && s.data.size() < MiniStreamCutoff) {
            put(s.data);
            pad(s.data.size(), MiniSectorSize);
        }
    // Small streams end on a mini sector, so the mini stream as a whole still needs filling to a
    // full sector: 192 bytes get 320 zeros.
    pad(miniStreamBytes, SectorSize);
    put(idSectors(miniFat));
    put(directory);
    put(idSectors(fat));
    put(idSectors(difat));
    return ok;
}
