/*
 * Shows a report template as a stack of bands and turns mouse and key input into requests to
 * change it. The definition is read here but not altered: selections, moves, sizes and deletions
 * go out as signals, and the owner answers through setSelection and setDefinition. During a drag
 * the new geometry lives in m_liveUnits, which liveHeight and objectRect use in place of the
 * stored values, so painting and hit tests follow the mouse. Geometry is kept in report units and
 * turned into pixels by m_scale.
 */
#include "ui/report/DesignPage.h"

#include "ui/report/BarcodeSymbol.h"
#include "ui/report/ReportPainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace report {

namespace {

constexpr int Margin = 8; // around the page on the widget
constexpr int Gap = 6;    // between a band and the next strip
constexpr int Handle = 7; // the resize square, in pixels
constexpr int Grip = 3;   // how near a band's lower edge or a thin object the mouse must be

QString bandName(BandKind kind)
{
    switch (kind) {
    case BandKind::PageHeader:
        return QStringLiteral("页眉带区");
    case BandKind::Detail:
        return QStringLiteral("明细带区（每行一次）");
    case BandKind::Summary:
        return QStringLiteral("汇总带区（末行之后）");
    case BandKind::PageFooter:
        return QStringLiteral("页脚带区");
    }
    return {};
}

QRect handleOf(const QRect& r)
{
    // QRect::right() is the last pixel inside, so for a right edge at 100 the square covers 95 to
    // 101, one pixel beyond the object.
    return QRect(r.right() - Handle + 2, r.bottom() - Handle + 2, Handle, Handle);
}

} // namespace

DesignPage::DesignPage(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // over an edge or handle.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("模板页面"));
    setAccessibleDescription(
        QStringLiteral("Tab 选择下一个对象，方向键移动，Shift+方向键改变大小，Delete 删除，"
                       "Ctrl+Tab 离开页面"));
}

// Keeps the pointer, not a copy, so the definition must outlive its use here. A running drag is
// dropped because its geometry belongs to the old definition. The selection stays, so the owner
// must set one that exists in the new definition before further input arrives.
void DesignPage::setDefinition(const ReportDefinition* definition)
{
    m_definition = definition;
    m_drag = Drag::None;
    updateGeometry();
    resize(sizeHint());
    update();
}

void DesignPage::setSelection(int band, int object)
{
    m_band = band;
    m_object = object;
    update();
}

// Gives indexes into the definition's bands, sorted by the value of their kind, so callers can
// pass them straight on in signals. Bands of the same kind keep their stored order.
std::vector<int> DesignPage::bandOrder() const
{
    std::vector<int> order;
    if (!m_definition)
        return order;
    for (int i = 0; i < int(m_definition->bands.size()); ++i)
        order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return int(m_definition->bands[a].kind) < int(m_definition->bands[b].kind);
    });
    return order;
}

// The dragged band is recognised by m_band, so the owner must have answered selectionRequested
// with setSelection before the first move.
int DesignPage::liveHeight(int band) const
{
    if (m_drag == Drag::Band && band == m_band)
        return m_liveUnits.height();
    return m_definition->bands[band].height;
}

// The top of the band's title strip, not of its area. If the first band is 100 pixels high, the
// second strip starts at 8 + StripPixels + 100 + 6.
int DesignPage::bandTop(int band) const
{
    int y = Margin;
    for (int b : bandOrder()) {
        if (b == band)
            return y;
        y += StripPixels + qRound(liveHeight(b) * m_scale) + Gap;
    }
    return y;
}

QRect DesignPage::bandArea(int band) const
{
    if (!m_definition || band < 0 || band >= int(m_definition->bands.size()))
        return {};
    // The page size is stored upright, so a landscape page is as wide as pageHeight.
    const int width = m_definition->landscape ? m_definition->pageHeight : m_definition->pageWidth;
    return QRect(Margin, bandTop(band) + StripPixels, qRound(width * m_scale),
                 std::max(1, qRound(liveHeight(band) * m_scale)));
}

