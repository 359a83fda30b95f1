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
    m_utf8 = {QByteArray()};
    m_hashes = {qHashBits("", 0)};
    m_slots.assign(1024, 0);
    m_slots[m_hashes[0] & (m_slots.size() - 1)] = 1;
}

quint32 StringPool::find(size_t hash, const char* utf8, qsizetype size) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 entry = m_slots[slot];
        if (entry == 0)
            return 0;
        const quint32 index = entry - 1;
        const QByteArray& bytes = m_utf8[index];
        if (m_hashes[index] == hash && bytes.size() == size && std::memcmp(bytes.constData(), utf8, size_t(size)) == 0)
            return entry;
    }
}

quint32 StringPool::intern(const char* utf8, qsizetype size)
{
    if (size == 0)
        return 0;
    const size_t hash = qHashBits(utf8, size_t(size));
    if (const quint32 entry = find(hash, utf8, size))
        return entry - 1;
    QByteArray bytes(utf8, size);
    return insert(hash, QString::fromUtf8(bytes), std::move(bytes));
}

quint32 StringPool::intern(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QByteArray bytes = text.toUtf8();
    const size_t hash = qHashBits(bytes.constData(), size_t(bytes.size()));
    if (const quint32 entry = find(hash, bytes.constData(), bytes.size()))
        return entry - 1;
    return insert(hash, text.toString(), std::move(bytes));
}

quint32 StringPool::insert(size_t hash, QString&& text, QByteArray&& utf8)
{
    if ((m_strings.size() + 1) * 2 > qsizetype(m_slots.size()))
        grow();
    const quint32 index = quint32(m_strings.size());
    m_strings.append(std::move(text));
    m_utf8.push_back(std::move(utf8));
    m_hashes.push_back(hash);
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = index + 1;
    return index;
}

void StringPool::grow()
{
    m_slots.assign(m_slots.size() * 2, 0);
    const size_t mask = m_slots.size() - 1;
    for (quint32 index = 0; index < m_hashes.size(); ++index) {
        size_t slot = m_hashes[index] & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = index + 1;
    }
}
