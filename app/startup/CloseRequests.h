#pragma once

#include <QObject>
#include <QPointer>

class QSessionManager;
class QWidget;

// Every request to close the main window or to end the program (the window's close box, the desktop
// session ending) goes to the exit dialog; once the program is ending at once it goes straight through.
class CloseRequests : public QObject
{
    Q_OBJECT
public:
    explicit CloseRequests(QWidget* mainWindow, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the program is to end.
    bool leaving();
    void commitData(QSessionManager& manager);

    QPointer<QWidget> m_main;
    bool m_asking = false;
};
