/*
 * Shows one cursor as a table through a RowView of its own, so filtering and sorting leave the
 * cursor's order alone. Columns are added first; Init then restores widths, resolves the masks,
 * connects the header sort and builds the totals row, so the flags it reads must be set before it.
 * Row changes travel from the view's signals to followCursorRow and recount, while clicks and keys
 * travel back through currentChanged, with m_syncingRow stopping the echo. The totals row is a
 * second table kept aligned by headerresize, updateGeometries and positionTotals. Widths are
 * stored on destruction under an id computed in Init.
 */
#include "ui/classlib/xpgrid.h"

#include "ui/classlib/NumberCellDelegate.h"

#include "core/datalib/ca.h"
#include "core/data/AppState.h"
#include "core/proc/Gbk.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QSettings>
#include <QStandardItemModel>

#include <zlib.h>

namespace {

const QString upPicture = QStringLiteral("images/HeaderUp.BMP");
const QString downPicture = QStringLiteral("images/HeaderDown.BMP");

// A tag is a set of letters in any order and case, so "TS" and "st" both mean totalled and
// controlled by the screen.
bool tagHas(const QString& tag, QChar letter)
{
    return tag.contains(letter, Qt::CaseInsensitive);
}

QIcon picture(const QString& relative)
{
    return QIcon(QPixmap(app().resource(relative)));
}

} // namespace

xpgrid::xpgrid(QWidget* parent) : QTableView(parent), m_model(new CursorModel(this)), m_view(new RowView(this))
{
    m_model->setColumns({});
    m_model->setCursor(m_view);
    setModel(m_model);
    verticalHeader()->hide();
    // The low minimums here and on the horizontal header let setRowHeight use small heights and
    // let loadsetting restore a column to width 0.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(75);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone); // a narrow column cuts its text
    // Per-pixel horizontal scrolling lets the totals row follow the columns exactly.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Keeps the context menu event from being handled here; mousePressEvent swallows the right
    // button itself, so a right-click neither opens a menu nor moves the current row.
    setContextMenuPolicy(Qt::PreventContextMenu);
    applySelectionMode();
    // eventFilter watches the viewport's moves and resizes to keep the totals band directly below
    // it.
    viewport()->installEventFilter(this);
    // A model reset clears the selection, so the view's current row has to be selected again
    // afterwards.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { followCursorRow(m_view->current()); });
    connect(m_view, &TableSource::currentChanged, this, &xpgrid::followCursorRow);
    // The totals follow the rows the view shows, whoever changes them.
    connect(m_view, &TableSource::reset, this, &xpgrid::recount);
    connect(m_view, &TableSource::rowRemoved, this, &xpgrid::recount);
    connect(m_view, &TableSource::rowsAppended, this, &xpgrid::recount);
    // A changed row may be one of many changed in a row (a full stock-taking): summed once they are done.
    connect(m_view, &TableSource::rowChanged, this, [this] {
        // The first change queues a zero timer and the later ones find the flag already set: 500
        // changed rows in one go cost one recount, not 500.
        if (std::exchange(m_recountQueued, true))
            return;
        QTimer::singleShot(0, this, [this] {
            if (std::exchange(m_recountQueued, false)) // unless a recount came first
                recount();
        });
    });
}

// Saves only if Init ran, because only then is m_id fixed; the window's names can no longer be
// relied on at this point.
xpgrid::~xpgrid()
{
    if (m_initialized && m_autosavesetting)
        savesetting();
}

int xpgrid::codeWidth() const
{
    // With the cell's margins on both sides and the grid line.
    return fontMetrics().horizontalAdvance(QStringLiteral("6921734900012")) + 16;
}

int xpgrid::addColumn(const Column& column)
{
    // Appended before the model is told, because columnField reads m_columns at this index. The
    // mask passed on here is provisional: Init sets it again once the keywords "amount" and
    // "price" have been replaced.
    m_columns.append(column);
    const int col = int(m_columns.size()) - 1;
    m_model->appendColumn(CursorModel::Column{columnField(col), NumberMask::fromPattern(column.InputMask),
                                              column.function, column.CheckBox});
    m_model->setHeaderData(col, Qt::Horizontal, column.Caption);
    setColumnWidth(col, column.Width);
    if (m_totalWindow)
        redrawtotalgrid();
    return col;
}