// The units count from the band's upper left corner. At least one pixel is kept each way, so that
// a line of no thickness can still be seen and hit.
QRect DesignPage::pixels(int band, const QRect& units) const
{
    const QRect area = bandArea(band);
    return QRect(area.left() + qRound(units.left() * m_scale), area.top() + qRound(units.top() * m_scale),
                 std::max(1, qRound(units.width() * m_scale)), std::max(1, qRound(units.height() * m_scale)));
}

QRect DesignPage::objectRect(int band, int object) const
{
    const bool live =
        (m_drag == Drag::Move || m_drag == Drag::Resize) && band == m_band && object == m_object;
    return pixels(band, live ? m_liveUnits : unitsOf(m_definition->bands[band].objects[object]));
}

QSize DesignPage::sizeHint() const
{
    if (!m_definition)
        return QSize(400, 300);
    int bottom = Margin;
    for (int b : bandOrder())
        bottom = bandArea(b).bottom() + Gap;
    // The bands share one width, so the first one serves for the right edge.
    return QSize(bandArea(0).right() + Margin, bottom + Margin);
}

void DesignPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xc8, 0xcc, 0xd2));
    if (!m_definition)
        return;
    for (int b : bandOrder()) {
        const ReportBand& band = m_definition->bands[b];
        const QRect area = bandArea(b);
        const QRect strip(area.left(), area.top() - StripPixels, area.width(), StripPixels);
        p.fillRect(strip, b == m_band ? QColor(0xc6, 0xda, 0xf2) : QColor(0xe6, 0xe8, 0xeb));
        p.setPen(QColor(0x30, 0x30, 0x30));
        p.drawText(strip.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1    高 %2 毫米")
                       .arg(bandName(band.kind))
                       .arg(liveHeight(b) / UnitsPerMillimetre, 0, 'f', 1));
        p.fillRect(area, Qt::white);
        p.save();
        // Cuts off whatever reaches beyond the band, so that it does not cover the next strip.
        p.setClipRect(area);
        for (int o = 0; o < int(band.objects.size()); ++o)
            paintObject(p, band.objects[o], objectRect(b, o), b == m_band && o == m_object);
        p.restore();
    }
}

