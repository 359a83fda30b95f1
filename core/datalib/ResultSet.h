#pragma once

#include "core/datalib/StringPool.h"
#include "core/datalib/TableSource.h"
#include "core/proc/Currency.h"

#include <QDate>
#include <QVariantMap>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class ODBCConn;

// A read-only table for reports: typed columns filled straight from a statement, compact enough for a
// million rows. Integer fields are 32-bit (ids, kinds), Currency fields 64-bit ticks, dates day numbers,
// texts numbers into a pool shared by the whole set. The view shows every row in row-id order; a grid
// filters and orders them in a view of its own (RowView), and the set answers its text filters once per
// distinct text.
//
// The fields are the query's declared intent: the query's columns are read by position into them, so a
// computed column (a SUM, a difference) is read as the type its field says, never guessed from a first row.
class ResultSet : public TableSource
{
    Q_OBJECT
public:
    explicit ResultSet(const FieldList& fields, QObject* parent = nullptr);
    // A large set gives its memory back to the system as it goes (a report window closing).
    ~ResultSet() override;

    // Replaces every row with the rows of the query (named parameters as :name).
    // False, with the rows left as they were, when the query fails to run or has fewer columns than fields;
    // a query that fails after its first rows leaves the set empty.
    bool fill(ODBCConn& conn, const QString& sql, const QVariantMap& params = {});
    QString lastError() const { return m_lastError; }

    // Rows built by hand (merged reports): appended rows join the view at refresh().
    void reserve(qsizetype rows);
    int appendRow();
    // A text's number in this set, for a text that many built rows share: looked up once, set by number.
    quint32 textNumber(QStringView text) { return m_pool.intern(text); }
    void setTextNumber(int rowId, int field, quint32 number) { m_columns[size_t(field)].narrow[size_t(rowId)] = qint32(number); }
    // Takes every row of another set of the same fields (which is left empty).
    void replaceRows(ResultSet& from);
    void setNumber(int rowId, int field, qint64 value);
    void setCurrency(int rowId, int field, Currency value) { setNumber(rowId, field, value.ticks()); }
    void setText(int rowId, int field, QStringView value);
    void setDate(int rowId, int field, const QDate& value);
    void refresh();
    void clear();
    // Puts the rows in the order of fields for good (the first field, then the next among equals; stable; text
    // by its GBK bytes): row ids follow it, so it is the natural order a cleared sort returns to.
    void sortRows(std::initializer_list<int> fields);
    void sortRows(int field) { sortRows({field}); }
    // Takes the rows that pass the test out of the set, also those the view does not show; the others keep
    // their order. Row ids change. Returns how many went.
    int removeRows(const RowFilter& which);

    int rowCount() const { return m_rows; } // every row, whether the view shows it or not

    int count() const override { return m_shown; }
    int current() const override { return m_current; }
    bool setCurrent(int row) override;
    int rowIdAt(int row) const override { return row; }
    int rowOf(int rowId) const override { return rowId >= 0 && rowId < m_shown ? rowId : -1; }
    QVector<int> rowIds() const override;
    QVariant valueAt(int rowId, int field) const override;
    qint64 numberAt(int rowId, int field) const override;
    QStringView textAt(int rowId, int field) const override;
    QVector<int> sorted(QVector<int> rowIds, int field, Qt::SortOrder order) const override;
    RowFilter textFilter(int field, TextTest test) const override;
    bool prepareFilterPass() const override;

private:
    // One column: 32-bit cells for Integer, Date and Text (a pool number), 64-bit for Currency.
    struct Column
    {
        std::vector<qint32> narrow;
        std::vector<qint64> wide;
    };
    // The answers of a text filter, one per distinct text: -1 not yet asked. Kept in atomics, since a long
    // list is filtered by several threads at once; resized only from one thread, before a pass.
    class TextAnswers
    {
    public:
        void prepare(quint64 generation, quint32 texts);
        bool holds(quint64 generation, quint32 text) const { return generation == m_generation && text < m_size; }
        template <typename Test> bool answer(quint32 text, Test&& test)
        {
            qint8 known = m_known[text].load(std::memory_order_relaxed);
            if (known < 0) {
                known = test() ? 1 : 0;
                m_known[text].store(known, std::memory_order_relaxed);
            }
            return known == 1;
        }

    private:
        std::unique_ptr<std::atomic<qint8>[]> m_known;
        quint32 m_size = 0;
        quint64 m_generation = ~quint64(0);
    };
    void showRows(); // every row in the view, the current row kept where it still is
    const std::vector<quint32>& textRanks() const; // pool number -> rank of its text in GBK order

    std::vector<Column> m_columns;
    int m_rows = 0;
    StringPool m_pool;
    quint64 m_generation = 0; // counts the pools: a refill or clear starts a new one
    int m_shown = 0; // the rows in the view: built rows join it at refresh()
    int m_current = -1;
    mutable std::vector<quint32> m_ranks;
    mutable std::vector<std::weak_ptr<TextAnswers>> m_answers; // of the text filters made on this set
    QString m_lastError;
};
