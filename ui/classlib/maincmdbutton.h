#pragma once

#include "ui/classlib/Pressable.h"
#include "ui/classlib/xplabel.h"

// A module entry of the desktop: a hand pointer, the caption bold while the mouse is over it (or while it
// has the keyboard focus), and a click (or Enter or Space) that asks for its module.
class maincmdbutton : public xplabel, public Pressable
{
    Q_OBJECT
    Q_PROPERTY(QString ModelName READ ModelName WRITE setModelName)
public:
    explicit maincmdbutton(const QString& caption, QWidget* parent = nullptr);

    // The module the entry opens when its caption is not the module's name; empty otherwise.
    QString ModelName() const { return m_modelName; }
    void setModelName(const QString& name) { m_modelName = name; }
    // What the dispatch looks up: the module name when one is given, else the caption.
    QString dispatchText() const { return m_modelName.isEmpty() ? text() : m_modelName; }

    // Emits clicked and returns the caption to its normal weight.
    void click() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setBold(bool bold);

    QString m_modelName;
    bool m_pressed = false;
    bool m_focusCue = false;
};
