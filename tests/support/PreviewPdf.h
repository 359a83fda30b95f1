#pragma once

#include "support/PdfReader.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

// What a print button put into the preview window, read back as a person would see it on paper: the window
// paints once more into a PDF file, which poppler turns into text. The windows are closed on reading.
namespace PreviewPdf {

inline QList<QPrintPreviewDialog*> windows()
{
    QList<QPrintPreviewDialog*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QPrintPreviewDialog*>(w); d && d->isVisible())
            found << d;
    return found;
}

// The PDF file of the one preview window open, or an empty path when none or more are open.
inline QString write(const QString& path)
{
    const QList<QPrintPreviewDialog*> open = windows();
    if (open.size() != 1)
        return {};
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    emit open.first()->paintRequested(&printer);
    open.first()->close();
    QApplication::processEvents();
    return path;
}

// The text of what the open preview window shows; empty when no single one is open.
inline QString text(const QTemporaryDir& dir, const QString& name = QStringLiteral("print.pdf"))
{
    const QString pdf = write(dir.filePath(name));
    return pdf.isEmpty() ? QString() : PdfReader::text(pdf);
}

} // namespace PreviewPdf
