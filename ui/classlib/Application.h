#pragma once

#include <QApplication>
#include <QTranslator>

// The program's application object. Exceptions escaping event handlers and slots end up in notify(),
// which hands them to SysErr once start-up has installed it; Qt's own dialogs speak Chinese.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Start-up's step after which every unexpected error opens the error report.
    static void installSysErr();

private:
    QTranslator m_qtTranslator;
};
