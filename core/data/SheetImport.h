#pragma once

#include "core/proc/Currency.h"
#include "core/proc/SheetTable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppState;
class UnitOfWork;
class ca;

// Goods, recipients or suppliers from a sheet: the columns mapped to the fields by the captions of the header
// row (changeable per column), every row checked before anything is written, and the import written in one
// unit of work — every row or none. Ids are drawn as runs, pinyin initials computed, unknown categories
// created by name; a new goods with an opening quantity gets its initial-stock document through StockPosting.
// A row naming a stored goods by its item number (a partner by its name within its direction) is skipped or
// updates that row: the fields the sheet maps are overwritten (a blank cell blanks its field), the category
// only where the row names one, never the stock or the cost.
class SheetImport
{
public:
    enum class Target { Goods, Recipients, Suppliers };
    enum class Kind { Text, Quantity, Price, Category };
    enum class Existing { Skip, Update };

    struct Field
    {
        QString name;         // the field of the table
        QString caption;      // as the editor labels it
        QStringList captions; // the other captions it is known by (the list's columns)
        Kind kind = Kind::Text;
        int width = 0; // GBK bytes of a text or category name
        bool required = false;
    };

    struct Problem
    {
        int row = 0; // as the spreadsheet program numbers it
        QString reason;
    };

    struct Check
    {
        int rows = 0; // data rows below the header
        QList<Problem> problems;
        QSet<int> rowsInError; // by row number
        QStringList newCategories;
        int existing = 0; // rows naming a stored goods or partner
    };

    struct Category
    {
        QString name;
        int id = 0;
    };

    struct Summary
    {
        enum class Outcome { Imported, RowsInError, Nothing, Failed } outcome = Outcome::Nothing;
        int added = 0, updated = 0, skipped = 0, rejected = 0, categories = 0, documents = 0;
    };

    // Reads and writes on the state's connection and shared cursors; the commit is announced on its events.
    SheetImport(Target target, const SheetTable& sheet, AppState& state);

    static QList<Field> fields(Target target);
    const QList<Field>& fields() const { return m_fields; }
    Target target() const { return m_target; }

    // The header row (its index in the sheet's rows, -1 for an empty sheet): of the first rows, the one whose
    // cells name the most fields; rows above it (a title) are left out.
    int headerRow() const { return m_header; }
    QStringList headerCaptions() const;
    // Per sheet column, the field it fills (an index into fields()), or -1 for none.
    const QList<int>& mapping() const { return m_mapping; }
    // A field is filled by one column at most: mapping a field to a column takes it from any other.
    void setMapping(int column, int field);
    // The stored categories of the target (of its direction for partners), in the order of their ids.
    QList<Category> categories() const;
    // The category of rows that name none; 0 for none, which makes such rows faults.
    void setDefaultCategory(int id) { m_defaultCategory = id; }

    // Checks every row; nothing is written.
    Check check() const;

    // Checks again and writes. With rows in error and skipErrors false nothing is written (RowsInError).
    // `progress` gets the rows done of the total now and then.
    Summary write(Existing existing, bool skipErrors,
                  const std::function<void(int done, int total)>& progress = {});

private:
    struct Parsed
    {
        int number = 0;
        QVariantList values; // per field: QString (texts, category name) or Currency; null when not given
    };
    // The values of a row, or the reasons it is refused.
    Parsed parse(const SheetTable::Row& row, QStringList* reasons) const;
    // check(), keeping the rows without faults.
    Check checkRows(QList<Parsed>* accepted, const std::function<void(int, int)>& progress) const;
    int direction() const;
    QString categoryTable() const;
    std::optional<QList<Category>> readCategories() const;
    // The name to id of the stored categories; no value when they could not be read.
    std::optional<QHash<QString, int>> storedCategories() const;
    QHash<QString, int> storedKeys() const;
    int fieldIndex(const QString& name) const;
    // The header text of a column in a row of the header search, blank cells taking the text above them.
    QString caption(int row, int column) const;

    // The rows written in the open unit; `types` is the cursor of the categories it creates.
    bool writeGoods(QList<Parsed>&& rows, Existing existing, Summary& summary, UnitOfWork& unit, ca& types,
                    const std::function<void(int)>& stepped);
    bool writePartners(const QList<Parsed>& rows, Existing existing, Summary& summary, UnitOfWork& unit,
                       ca& types, const std::function<void(int)>& stepped);
    // The categories the rows name that are not stored, created in the open unit; the name to id of every
    // category of the target after.
    bool createCategories(const QList<Parsed>& rows, QHash<QString, int>* ids, Summary& summary,
                          UnitOfWork& unit, ca& types);

    Target m_target;
    const SheetTable& m_sheet;
    AppState& m_state;
    QList<Field> m_fields;
    int m_header = -1;
    QList<int> m_mapping;
    int m_defaultCategory = 0;
};