int xpgrid::addColumn(const QString& caption, const QString& controlSource, int width, const QString& tag,
                      const QString& inputMask)
{
    return addColumn(Column{caption, controlSource, width, tag, inputMask, {}});
}

QString xpgrid::columnCaption(int col) const
{
    return m_model->headerData(col, Qt::Horizontal).toString();
}

void xpgrid::setColumnCaption(int col, const QString& caption)
{
    m_columns[col].Caption = caption;
    m_model->setHeaderData(col, Qt::Horizontal, caption);
}

void xpgrid::setColumnTag(int col, const QString& tag)
{
    m_columns[col].Tag = tag;
}

// Takes what follows the last opening bracket, drops the closing brackets and then the part up to
// the first point: "f(Goods.GoodsName)" becomes "Goods.GoodsName)", then "Goods.GoodsName", then
// "GoodsName". A source with neither bracket nor point is returned trimmed.
QString xpgrid::columnField(int col) const
{
    QString s = m_columns.at(col).ControlSource.trimmed();
    const qsizetype open = s.lastIndexOf(QLatin1Char('('));
    if (open >= 0) {
        s = s.mid(open + 1);
        while (s.endsWith(QLatin1Char(')')) || s.endsWith(QLatin1Char(' ')))
            s.chop(1);
    }
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    return (point >= 0 ? s.mid(point + 1) : s).trimmed();
}

QList<int> xpgrid::visibleColumns() const
{
    QList<int> cols;
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c) && columnWidth(c) > 0)
            cols.append(c);
    return cols;
}

// Collects what is on screen for an export or a print. Without a record source the result is an
// empty snapshot, and without a totals row the total texts are empty.
GridSnapshot xpgrid::snapshot() const
{
    if (!RecordSource())
        return {};
    QList<int> shown = visibleColumns();
    // visibleColumns counts in logical order; sorting by visual index gives the order in the
    // header, which differs once sections have been moved.
    std::stable_sort(shown.begin(), shown.end(), [this](int a, int b) {
        return horizontalHeader()->visualIndex(a) < horizontalHeader()->visualIndex(b);
    });
    QList<GridSnapshot::Column> columns;
    for (int c : shown)
        columns.append(GridSnapshot::Column{columnCaption(c), columnWidth(c), tagHas(m_columns.at(c).Tag, QLatin1Char('T')),
                                            m_model->columns().at(c), m_model->fieldIndex(c), totalText(c)});
    // The snapshot is given the source cursor, not the view, so the row ids listed in view order
    // are what carry the filter and the sort over to it.
    QVector<int> rowIds(m_view->count());
    for (int row = 0; row < rowIds.size(); ++row)
        rowIds[row] = m_view->rowIdAt(row);
    return GridSnapshot(*RecordSource(), std::move(columns), std::move(rowIds), m_caption);
}

// The order matters: m_id must be set before loadsetting, which uses it instead of getid() as soon
// as m_initialized is true, and the masks must be resolved before redrawtotalgrid, whose recount
// formats the sums with them.
void xpgrid::Init()
{
    if (m_initialized)
        return;
    m_initialized = true;
    m_id = getid();
    if (m_autosavesetting)
        loadsetting();
    const NumberMask amount = NumberMask::grid(app().AmountDec);
    const NumberMask price = NumberMask::grid(app().PriceDec);
    for (int c = 0; c < columnCount(); ++c) {
        QString& mask = m_columns[c].InputMask;
        if (mask.compare(QLatin1String("amount"), Qt::CaseInsensitive) == 0)
            mask = amount.pattern();
        else if (mask.compare(QLatin1String("price"), Qt::CaseInsensitive) == 0)
            mask = price.pattern();
        // Read after the keyword replacement, so a numeric pattern given by the screen and a
        // resolved keyword take the same path.
        const NumberMask columnMask = NumberMask::fromPattern(mask);
        m_model->setColumnMask(c, columnMask);
        // A delegate the screen has already set for the column is kept; the number delegate only
        // fills the gap.
        if (!columnMask.isNull() && !itemDelegateForColumn(c))
            setItemDelegateForColumn(c, new NumberCellDelegate(columnMask, this));
    }
    // The sort and totals connections are made only here, so changing autosort or autototal after
    // Init does not connect or disconnect them.
    if (m_autosort)
        connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &xpgrid::headerclick);
    horizontalHeader()->setSectionsClickable(m_autosort);
    if (m_autototal) {
        redrawtotalgrid();
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, &xpgrid::headerresize);
    }
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    if (m_caption.isEmpty())
        m_caption = window()->windowTitle();
    m_view->setCurrent(0);
}

