#pragma once

#include <QWidget>

class QLabel;

// The wait message: a small frameless window in the middle of the main window (or of the screen) that
// stays until it is cleared or replaced. It never takes the focus.
class WaitWindow : public QWidget
{
    Q_OBJECT
public:
    WaitWindow();

    // Shows text and paints it before returning: the caller starts long work right after.
    void showText(const QString& text);
    QString text() const;

private:
    void centre();

    QLabel* m_label;
};
