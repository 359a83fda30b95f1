#pragma once

#include <QColor>
#include <QWidget>

// A rectangle with rounded corners drawn behind other controls; as a container it holds the controls laid
// out on it. Curvature runs from 0 (square corners) to 99 (the shorter side fully round), as a percentage of
// half the shorter side.
class xpshape : public QWidget
{
    Q_OBJECT
public:
    explicit xpshape(QWidget* parent = nullptr);

    int Curvature() const { return m_curvature; }
    void setCurvature(int curvature);
    QColor FillColor() const { return m_fill; }
    void setFillColor(const QColor& color);
    // An invalid colour draws no outline.
    QColor BorderColor() const { return m_border; }
    void setBorderColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_curvature = 20;
    QColor m_fill = QColor(255, 255, 255, 215);
    QColor m_border = QColor(166, 186, 218);
};
