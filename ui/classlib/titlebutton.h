#pragma once

#include "ui/classlib/Pressable.h"

#include <QPixmap>
#include <QWidget>

class QLabel;
class xplabel;

// A large picture button of the desktop: the picture Image1, Image2 in its place while the mouse is over it,
// the caption Label1 below, and the transparent Shape1 lying over all of them, which takes the clicks. It
// takes the keyboard focus too: Enter or Space clicks it.
class titlebutton : public QWidget, public Pressable
{
    Q_OBJECT
public:
    titlebutton(const QString& caption, const QString& picture, const QString& hoverPicture,
                QWidget* parent = nullptr);

    QString caption() const;
    // The pictures drawn at most `side` pixels square; they are never enlarged beyond their own size.
    void setPictureSide(int side);
    void setCaptionFont(const QFont& font);
    bool hovered() const { return m_hovered; }

    void click() override;

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovered(bool hovered);
    QPixmap scaled(const QPixmap& picture) const;

    QPixmap m_picture1, m_picture2;
    QLabel* Image1;
    QLabel* Image2;
    xplabel* Label1;
    QWidget* Shape1;
    int m_side = 80;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_focusCue = false;
};
