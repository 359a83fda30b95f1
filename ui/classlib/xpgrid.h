#pragma once

#include "core/datalib/CursorModel.h"
#include "core/datalib/GridSnapshot.h"
#include "core/datalib/RowView.h"

#include <QColor>
#include <QTableView>
#include <functional>

class QStandardItemModel;

// The grid of every list, document and report screen: one cursor shown in columns through a view of the
// grid's own (filter, order, current row: RowView), with the header sort, the number masks, the totals row
// and the remembered column widths.
//
// Use:
//   auto* g = new xpgrid(window);              // placed on its window or a container of it
//   g->setObjectName("Xpgrid1");               // part of the remembered-settings identity
//   g->addColumn("品名规格", "Goods.GoodsName", 160);
//   g->addColumn("库存量", "Goods.GoodsStorage", 80, "T", "amount");
//   g->setautototal(true);                     // flags that Init reads: set them before Init
//   g->setRecordSource(app().Goods.get());
//   g->Init();                                 // the window calls this before its own Init
//
// Columns are numbered from 0 here; the settings file numbers them from 1. After Init a column's width and
// visibility are those of the view (setColumnWidth, setColumnHidden, columnWidth, isColumnHidden).
// Numbers are right-aligned and shown through the column's mask; Init replaces the keywords "amount" and
// "price" by the masks of AmountDec and PriceDec as they are then, so a later change of the settings reaches
// only grids created afterwards. Dates show as yyyy-MM-dd.
//
// Remembered settings: the file GridSetting.ini in the program folder (QSettings, INI format), one section
// per grid named by the decimal CRC-32 of the GBK bytes of the grid's identity: the upper-case screen file
// name, the window's object name, the object name of the grid's parent widget and the grid's own object
// name, joined without separators. The screen file name is the window's dynamic property "screenFile" when it
// has one, otherwise the window's class name (a screen class is named after its screen, e.g. `goods`). A grid
// without a parent widget, or without an object name, has no identity and remembers nothing. The identity is
// fixed at Init.
//
// Sorting: a header click sorts the grid's view by the column's field in a stable order (text by its GBK
// bytes, numbers and dates by value); a computed column sorts by the field it is computed from. The cursor
// itself keeps its order, so a shared cursor is never reordered for other windows. Before the
// ascending step, the pending changes of a record source that is a table-writing adapter (a `ca` with a
// table) are discarded, as for a list in its edit state; other cursors keep theirs.
//
// The totals row is a child window of the grid in a band of its own below the rows and above the horizontal
// scroll bar (the viewport's bottom margin); it takes no input (the mouse wheel still scrolls the grid). No empty row ends the list and no part
// of a row shows beneath the totals. Its texts follow the view: recount() runs when the source is set and
// whenever the view's rows are reset (a refill, a filter, an order), appended or removed, and once the event
// loop runs again after rows changed.
//
// A right-click on the grid does nothing.
class xpgrid : public QTableView
{
    Q_OBJECT
public:
    // Shown value of a computed column, from the value of its field (storage form, see TableSource).
    using Function = CursorModel::Function;

    struct Column
    {
        QString Caption;       // header text
        QString ControlSource; // "cursor.field", "field", or "func(cursor.field)" with Function set
        int Width = 75;        // pixels; the initial width before any remembered one
        QString Tag;           // letter T: totalled; letter S: the screen controls width and visibility
        QString InputMask;     // "amount", "price" (any case), a numeric mask such as "99999.99", or empty
        Function function;     // for a computed column: shown value from the field's value
        bool CheckBox = false; // an integer field shown as a check box, ticked by a click or the space bar
    };

    explicit xpgrid(QWidget* parent = nullptr);
    ~xpgrid() override; // stores the column settings (when Init ran and autosavesetting is true)

    // Columns, added by the screen before Init.
    int addColumn(const Column& column);
    // A column width that shows a 13-digit bar code (or as many pinyin initials) whole in the grid's font.
    int codeWidth() const;
    int addColumn(const QString& caption, const QString& controlSource, int width = 75,
                  const QString& tag = {}, const QString& inputMask = {});
    int columnCount() const { return int(m_columns.size()); }
    const Column& column(int col) const { return m_columns.at(col); }
    QString columnCaption(int col) const;
    void setColumnCaption(int col, const QString& caption);
    void setColumnTag(int col, const QString& tag);
    // The field a column shows and sums: its source after the first point, without a function around it.
    QString columnField(int col) const;
    // The mask in force: after Init the keywords are replaced by their masks ("999999999999.99").
    QString columnInputMask(int col) const { return m_columns.at(col).InputMask; }
    // Visible columns wider than 0 pixels, in column order: what an export or a print takes.
    QList<int> visibleColumns() const;
    // What an export or a print takes: the visible columns in screen order, the rows as the view shows them
    // (its filter and order), and the totals row.
    GridSnapshot snapshot() const;

