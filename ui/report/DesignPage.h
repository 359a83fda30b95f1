#pragma once

#include "ui/report/ReportDefinition.h"

#include <QRect>
#include <QWidget>
#include <vector>

namespace report {

// The page of the template designer: the bands one below the other, each under a strip with its name and
// height, and the objects drawn with the fonts they print with (a field shows its expression in brackets).
// The mouse selects, moves and resizes objects (the square at the lower right corner) and drags a band's
// lower edge; the keys select (Tab, Shift+Tab), move (arrows) and resize (Shift+arrows) by one millimetre
// and delete (Delete). Every finished change is handed to the designer as one request, which makes it an
// undoable step; a drag in progress is only drawn.
class DesignPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StripPixels = 20;
    static constexpr int Step = 394; // about one millimetre in report units

    explicit DesignPage(QWidget* parent = nullptr);

    void setDefinition(const ReportDefinition* definition);
    void setSelection(int band, int object);
    int band() const { return m_band; }
    int object() const { return m_object; }

    double scale() const { return m_scale; } // pixels per report unit
    // The bands in the order they print (indexes into the definition's bands).
    std::vector<int> bandOrder() const;
    // Where a band's area (below its strip) lies on the page widget.
    QRect bandArea(int band) const;
    // Where an object lies on the page widget.
    QRect objectRect(int band, int object) const;

    QSize sizeHint() const override;

signals:
    void selectionRequested(int band, int object);
    void geometryRequested(int band, int object, QRect units); // left, top, width, height in report units
    void bandHeightRequested(int band, int height);
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class Drag { None, Move, Resize, Band };
    static QRect unitsOf(const ReportObject& o) { return QRect(o.left, o.top, o.width, o.height); }
    void paintObject(QPainter& painter, const ReportObject& object, const QRect& area, bool selected) const;
    int bandTop(int band) const;
    int liveHeight(int band) const;
    QRect pixels(int band, const QRect& units) const;
    void step(int next);

    const ReportDefinition* m_definition = nullptr;
    int m_band = -1;
    int m_object = -1;
    double m_scale = 96.0 / UnitsPerInch;
    Drag m_drag = Drag::None;
    QPoint m_pressAt;
    QRect m_startUnits; // the object's geometry, or the band height in height(), when the drag began
    QRect m_liveUnits;
};

} // namespace report