// Assigning the same cursor again keeps the sort marks and the sort state; a different cursor or
// nullptr clears them, so that the header never shows an order belonging to the previous rows.
void xpgrid::setRecordSource(TableSource* cursor, RowView::CurrentRow current)
{
    if (!cursor || cursor != RecordSource()) {
        for (int c = 0; c < columnCount(); ++c)
            setSortMark(c, Unsorted);
        m_sortState = Unsorted;
        m_sortColumn = -1;
    }
    m_view->setSource(cursor, current);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void xpgrid::setAllowCellSelection(bool allow)
{
    m_allowCellSelection = allow;
    applySelectionMode();
}

// Cell selection and editing go together: with it on, single cells are selected and can be edited;
// with it off, whole rows are selected and both the view and the model refuse edits.
void xpgrid::applySelectionMode()
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(m_allowCellSelection ? QAbstractItemView::SelectItems
                                              : QAbstractItemView::SelectRows);
    setEditTriggers(m_allowCellSelection
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                        : QAbstractItemView::NoEditTriggers);
    m_model->setEditable(m_allowCellSelection);
    // Tab goes from cell to cell only while cells are edited; a grid of whole rows is one stop of the
    // window's tab order, which the keyboard must be able to leave.
    setTabKeyNavigation(m_allowCellSelection);
}

// The totals row uses the same height for its band and its single row, so an existing one is
// rebuilt.
void xpgrid::setRowHeight(int pixels)
{
    m_rowHeight = pixels;
    verticalHeader()->setDefaultSectionSize(pixels);
    if (m_totalWindow)
        redrawtotalgrid();
}

// The colours reach the totals row only through the style sheet that redrawtotalgrid writes, hence
// the rebuild.
void xpgrid::settotalbackcolor(const QColor& color)
{
    m_totalBack = color;
    if (m_totalWindow)
        redrawtotalgrid();
}

void xpgrid::settotalforecolor(const QColor& color)
{
    m_totalFore = color;
    if (m_totalWindow)
        redrawtotalgrid();
}

QString xpgrid::totalText(int col) const
{
    if (!m_totalModel || col < 0 || col >= m_totalModel->columnCount())
        return {};
    return m_totalModel->item(0, col)->text();
}

QString xpgrid::headerPicture(int col) const
{
    if (col != m_sortColumn || m_sortState == Unsorted)
        return {};
    return m_sortState == Ascending ? upPicture : downPicture;
}

// An invalid QVariant as decoration removes the picture, which is how Unsorted is shown.
void xpgrid::setSortMark(int col, SortState state)
{
    QVariant icon;
    if (state != Unsorted)
        icon = picture(state == Ascending ? upPicture : downPicture);
    m_model->setHeaderData(col, Qt::Horizontal, icon, Qt::DecorationRole);
}

void xpgrid::clearSort()
{
    if (m_sortColumn >= 0)
        setSortMark(m_sortColumn, Unsorted);
    m_sortState = Unsorted;
    m_sortColumn = -1;
    m_view->clearOrder();
}

// Moves one column through ascending, descending and unsorted. A click on a column whose field the
// view does not know returns before anything has changed, so the existing sort stays.
void xpgrid::headerclick(int col)
{
    if (!RecordSource() || col < 0 || col >= columnCount())
        return;
    const int field = m_view->fieldIndex(columnField(col));
    if (field < 0)
        return;
    QWidget* w = window();
    // Painting of the whole window is held back so the marks, the new order and the row move
    // appear at once; the earlier state is restored at the end in case a caller had already
    // switched updates off.
    const bool updates = w->updatesEnabled();
    w->setUpdatesEnabled(false);
    for (int c = 0; c < columnCount(); ++c)
        if (c != col)
            setSortMark(c, Unsorted);
    // Only the column sorted last continues its cycle. If column 1 is descending and column 2 is
    // clicked, the state counts as Unsorted and column 2 starts ascending.
    const SortState state = col == m_sortColumn ? m_sortState : Unsorted;
    m_sortColumn = col;
    switch (state) {
    case Unsorted:
        // An adapter's pending changes belong to an edit in progress; a sort throws them away first.
        if (auto* adapter = qobject_cast<ca*>(RecordSource()); adapter && !adapter->table.isEmpty())
            adapter->discard();
        m_view->setOrder(field, Qt::AscendingOrder);
        m_sortState = Ascending;
        break;
    case Ascending:
        m_view->setOrder(field, Qt::DescendingOrder);
        m_sortState = Descending;
        break;
    case Descending:
        m_view->clearOrder();
        m_sortState = Unsorted;
        break;
    }
    setSortMark(col, m_sortState);
    // The order has changed under the current row, so the grid goes to the first row of the new
    // order.
    m_view->setCurrent(0);
    setFocus();
    w->setUpdatesEnabled(updates);
}

