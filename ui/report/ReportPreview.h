#pragma once

#include "ui/report/ReportLayout.h"
#include "ui/report/ReportPainter.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

// The preview window of a report: one page at a time, painted when it is shown, with page navigation, zoom,
// printing and saving as a PDF file. Modal over the window that opened it; Esc closes it. The layout (and the
// data under it) must outlive the window.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    // print: what 打印 does (the caller's printer, copies and pages); without one the button is hidden.
    explicit ReportPreview(const report::ReportLayout& layout, std::function<void()> print = {},
                           QWidget* parent = nullptr);
    ~ReportPreview() override;

    int currentPage() const { return m_page; } // from 0
    void setCurrentPage(int page);
    // The scale of the page: 0 fits the whole page into the window, otherwise a percentage.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    // Asks for the file through the dialog layer and writes every page into it; false when nothing was saved.
    // The name proposed is the document's number (its 单号), else the report's title, in the folder of the last
    // PDF saved during the run (at first the documents folder).
    bool savePdf();

    QPushButton* First = nullptr;
    QPushButton* Prev = nullptr;
    QPushButton* Next = nullptr;
    QPushButton* Last = nullptr;
    QSpinBox* PageBox = nullptr;
    QComboBox* Zoom = nullptr;
    QPushButton* Print = nullptr;
    QPushButton* SavePdf = nullptr;
    QPushButton* Close = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PageView;
    static QString& lastPdfFolder();
    QString proposedPdfName() const;
    void updatePage();
    qreal scale() const; // device pixels per report unit at the current zoom

    const report::ReportLayout& m_layout;
    report::ReportPainter m_painter;
    std::function<void()> m_print;
    int m_page = 0;
    int m_zoom = 0;
    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
    QLabel* m_count = nullptr;
};
