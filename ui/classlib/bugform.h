#pragma once

#include "core/proc/ErrorReport.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The error report window: shows the report of an unexpected error, appends it to Error.log, and only
// lets the operator leave the program.
class bugform : public QDialog
{
    Q_OBJECT
public:
    explicit bugform(const ErrorReport& report, QWidget* parent = nullptr);

    // Opens the window for the report and waits; leaving it ends the program.
    static void showReport(const ErrorReport& report);

    bool logWritten() const { return m_logWritten; }

    // Esc closes nothing here.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void cmdExitClick();
    static void disableMainWindowClose();

    QPlainTextEdit* edtError;
    QLabel* lblLogFailed;
    QPushButton* cmdExit;
    bool m_logWritten = false;
};