    // The creation steps: restore the settings, set the masks, connect the header sort, build the totals
    // row, centre the header captions, take the window caption, move to the first row. Runs once.
    void Init();

    // The cursor shown (not owned). Assigning none, or another cursor than before, drops the sort marks and
    // the view's filter and order. The cursor's current row follows the grid's, unless the cursor is shared
    // by other windows (RowView::CurrentRow::Leaves): the grid's current row is then read from view().
    TableSource* RecordSource() const { return m_view->source(); }
    void setRecordSource(TableSource* cursor, RowView::CurrentRow current = RowView::CurrentRow::Drives);
    // The rows as the grid shows them: filter and order them here.
    RowView* view() const { return m_view; }
    CursorModel* cursorModel() const { return m_model; }
    // A cell's value: the field's value as a Currency, int, QDate or QString, or the computed value.
    QVariant cellValue(int row, int col) const { return m_model->value(row, col); }
    QString cellText(int row, int col) const { return m_model->displayText(row, col); }

    bool AllowCellSelection() const { return m_allowCellSelection; }
    void setAllowCellSelection(bool allow); // false: whole rows selected, cells read-only
    int RowHeight() const { return m_rowHeight; }
    void setRowHeight(int pixels);
    bool autosort() const { return m_autosort; }
    void setautosort(bool on) { m_autosort = on; }
    bool autototal() const { return m_autototal; }
    void setautototal(bool on) { m_autototal = on; }
    bool autosavesetting() const { return m_autosavesetting; }
    void setautosavesetting(bool on) { m_autosavesetting = on; }
    QString caption() const { return m_caption; }
    void setcaption(const QString& caption) { m_caption = caption; }
    QColor totalbackcolor() const { return m_totalBack; }
    void settotalbackcolor(const QColor& color);
    QColor totalforecolor() const { return m_totalFore; }
    void settotalforecolor(const QColor& color);

    // The totals row window (none until Init with autototal); its inner grid is named "Grid".
    QWidget* TotalGrid() const { return m_totalWindow; }
    QString totalText(int col) const; // what the totals row shows under a column

    // Sort state, as the header pictures show it.
    int sortColumn() const { return m_sortState == Unsorted ? -1 : m_sortColumn; }
    Qt::SortOrder sortOrder() const
    {
        return m_sortState == Descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    // The picture file shown in a column header (images/HeaderUp.BMP or images/HeaderDown.BMP), or empty.
    QString headerPicture(int col) const;
    // Removes the sort mark and returns the view to the cursor's natural order.
    void clearSort();

    // The sort cycle of a header click: unsorted, ascending, descending, unsorted.
    void headerclick(int col);
    // Recomputes the totals row over the rows the view shows (TableSource::total).
    void recount();
    // Rebuilds the totals row to match the columns (after a screen changes them).
    void redrawtotalgrid();
    // Copies the column widths and visibility to the totals row.
    void headerresize();

    // The settings section of this grid, empty without an identity.
    QString getid() const;
    // The settings file of every grid.
    static QString settingsFile();
    void loadsetting();
    void savesetting() const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum SortState { Unsorted, Ascending, Descending };
    void applyColumns();
    void applySelectionMode();
    void setSortMark(int col, SortState state);
    void positionTotals();
    void followCursorRow(int row);
    QString identity() const;

    QList<Column> m_columns;
    CursorModel* m_model;
    RowView* m_view;
    bool m_initialized = false;
    QString m_id; // fixed at Init: at destruction the window is already half gone
    bool m_allowCellSelection = false;
    int m_rowHeight = 20;
    bool m_autosort = true;
    bool m_autototal = false;
    bool m_recountQueued = false; // a recount after changed rows waits for the event loop
    bool m_autosavesetting = true;
    QString m_caption;
    QColor m_totalBack = QColor(255, 255, 255);
    QColor m_totalFore = QColor(0, 0, 0);
    int m_sortColumn = -1;
    SortState m_sortState = Unsorted;
    QWidget* m_totalWindow = nullptr;
    QTableView* m_totalView = nullptr;
    QStandardItemModel* m_totalModel = nullptr;
    bool m_syncingRow = false;
};
