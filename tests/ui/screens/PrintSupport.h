#pragma once

// A report screen's 打印 button driven to the end: the grid print dialog it opens, printed into a PDF file
// standing in for the printer, and what that file shows.

#include "support/PdfReader.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpcommand.h"
#include "ui/classlib/xptextbox.h"
#include "ui/report/PrinterSettings.h"
#include "ui/report/print80.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace PrintSupport {

struct Printed
{
    bool opened = false;
    QString title; // the dialog's title box
    QString text;  // the printed pages, form feeds between them
};

// Runs `act` on the print dialog that a click on the button opens; false when none opened.
inline bool withDialog(QAbstractButton* button, const std::function<void(print80*)>& act)
{
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<print80*>(QApplication::activeModalWidget())) {
            opened = true;
            act(dialog);
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    button->window()->activateWindow();
    QTest::qWaitForWindowActive(button->window());
    return opened;
}

inline Printed printThrough(QAbstractButton* button)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    PrinterSettings::setOutputFile(pdf);
    Printed printed;
    QTimer::singleShot(0, [&printed] {
        auto* dialog = qobject_cast<print80*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        printed.opened = true;
        printed.title = dialog->TitleCaption->text();
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    printed.text = PdfReader::text(pdf);
    PrinterSettings::setOutputFile({});
    // The report window takes the keyboard back, as it does when a real dialog closes.
    button->window()->activateWindow();
    QTest::qWaitForWindowActive(button->window());
    return printed;
}

} // namespace PrintSupport
