#pragma once

#include <QPixmap>
#include <QWidget>

class QTimer;

// The splash: the start picture while the program starts. Timer2 ends the start-up's wait after 500 ms;
// Timer1, started once the desktop is up, fades the window out and closes it (it deletes itself then).
class beginview : public QWidget
{
    Q_OBJECT
public:
    beginview();

    // Shows the splash centred on the screen and waits in a nested event loop until Timer2 has ticked.
    void showAndWait();
    // Starts the fade-out.
    void startFade();

    bool layered() const { return m_layered; }
    int num() const { return m_num; }
    QTimer* Timer1() const { return m_timer1; }
    QTimer* Timer2() const { return m_timer2; }

signals:
    void waitEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void timer1Tick();
    void timer2Tick();
    void centreOnScreen();

    QPixmap m_picture;
    QTimer* m_timer1;
    QTimer* m_timer2;
    int m_num = 200;
    bool m_layered = false;
    bool m_waitOver = false;
};
