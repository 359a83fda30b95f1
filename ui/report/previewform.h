#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QPushButton;
class listener;

// The borderless window over a print dialog's preview area: a page box sized from the paper (0.3 pixel per
// unit of `paperwidth` and `paperheight`, centred and at least 10 pixels from the edges) on which the
// listener draws the first page, and one button beside it.
class previewform : public QWidget
{
    Q_OBJECT
public:
    explicit previewform(QWidget* parent = nullptr);
    ~previewform() override;

    void setreport(listener* report);
    listener* report() const { return m_listener; }
    int paperwidth() const { return m_paperWidth; }
    void setpaperwidth(int value);
    int paperheight() const { return m_paperHeight; }
    void setpaperheight(int value);

    QFrame* Shape;
    QPushButton* cmd;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void release();

    QPointer<listener> m_listener;
    int m_paperWidth = 2100;
    int m_paperHeight = 2900;
};