// Sums the T columns over the rows of the view, so filtered-out rows do not count. All columns are
// checked before any text is written: an early return leaves the row's old texts untouched as a
// whole.
void xpgrid::recount()
{
    // Cleared before the early returns, so a direct call also cancels the queued one, whose timer
    // then finds the flag false.
    m_recountQueued = false;
    if (!m_totalModel || !RecordSource())
        return;
    const TableSource& rows = *m_view;
    QList<int> totalled;
    QList<int> fields;
    for (int c = 0; c < columnCount(); ++c) {
        if (!tagHas(m_columns.at(c).Tag, QLatin1Char('T')))
            continue;
        const int field = rows.fieldIndex(columnField(c));
        // A field that is missing or holds no number cannot be summed: the totals row keeps what it shows.
        if (field < 0)
            return;
        const FieldType type = rows.fields().at(field).type;
        if (type != FieldType::Currency && type != FieldType::Integer)
            return;
        // totalled and fields grow together: position k in one belongs to position k in the other
        // and to sums[k] below.
        totalled.append(c);
        fields.append(field);
    }
    if (totalled.isEmpty())
        return;

    // Integers and ticks both sum as 64-bit counts; an integer column's sum is converted at the end.
    const std::optional<QList<qint64>> summed = rows.totals(fields);
    if (!summed)
        return; // past the range of amounts: no sum to show
    const QList<qint64>& sums = *summed;

    bool captionPlaced = false;
    for (int c = 0; c < columnCount(); ++c) {
        QString text;
        // The caption goes into the first visible column wider than 2 pixels. With column 0 hidden
        // and column 1 at 160 pixels, column 1 gets it; if that column is itself totalled, its sum
        // replaces the caption.
        if (!captionPlaced && !isColumnHidden(c) && columnWidth(c) > 2) {
            text = QStringLiteral("合计");
            captionPlaced = true;
        }
        const qsizetype k = totalled.indexOf(c);
        if (k >= 0) {
            const bool integer = rows.fields().at(fields[k]).type == FieldType::Integer;
            const Currency sum = integer ? Currency::fromInt(sums[k]) : Currency::fromTicks(sums[k]);
            const NumberMask mask = NumberMask::fromPattern(m_columns.at(c).InputMask);
            // An integer column without a mask prints its plain count, such as 12; with a mask the
            // count is turned into a Currency first, because the mask formats amounts.
            text = integer && mask.isNull() ? QString::number(sums[k]) : mask.format(sum).trimmed();
        }
        m_totalModel->item(0, c)->setText(text);
    }
    viewport()->update();
    m_totalView->viewport()->update();
}

