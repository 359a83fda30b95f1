#pragma once

#include <QString>
#include <QStringView>
#include <QVector>
#include <vector>

// Distinct texts kept once: a result set of a million rows names the same goods, units and partners again
// and again, so each cell holds a number into the pool. Number 0 is the empty text.
class StringPool
{
public:
    StringPool();

    quint32 intern(const char* utf8, qsizetype size);
    quint32 intern(QStringView text);
    const QString& at(quint32 index) const { return m_strings.at(index); }
    quint32 size() const { return quint32(m_strings.size()); }
    void clear();

private:
    quint32 insert(size_t hash, QString&& text, QByteArray&& utf8);
    quint32 find(size_t hash, const char* utf8, qsizetype size) const;
    void grow();

    QVector<QString> m_strings;
    std::vector<QByteArray> m_utf8;  // each text's bytes, compared while filling
    std::vector<size_t> m_hashes;    // each text's hash
    std::vector<quint32> m_slots;    // open addressing: text number + 1, 0 for a free slot
};
