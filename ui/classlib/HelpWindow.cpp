/*
 * Shows the help pages in a text browser under a row of buttons. The browser keeps the page
 * history itself: the buttons call its slots, and its signals enable or disable the back and
 * forward buttons. showTopic moves to a section by loading the first page's address with the
 * section's name as fragment.
 */
#include "ui/classlib/HelpWindow.h"

#include "ui/classlib/exit_.h"
#include "ui/classlib/xpcommand.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>

HelpWindow::HelpWindow(const QString& file, QWidget* parent)
    : xpform(parent), Browser(new QTextBrowser(this)), Back(new xpcommand(this)),
      Forward(new xpcommand(this)), Home(new xpcommand(this)), Exit(new exit_(this)), m_file(file)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("使用帮助"));
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setAccessibleName(QStringLiteral("使用帮助"));
    // Links to other programs' pages (the web) are not followed here; the help's own pages and anchors are.
    Browser->setOpenExternalLinks(false);
    Browser->setOpenLinks(true);
    Browser->setSource(QUrl::fromLocalFile(file));
    Back->setObjectName(QStringLiteral("Back"));
    Back->setCaption(QStringLiteral("后退"), QLatin1Char('B'));
    Forward->setObjectName(QStringLiteral("Forward"));
    Forward->setCaption(QStringLiteral("前进"), QLatin1Char('F'));
    Home->setObjectName(QStringLiteral("Home"));
    Home->setCaption(QStringLiteral("目录"), QLatin1Char('H'));
    Exit->setObjectName(QStringLiteral("Exit"));
    // The first page is loaded before the signals below are connected, so the buttons' starting
    // state has to be set by hand.
    Back->setEnabled(false);
    Forward->setEnabled(false);
    connect(Back, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(Forward, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    connect(Home, &QPushButton::clicked, Browser, &QTextBrowser::home);
    connect(Browser, &QTextBrowser::backwardAvailable, Back, &QWidget::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, Forward, &QWidget::setEnabled);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Back);
    buttons->addWidget(Forward);
    buttons->addWidget(Home);
    buttons->addStretch();
    buttons->addWidget(Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Browser, 1);
    resize(760, 620);
}

void HelpWindow::showTopic(const QString& topic)
{
    QUrl page = QUrl::fromLocalFile(m_file);
    page.setFragment(topic);
    // When that very section is already the source, nothing is loaded and the reader's place in
    // the page stays.
    if (page != Browser->source())
        Browser->setSource(page);
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape together with a modifier such as Shift goes on to the base class like the other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    xpform::keyPressEvent(event);
}