void DesignPage::paintObject(QPainter& p, const ReportObject& o, const QRect& r, bool selected) const
{
    // Points become report units and then pixels: where an inch takes 96 pixels, a pen of 1.5
    // points is 2 pixels wide. Thinner pens are held at one pixel.
    const qreal penPixels = std::max<qreal>(1.0, o.penPoints * UnitsPerInch / 72.0 * m_scale);
    switch (o.kind) {
    case ObjectKind::Text:
    case ObjectKind::Field: {
        QFont font = ReportPainter::font(o.font);
        // A pixel size ties the text to the page's scale instead of the screen's resolution; at 96
        // pixels to the inch, 12 points give 16.
        font.setPixelSize(std::max(1, qRound(o.font.pointSize * UnitsPerInch / 72.0 * m_scale)));
        p.setFont(font);
        if (o.kind == ObjectKind::Field) {
            p.fillRect(r, QColor(0xe8, 0xf0, 0xfb));
            p.setPen(QColor(0x10, 0x3c, 0x8c));
        } else {
            p.setPen(Qt::black);
        }
        const QString shown = o.kind == ObjectKind::Text ? o.text
                              : o.total                  ? QStringLiteral("[合计 %1]").arg(o.text)
                                                         : QStringLiteral("[%1]").arg(o.text);
        p.drawText(r, int(o.alignment), shown);
        break;
    }
    case ObjectKind::Line:
        p.setPen(QPen(Qt::black, penPixels));
        // The longer side decides the direction, and equal sides count as horizontal.
        if (o.width >= o.height)
            p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
        else
            p.drawLine(r.center().x(), r.top(), r.center().x(), r.bottom());
        break;
    case ObjectKind::Rectangle:
        p.setPen(QPen(Qt::black, penPixels));
        // drawRect with a pen reaches one pixel beyond the rectangle's width and height, hence the
        // adjustment.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    case ObjectKind::Barcode: {
        // A sample of the symbology, so that the size can be judged; the value's name over it.
        static const QString samples[] = {QStringLiteral("6901234567892"), QStringLiteral("96385074"),
                                          QStringLiteral("A001-128"), QStringLiteral("A001")};
        QFont font = ReportPainter::font(o.font);
        font.setPixelSize(std::max(1, qRound(o.font.pointSize * UnitsPerInch / 72.0 * m_scale)));
        // The samples are indexed by the symbology's value, so their order must match the enum and
        // a new symbology needs its own. The EAN samples carry right check digits; otherwise paint
        // would show text instead of bars.
        BarcodeSymbol::paint(p, r, o.symbology, samples[int(o.symbology)], font);
        // BarcodeSymbol::paint restores the painter on return, so the font has to be set here for
        // the name.
        p.setFont(font);
        const QString name = QStringLiteral("[%1]").arg(o.text);
        p.fillRect(p.boundingRect(r, Qt::AlignLeft | Qt::AlignTop, name), QColor(0xe8, 0xf0, 0xfb));
        p.setPen(QColor(0x10, 0x3c, 0x8c));
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop, name);
        break;
    }
    case ObjectKind::Picture:
        p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("图片 %1").arg(o.text));
        break;
    }
    if (selected) {
        p.setPen(QPen(QColor(0x1a, 0x66, 0xd9), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // Runs one pixel outside the object: for pixels 10 to 29 the frame lies on 9 and 30.
        p.drawRect(r.adjusted(-1, -1, 0, 0));
        p.fillRect(handleOf(r), QColor(0x1a, 0x66, 0xd9));
    }
}

// The order of the tests decides what a press means where targets overlap. The selected object's
// handle comes first because it lies on the object and would otherwise start a move; band edges
// come before objects, so that an object on the edge cannot block resizing the band. A press that
// hits nothing leaves the selection alone.
void DesignPage::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (!m_definition || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    m_pressAt = at;
    if (m_band >= 0 && m_object >= 0 &&
        handleOf(objectRect(m_band, m_object)).adjusted(-1, -1, 1, 1).contains(at)) {
        m_drag = Drag::Resize;
        m_startUnits = m_liveUnits = unitsOf(m_definition->bands[m_band].objects[m_object]);
        return;
    }
    const std::vector<int> order = bandOrder();
    for (int b : order) {
        const QRect area = bandArea(b);
        if (at.x() >= area.left() && at.x() <= area.right() && std::abs(at.y() - area.bottom()) <= Grip) {
            emit selectionRequested(b, -1);
            m_drag = Drag::Band;
            // For a band only the height of this rectangle counts.
            m_startUnits = m_liveUnits = QRect(0, 0, 0, m_definition->bands[b].height);
            return;
        }
    }
    for (int b : order) {
        const auto& objects = m_definition->bands[b].objects;
        // Backwards, because later objects are painted over earlier ones and the topmost should be
        // taken. The grip makes a line one pixel thick seven pixels wide for the mouse.
        for (int o = int(objects.size()) - 1; o >= 0; --o)
            if (objectRect(b, o).adjusted(-Grip, -Grip, Grip, Grip).contains(at)) {
                // Sent before the drag is set, since a setDefinition call in response would clear
                // it. The receiver must leave the definition in place, as `objects` is still read
                // below.
                emit selectionRequested(b, o);
                m_drag = Drag::Move;
                m_startUnits = m_liveUnits = unitsOf(objects[o]);
                return;
            }
        if (bandArea(b).adjusted(0, -StripPixels, 0, 0).contains(at)) {
            emit selectionRequested(b, -1);
            return;
        }
    }
}

void DesignPage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_drag == Drag::None) {
        bool edge = false;
        for (int b : bandOrder()) {
            const QRect area = bandArea(b);
            edge = edge || (at.x() >= area.left() && at.x() <= area.right() &&
                            std::abs(at.y() - area.bottom()) <= Grip);
        }
        const bool corner =
            m_band >= 0 && m_object >= 0 && handleOf(objectRect(m_band, m_object)).contains(at);
        setCursor(edge ? Qt::SizeVerCursor : corner ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    // Measured from the press and not from the last move, so rounding errors do not add up. At a
    // scale of 0.1, 25 pixels are 250 units.
    const int dx = qRound((at.x() - m_pressAt.x()) / m_scale);
    const int dy = qRound((at.y() - m_pressAt.y()) / m_scale);
    switch (m_drag) {
    case Drag::Move:
        // Stops at the band's left and top: an object at 40 dragged by -60 ends at 0. There is no
        // limit to the right or below.
        m_liveUnits.moveTo(std::max(0, m_startUnits.left() + dx), std::max(0, m_startUnits.top() + dy));
        break;
    case Drag::Resize:
        m_liveUnits.setWidth(std::max(0, m_startUnits.width() + dx));
        m_liveUnits.setHeight(std::max(0, m_startUnits.height() + dy));
        break;
    case Drag::Band:
        m_liveUnits.setHeight(std::max(0, m_startUnits.height() + dy));
        // A changed band height moves the bands below it, so the widget itself has to grow or
        // shrink with it.
        updateGeometry();
        resize(sizeHint());
        break;
    case Drag::None:
        break;
    }
    update();
}

void DesignPage::mouseReleaseEvent(QMouseEvent*)
{
    // Cleared before any signal goes out, so that receivers and the repaint see the stored
    // geometry again. If the request is not carried out, the object appears back in its old place.
    const Drag drag = std::exchange(m_drag, Drag::None);
    // A click without movement asks for no change.
    if (m_liveUnits == m_startUnits)
        return update();
    if (drag == Drag::Band)
        emit bandHeightRequested(m_band, m_liveUnits.height());
    else if (drag != Drag::None && m_object >= 0)
        emit geometryRequested(m_band, m_object, m_liveUnits);
    update();
}

// Walks the objects band by band in page order and wraps at both ends. The caller must make sure
// there is a definition.
void DesignPage::step(int direction)
{
    std::vector<std::pair<int, int>> all;
    for (int b : bandOrder())
        for (int o = 0; o < int(m_definition->bands[b].objects.size()); ++o)
            all.emplace_back(b, o);
    if (all.empty())
        return;
    const auto here = std::find(all.begin(), all.end(), std::pair(m_band, m_object));
    // With no object selected, forward starts at -1 and lands on 0, the first; backward starts at
    // 0 and lands on the last. Adding the size keeps the remainder from going negative.
    int index = here == all.end() ? (direction > 0 ? -1 : 0) : int(here - all.begin());
    index = (index + direction + int(all.size())) % int(all.size());
    emit selectionRequested(all[index].first, all[index].second);
}

bool DesignPage::focusNextPrevChild(bool next)
{
    if (m_definition && m_drag == Drag::None) {
        step(next ? 1 : -1);
        // True tells Qt that Tab has been dealt with, so the focus stays on the page even when
        // there is no object to select.
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void DesignPage::keyPressEvent(QKeyEvent* event)
{
    if (!m_definition)
        return QWidget::keyPressEvent(event);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // The base version is called by name, because this class's own would select another object
    // instead of moving the focus.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Ctrl+Tab leaves the page, since Tab walks through its objects.
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !shift);
        return;
    }
    if (event->key() == Qt::Key_Delete && m_object >= 0)
        return emit deleteRequested();
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -Step;
        break;
    case Qt::Key_Right:
        dx = Step;
        break;
    case Qt::Key_Up:
        dy = -Step;
        break;
    case Qt::Key_Down:
        dy = Step;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    if (m_band < 0)
        return;
    if (m_object < 0) {
        // With just a band selected, Shift with up or down changes its height; the other arrow
        // keys do nothing.
        if (shift && dy != 0)
            emit bandHeightRequested(m_band, std::max(0, m_definition->bands[m_band].height + dy));
        return;
    }
    // Starts from the stored geometry, so repeated presses add up only if the owner carries out
    // each request.
    QRect u = unitsOf(m_definition->bands[m_band].objects[m_object]);
    if (shift) {
        u.setWidth(std::max(0, u.width() + dx));
        u.setHeight(std::max(0, u.height() + dy));
    } else {
        u.moveTo(std::max(0, u.left() + dx), std::max(0, u.top() + dy));
    }
    emit geometryRequested(m_band, m_object, u);
}

} // namespace report
