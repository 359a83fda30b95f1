/*
 * Keeps texts in large UTF-16 blocks and finds them again through a hash table of slots. intern()
 * decodes, hashes and probes, and stores only on a miss; add() stores directly and leaves no slot.
 * at() answers a view into a block, which holds until clear() frees the blocks.
 */
#include "core/datalib/StringPool.h"

#include "core/proc/Utf8.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstring>

namespace {
constexpr quint32 BlockSize = 65536;

quint32 hashOf(QStringView text)
{
    return quint32(qHashBits(text.utf16(), size_t(text.size()) * sizeof(char16_t)));
}
} // namespace

StringPool::StringPool()
{
    clear();
}

void StringPool::clear()
{
    // An entry of length zero takes number 0, so the first stored text gets number 1.
    m_texts = {Text{}};
    m_blocks.clear();
    m_blockSizes.clear();
    m_used = 0;
    m_slotted = 0;
    // The slot count starts as a power of two and only doubles, so size - 1 works as a bit mask.
    m_slots.assign(1024, Slot{});
}

QStringView StringPool::at(quint32 index) const
{
    const Text& t = m_texts[index];
    if (t.length == 0)
        return {};
    return QStringView(m_blocks[t.block].get() + t.offset, qsizetype(t.length));
}

quint32 StringPool::find(quint32 hash, QStringView text) const
{
    const size_t mask = m_slots.size() - 1;
    // Linear probing ends at a free slot, and insert() keeps at least half of the slots free, so
    // the loop comes to an end.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& s = m_slots[slot];
        if (s.entry == 0)
            return 0;
        if (s.hash == hash && at(s.entry - 1) == text)
            return s.entry;
    }
}

QStringView StringPool::decoded(const char* utf8, qsizetype size, QString* fallback)
{
    // UTF-8 never decodes to more UTF-16 units than it has bytes, so this room is enough.
    m_decoded.resize(size);
    const qsizetype length = decodeUtf8(reinterpret_cast<const unsigned char*>(utf8), size, m_decoded.data());
    // Bytes the decoder refuses go through QString::fromUtf8. The caller owns the fallback string,
    // so that the view outlives this call.
    if (length >= 0)
        return QStringView(m_decoded.constData(), length);
    *fallback = QString::fromUtf8(utf8, size);
    return *fallback;
}

quint32 StringPool::intern(const char* utf8, qsizetype size)
{
    if (size == 0)
        return 0;
    QString fallback;
    return intern(decoded(utf8, size, &fallback));
}

quint32 StringPool::add(const char* utf8, qsizetype size)
{
    if (size == 0)
        return 0;
    QString fallback;
    return store(decoded(utf8, size, &fallback));
}

quint32 StringPool::intern(QStringView text)
{
    if (text.isEmpty())
        return 0;
    const quint32 hash = hashOf(text);
    if (const quint32 entry = find(hash, text))
        return entry - 1;
    return insert(hash, text);
}

quint32 StringPool::insert(quint32 hash, QStringView text)
{
    // Growing comes before the slot is chosen, as it moves the slots. With 1024 slots, the 513th
    // text (1026 > 1024) doubles them.
    if ((m_slotted + 1) * 2 > m_slots.size())
        grow();
    ++m_slotted;
    const quint32 index = store(text);
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    while (m_slots[slot].entry != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = Slot{hash, index + 1};
    return index;
}

quint32 StringPool::store(QStringView text)
{
    const quint32 length = quint32(text.size());
    // A text is never split between blocks: the rest of a full block is left unused, and a text
    // longer than BlockSize gets a block of its own length.
    if (m_blocks.empty() || m_used + length > m_blockSizes.back()) {
        const quint32 size = std::max(BlockSize, length);
        m_blocks.push_back(std::make_unique<char16_t[]>(size));
        m_blockSizes.push_back(size);
        m_used = 0;
    }
    std::memcpy(m_blocks.back().get() + m_used, text.utf16(), length * sizeof(char16_t));
    const quint32 index = quint32(m_texts.size());
    m_texts.push_back(Text{quint32(m_blocks.size() - 1), m_used, length});
    m_used += length;
    return index;
}

void StringPool::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.size() * 2, Slot{});
    const size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
        if (s.entry == 0)
            continue;
        size_t slot = s.hash & mask;
        while (m_slots[slot].entry != 0)
            slot = (slot + 1) & mask;
        // The kept hash places the entry again without reading its text.
        m_slots[slot] = s;
    }
}
