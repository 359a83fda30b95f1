#pragma once

#include <QByteArray>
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
    struct Slot
    {
        quint32 hash = 0;
        quint32 entry = 0; // text number + 1; 0 for a free slot
    };
    quint32 insert(quint32 hash, QString&& text, const char* utf8, qsizetype size);
    quint32 find(quint32 hash, const char* utf8, qsizetype size) const;
    void grow();

    QVector<QString> m_strings;
    QByteArray m_bytes;                // every text's UTF-8, one after the other, compared while filling
    std::vector<qsizetype> m_starts;   // where each text's bytes begin in m_bytes; one more for the end
    std::vector<Slot> m_slots;         // open addressing, the hash kept beside the number
};