// Creates the totals row on the first call and brings it into line with the columns, height, font
// and colours on every call, so it may be repeated after any such change.
void xpgrid::redrawtotalgrid()
{
    if (!m_totalWindow) {
        m_totalWindow = new QWidget(this);
        m_totalWindow->setObjectName(objectName() + QStringLiteral("TotalGrid"));
        m_totalWindow->setFocusPolicy(Qt::NoFocus);
        m_totalWindow->installEventFilter(this);
        m_totalView = new QTableView(m_totalWindow);
        m_totalView->setObjectName(QStringLiteral("Grid"));
        // The row only shows texts: every mouse event reaches the window, which keeps it from the grid.
        m_totalView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_totalView->setFocusPolicy(Qt::NoFocus);
        m_totalView->setFrameShape(QFrame::NoFrame);
        m_totalView->horizontalHeader()->hide();
        m_totalView->verticalHeader()->hide();
        m_totalView->horizontalHeader()->setMinimumSectionSize(0);
        m_totalView->verticalHeader()->setMinimumSectionSize(1);
        m_totalView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_totalView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_totalView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_totalView->setSelectionMode(QAbstractItemView::NoSelection);
        m_totalView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_totalView->setShowGrid(false);
        m_totalModel = new QStandardItemModel(1, 0, m_totalView);
        m_totalView->setModel(m_totalModel);
        // One-way link: the totals row has no visible scroll bar of its own and follows the grid's
        // horizontal position.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_totalView->horizontalScrollBar(),
                &QScrollBar::setValue);
    }
    // Reserves the band now that the window and its inner table both exist; the margin change can
    // resize the viewport, and the event filter then calls positionTotals, which uses both.
    updateGeometries();
    m_totalView->hide();
    // Only missing columns get a new item and setColumnCount below drops surplus ones. Every
    // column must end up with an item, since recount writes to item(0, c) without checking it.
    for (int c = m_totalModel->columnCount(); c < columnCount(); ++c) {
        auto* item = new QStandardItem;
        item->setEditable(false);
        item->setTextAlignment(Qt::AlignCenter);
        m_totalModel->setItem(0, c, item);
    }
    m_totalModel->setColumnCount(columnCount());
    m_totalView->verticalHeader()->setDefaultSectionSize(m_rowHeight);
    m_totalView->setFont(font());

    // Vertical lines only, in the grid's line colour, where the grid draws its own.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The style returns the line colour as an int holding an ARGB value, hence the cast before it
    // becomes a QColor.
    const QColor line =
        QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    m_totalView->setStyleSheet(
        QStringLiteral("QTableView#Grid { background: %1; color: %2; border: none; }"
                       "QTableView#Grid::item { border: none; border-right: 1px solid %3; }")
            .arg(m_totalBack.name(), m_totalFore.name(), line.name()));
    m_totalWindow->setAutoFillBackground(true);
    QPalette p = m_totalWindow->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Base));
    m_totalWindow->setPalette(p);
    // Widths must be copied once the columns exist; the later steps then place the window and fill
    // in the texts.
    headerresize();
    m_totalView->show();
    positionTotals();
    m_totalWindow->show();
    recount();
}

// Runs on every section resize and copies all columns, not just the changed one. The loop stops at
// the smaller of the two column counts, as the totals model may not have caught up with a column
// just added.
void xpgrid::headerresize()
{
    if (!m_totalView)
        return;
    for (int c = 0; c < columnCount() && c < m_totalModel->columnCount(); ++c) {
        m_totalView->setColumnHidden(c, isColumnHidden(c));
        m_totalView->setColumnWidth(c, columnWidth(c));
    }
    // Set after the widths, because they determine how far the totals row can scroll.
    m_totalView->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

// Until redrawtotalgrid has created the totals window the band is 0, so a grid without totals
// keeps its full height for rows.
void xpgrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The totals row has a band of its own below the rows, so that no empty row ends the list and no part of
    // a row shows beneath the totals; scrolled to the end, the last record sits right above them. The table
    // sets the margins for its headers each time, so the band is asked for again after it.
    const QMargins margins = viewportMargins();
    const int band = m_totalWindow ? m_rowHeight : 0;
    if (margins.bottom() != band)
        setViewportMargins(margins.left(), margins.top(), margins.right(), band);
}

void xpgrid::positionTotals()
{
    if (!m_totalWindow)
        return;
    // In the band below the rows, above the horizontal scroll bar and left of the vertical one, so both stay
    // free.
    const QRect vp = viewport()->geometry();
    // QRect::bottom() is the last row of pixels inside: a viewport at top 24 with height 300 has
    // bottom 323, and the band starts at 324.
    const QRect band(vp.left(), vp.bottom() + 1, vp.width(), m_rowHeight);
    m_totalWindow->setGeometry(band);
    m_totalView->setGeometry(0, 0, band.width(), band.height());
    m_totalView->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    m_totalWindow->raise();
}

