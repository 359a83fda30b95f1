#include "core/datalib/StringPool.h"

#include <QHashFunctions>
#include <cstring>

StringPool::StringPool()
{
    clear();
}

void StringPool::clear()
{
    m_strings = {QString()};
    m_bytes.clear();
    m_starts = {0, 0};
    m_slots.assign(1024, Slot{});
}

quint32 StringPool::find(quint32 hash, const char* utf8, qsizetype size) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& s = m_slots[slot];
        if (s.entry == 0)
            return 0;
        if (s.hash != hash)
            continue;
        const quint32 index = s.entry - 1;
        const qsizetype start = m_starts[index];
        if (m_starts[index + 1] - start == size && std::memcmp(m_bytes.constData() + start, utf8, size_t(size)) == 0)
            return s.entry;
    }
}

quint32 StringPool::intern(const char* utf8, qsizetype size)
{
    if (size == 0)
        return 0;
    const quint32 hash = quint32(qHashBits(utf8, size_t(size)));
    if (const quint32 entry = find(hash, utf8, size))
        return entry - 1;
    return insert(hash, QString::fromUtf8(utf8, size), utf8, size);
}

quint32 StringPool::intern(QStringView text)
{
    if (text.isEmpty())
        return 0;
    const QByteArray bytes = text.toUtf8();
    const quint32 hash = quint32(qHashBits(bytes.constData(), size_t(bytes.size())));
    if (const quint32 entry = find(hash, bytes.constData(), bytes.size()))
        return entry - 1;
    return insert(hash, text.toString(), bytes.constData(), bytes.size());
}

quint32 StringPool::insert(quint32 hash, QString&& text, const char* utf8, qsizetype size)
{
    if ((m_strings.size() + 1) * 2 > qsizetype(m_slots.size()))
        grow();
    const quint32 index = quint32(m_strings.size());
    m_strings.append(std::move(text));
    m_bytes.append(utf8, size);
    m_starts.push_back(m_bytes.size());
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    while (m_slots[slot].entry != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = Slot{hash, index + 1};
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
        m_slots[slot] = s;
    }
}
