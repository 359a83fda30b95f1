/*
 * Shows a layout one page at a time in a modal window with paging, zoom, printing and saving as
 * PDF. Buttons, keys and the page box go through setCurrentPage(), and the zoom list through
 * setZoom(); both end in updatePage(), which brings the controls in line and sizes the page view.
 * The view then paints m_page at the same scale() that sized it. Zoom 0 means fit to the window,
 * so a resize of the scroll area also leads to updatePage(). Saving paints the same layout with a
 * separate painter.
 */
#include "ui/report/ReportPreview.h"

#include "core/proc/MessageLayer.h"

#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

namespace {

// Percentages in the order of the Zoom box, whose index is looked up here; 0 stands for fitting
// the page to the window.
const QList<int> Zooms{0, 50, 75, 100, 150, 200};

} // namespace

// The paper of the current page at the current zoom; painted only when visible.
class ReportPreview::PageView : public QWidget
{
public:
    explicit PageView(ReportPreview* preview) : QWidget(preview), m_preview(preview)
    {
        // Tells Qt not to clear the background, so paintEvent() has to fill the whole widget
        // itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // scale() is pixels per report unit, so this is pixels per inch of paper, and the painted
        // page fills the widget exactly.
        const qreal dpi = m_preview->scale() * report::UnitsPerInch;
        m_preview->m_painter.paint(painter, m_preview->m_page, dpi, dpi);
        painter.setPen(QColor(128, 128, 128));
        // An outline one pixel wide falls just outside the right and bottom of its rectangle, so
        // it is pulled in to stay visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    ReportPreview* m_preview;
};

ReportPreview::ReportPreview(const report::ReportLayout& layout, std::function<void()> print, QWidget* parent)
    : QDialog(parent), m_layout(layout), m_painter(layout), m_print(std::move(print))
{
    setObjectName(QStringLiteral("ReportPreview"));
    const QString title = layout.definition().title.trimmed();
    setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - ") + title);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setModal(true);

    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default, and Enter would otherwise press one of them,
        // for example while a page number is typed.
        b->setAutoDefault(false);
        return b;
    };
    First = button(QStringLiteral("首页"), "First");
    Prev = button(QStringLiteral("上页"), "Prev");
    Next = button(QStringLiteral("下一页"), "Next");
    Last = button(QStringLiteral("尾页"), "Last");
    PageBox = new QSpinBox(this);
    PageBox->setObjectName(QStringLiteral("PageBox"));
    PageBox->setRange(1, std::max(1, layout.pageCount()));
    PageBox->setAccessibleName(QStringLiteral("页码"));
    auto* pageLabel = new QLabel(QStringLiteral("页码(&G)："), this);
    pageLabel->setBuddy(PageBox);
    m_count = new QLabel(QStringLiteral("共 %1 页").arg(layout.pageCount()), this);
    Zoom = new QComboBox(this);
    Zoom->setObjectName(QStringLiteral("Zoom"));
    Zoom->setAccessibleName(QStringLiteral("显示比例"));
    for (int z : Zooms)
        Zoom->addItem(z == 0 ? QStringLiteral("合适") : QStringLiteral("%1%").arg(z), z);
    auto* zoomLabel = new QLabel(QStringLiteral("显示比例(&Z)："), this);
    zoomLabel->setBuddy(Zoom);
    Print = button(QStringLiteral("打印(&P)"), "Print");
    // Without a print callback there is nothing to run, so the button is hidden.
    Print->setVisible(bool(m_print));
    SavePdf = button(QStringLiteral("保存为PDF(&S)"), "SavePdf");
    Close = button(QStringLiteral("关闭(&C)"), "Close");