// View to grid: selects the row the view made current, or clears the selection when the row is out
// of range, as with an empty list. The flag keeps the resulting currentChanged from setting the
// view's row again.
void xpgrid::followCursorRow(int row)
{
    if (m_syncingRow)
        return;
    m_syncingRow = true;
    if (row >= 0 && row < m_model->rowCount()) {
        // Keeps the column the user is in; with no current cell it takes the first visible column,
        // or 0 when none is visible.
        const int col =
            currentIndex().isValid() ? currentIndex().column() : std::max(0, visibleColumns().value(0));
        selectionModel()->setCurrentIndex(
            m_model->index(row, col),
            QItemSelectionModel::ClearAndSelect |
                (m_allowCellSelection ? QItemSelectionModel::NoUpdate : QItemSelectionModel::Rows));
    } else {
        selectionModel()->clear();
    }
    m_syncingRow = false;
}

// Grid to view: a row chosen by mouse or keyboard becomes the view's current row. While
// m_syncingRow is set, the change came from followCursorRow and needs no answer.
void xpgrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncingRow || !current.isValid() || current.row() >= m_view->count())
        return;
    m_syncingRow = true;
    // The view may announce this change at once; followCursorRow then returns because the flag is
    // set.
    m_view->setCurrent(current.row());
    m_syncingRow = false;
}

void xpgrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

// Handles the viewport's geometry and the totals window's input. Viewport events still go on to
// the base class, which needs them itself.
bool xpgrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        positionTotals();
    } else if (watched == m_totalWindow) {
        switch (event->type()) {
        case QEvent::Wheel:
            // Passing the wheel to the viewport scrolls the rows while the pointer is over the
            // totals.
            QCoreApplication::sendEvent(viewport(), event);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
            // Consumed here, since an ignored mouse event would go on to the parent, which is the
            // grid.
            return true;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// Only the screen part is upper-cased. A grid "Xpgrid1" on a container "Page1" in an unnamed
// window of class goods gives "GOODSPage1Xpgrid1"; placed directly on a window named "w" it gives
// "GOODSwwXpgrid1", since that window is also the container. Renaming any part leads to another
// section, and the widths stored before are no longer found.
QString xpgrid::identity() const
{
    const QWidget* container = parentWidget();
    if (!container || objectName().isEmpty())
        return {};
    const QWidget* win = window();
    QString screen = win->property("screenFile").toString();
    if (screen.isEmpty())
        screen = QString::fromLatin1(win->metaObject()->className());
    return screen.toUpper() + win->objectName() + container->objectName() + objectName();
}

QString xpgrid::getid() const
{
    const QString id = identity();
    if (id.isEmpty())
        return {};
    const QByteArray bytes = Gbk::encode(id);
    // The inner call with Z_NULL returns zlib's starting value for the checksum.
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    // uLong is wider than 32 bits on some platforms; the cast fixes the type that is printed, so
    // the section name is the same decimal number on each.
    return QString::number(quint32(crc));
}

QString xpgrid::settingsFile()
{
    return app().path(QStringLiteral("GridSetting.ini"));
}

// Applies the stored value of each column not tagged S: "120" sets 120 pixels, "HIDE" in any case
// hides the column, a negative number or other text gives width 0, and a missing or empty value
// leaves the column as it was added.
void xpgrid::loadsetting()
{
    const QString id = m_initialized ? m_id : getid();
    if (id.isEmpty())
        return;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(id);
    for (int c = 0; c < columnCount(); ++c) {
        if (tagHas(m_columns.at(c).Tag, QLatin1Char('S')))
            continue;
        const QString value = settings.value(QString::number(c + 1)).toString().trimmed();
        if (value.isEmpty())
            continue;
        if (value.compare(QLatin1String("HIDE"), Qt::CaseInsensitive) == 0) {
            setColumnHidden(c, true);
            continue;
        }
        bool ok = false;
        const int width = value.toInt(&ok);
        setColumnWidth(c, ok ? std::max(0, width) : 0);
    }
}

// Writes all columns, including those tagged S that loadsetting skips. For a hidden column only
// "HIDE" is stored, not its width, so when shown again after a reload it has the width it was
// added with.
void xpgrid::savesetting() const
{
    const QString id = m_initialized ? m_id : getid();
    if (id.isEmpty())
        return;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(id);
    for (int c = 0; c < columnCount(); ++c)
        settings.setValue(QString::number(c + 1),
                          isColumnHidden(c) ? QStringLiteral("HIDE") : QString::number(columnWidth(c)));
}
