#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <memory>
#include <vector>

// Distinct texts kept once: a result set of a million rows names the same goods, units and partners again
// and again, so each cell holds a number into the pool. Number 0 is the empty text. The texts lie as UTF-16
// in large blocks, so that a text costs its characters and a few numbers, not an allocation of its own.
class StringPool
{
public:
    StringPool();

    quint32 intern(const char* utf8, qsizetype size);
    quint32 intern(QStringView text);
    // A text kept without looking for it first, for a column whose texts hardly repeat (names, numbers): it
    // costs no search, and a later intern of it may give another number.
    quint32 add(const char* utf8, qsizetype size);
    QStringView at(quint32 index) const;
    quint32 size() const { return quint32(m_texts.size()); }
    void clear();

private:
    struct Text
    {
        quint32 block = 0;
        quint32 offset = 0;
        quint32 length = 0;
    };
    struct Slot
    {
        quint32 hash = 0;
        quint32 entry = 0; // text number + 1; 0 for a free slot
    };
    quint32 find(quint32 hash, QStringView text) const;
    quint32 insert(quint32 hash, QStringView text);
    quint32 store(QStringView text); // into the blocks, without a slot
    QStringView decoded(const char* utf8, qsizetype size, QString* fallback);
    void grow();

    std::vector<Text> m_texts;
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    std::vector<quint32> m_blockSizes;
    quint32 m_used = 0; // characters used in the last block
    quint32 m_slotted = 0; // texts that can be looked up
    std::vector<Slot> m_slots; // open addressing, the hash kept beside the number
    QVarLengthArray<char16_t, 256> m_decoded; // a UTF-8 text being interned, decoded
};