    connect(First, &QPushButton::clicked, this, [this] { setCurrentPage(0); });
    connect(Prev, &QPushButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(Next, &QPushButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    connect(Last, &QPushButton::clicked, this, [this] { setCurrentPage(m_layout.pageCount() - 1); });
    connect(PageBox, &QSpinBox::valueChanged, this, [this](int page) { setCurrentPage(page - 1); });
    // activated comes from the user's choice only, so the setCurrentIndex() in setZoom() does not
    // call back here.
    connect(Zoom, &QComboBox::activated, this, [this](int index) { setZoom(Zooms.value(index)); });
    connect(Print, &QPushButton::clicked, this, [this] {
        if (m_print)
            m_print();
    });
    connect(SavePdf, &QPushButton::clicked, this, &ReportPreview::savePdf);
    connect(Close, &QPushButton::clicked, this, &QDialog::reject);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(6);
    for (QWidget* w : std::initializer_list<QWidget*>{First, Prev, Next, Last, pageLabel, PageBox, m_count})
        tools->addWidget(w);
    tools->addSpacing(16);
    tools->addWidget(zoomLabel);
    tools->addWidget(Zoom);
    tools->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{Print, SavePdf, Close})
        tools->addWidget(w);

    m_view = new PageView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("Pages"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignCenter);
    // The scroll area takes over ownership of the view.
    m_scroll->setWidget(m_view);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    // Resizes are delivered to the viewport, not to the dialog, so they have to be watched there.
    m_scroll->viewport()->installEventFilter(this);

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(8, 8, 8, 8);
    layoutBox->addLayout(tools);
    layoutBox->addWidget(m_scroll, 1);
    resize(900, 760);
    updatePage();
}

ReportPreview::~ReportPreview() = default;

// Screen pixels per report unit, used both to size the page view and to paint it.
qreal ReportPreview::scale() const
{
    const QSize paper = m_layout.paper();
    // At 150% on a 96 dpi screen an inch of paper takes 144 pixels. An empty paper also comes
    // here, as the fit below would divide by its zero size; the minimum of 10 keeps the result
    // positive even at zoom 0.
    if (m_zoom > 0 || paper.isEmpty())
        return std::max(m_zoom, 10) / 100.0 * logicalDpiX() / report::UnitsPerInch;
    // Leaves a rim of 8 pixels on each side of the centred page.
    const QSize room = m_scroll->viewport()->size() - QSize(16, 16);
    // The smaller ratio lets the whole page fit: paper 800 by 1100 in a room of 884 by 744 gives
    // 0.676 from the height. The floor keeps the scale positive while the viewport is still
    // smaller than the rim.
    return std::max(0.01 / report::UnitsPerInch * logicalDpiX(),
                    std::min(qreal(room.width()) / paper.width(), qreal(room.height()) / paper.height()));
}

void ReportPreview::setCurrentPage(int page)
{
    page = std::clamp(page, 0, std::max(0, m_layout.pageCount() - 1));
    // Returning early keeps the scroll position when the page does not change, as with PageDown on
    // the last page. If the box shows another number, updatePage() still has to correct it.
    if (page == m_page && PageBox->value() == page + 1)
        return;
    m_page = page;
    updatePage();
}

void ReportPreview::setZoom(int percent)
{
    // Negative values count as 0, the fitting zoom.
    m_zoom = std::max(0, percent);
    Zoom->setCurrentIndex(std::max(0, int(Zooms.indexOf(m_zoom))));
    updatePage();
}

void ReportPreview::updatePage()
{
    // Setting the value would otherwise emit valueChanged and call setCurrentPage() again from
    // inside the update.
    const QSignalBlocker block(PageBox);
    PageBox->setValue(m_page + 1);
    const int pages = m_layout.pageCount();
    First->setEnabled(m_page > 0);
    Prev->setEnabled(m_page > 0);
    Next->setEnabled(m_page < pages - 1);
    Last->setEnabled(m_page < pages - 1);
    const qreal s = scale();
    m_view->resize(std::max(1, qRound(m_layout.paper().width() * s)), std::max(1, qRound(m_layout.paper().height() * s)));
    // Pages share one size, so the resize alone would not repaint the view when only the page
    // changes.
    m_view->update();
    // A new page or zoom starts from its top edge.
    m_scroll->verticalScrollBar()->setValue(0);
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The fitting page follows the room the scroll area has, known only once it is laid out.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoom == 0)
        updatePage();
    return QDialog::eventFilter(watched, event);
}

// Receives the keys that the focused child leaves unhandled; passing the rest on keeps QDialog's
// own handling, such as Escape closing the window.
void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(m_page - 1);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool ReportPreview::savePdf()
{
    Msg::FileRequest request;
    request.kind = Msg::FileRequest::Kind::Save;
    request.title = QStringLiteral("保存为PDF");
    request.prompt = QStringLiteral("文件名：");
    request.proposedPath = QDir(lastPdfFolder()).filePath(proposedPdfName());
    request.filter = QStringLiteral("PDF 文件 (*.pdf)");
    QString path = Msg::presenter().file(request);
    // An empty path means no file was chosen, so it ends without an error message.
    if (path.isEmpty())
        return false;
    // A name typed without a suffix gets one, while any other suffix is kept: list becomes
    // list.pdf, list.txt stays.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    path = QFileInfo(path).absoluteFilePath();
    // Written beside the target and moved over it when complete, so a failed save leaves the old file.
    const QString partial = path + QStringLiteral(".part");
    // A painter of its own, as the font cache of m_painter holds sizes and metrics for the screen.
    report::ReportPainter painter(m_layout);
    // The order matters: the old file is removed only after writePdf() has succeeded, and it has
    // to go before the rename because QFile::rename does not replace an existing file.
    if (!painter.writePdf(partial) || (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        Msg::error(QStringLiteral("无法保存文件，请检查文件位置或关闭使用该文件的程序再试！"));
        return false;
    }
    // Assigns through the returned reference, and only after a successful save, so a failed one
    // does not change the folder proposed next.
    lastPdfFolder() = QFileInfo(path).absolutePath();
    Msg::info(QStringLiteral("已保存为PDF文件：") + QLatin1Char('\n') + QDir::toNativeSeparators(path));
    return true;
}

// One folder shared by all previews until the program ends, starting at the user's documents
// folder.
QString& ReportPreview::lastPdfFolder()
{
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

QString ReportPreview::proposedPdfName() const
{
    // A document by its number, so that the next one does not overwrite it; a report by its title.
    QString name = m_layout.data().named(QStringLiteral("单号")).toString().trimmed();
    if (name.isEmpty())
        name = m_layout.definition().title.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("报表");
    // A typed number may hold what a file name cannot.
    static const QRegularExpression unfit(QStringLiteral(R"([\\/:*?"<>|])"));
    // Each character that does not fit becomes an underscore, so A/12 is proposed as A_12.pdf.
    name.replace(unfit, QStringLiteral("_"));
    return name + QStringLiteral(".pdf");
}
