/*
 * Lays out the about window with picture, version and help text, and closes it on 确定, Escape or
 * Enter. Whether a help file is present is asked once, at construction, and decides both the text
 * shown and whether the help button works.
 */
#include "ui/screens/about/about.h"

#include "ui/classlib/xpcommand.h"
#include "ui/classlib/xplabel.h"
#include "core/data/AppState.h"
#include "ui/classlib/ProgramHelp.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

about::about(QWidget* parent) : xpform(parent)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(app().resource(QStringLiteral("images/about.png"))));
    picture->setAlignment(Qt::AlignCenter);

    auto* version = new xplabel(QStringLiteral("软件版本：") + QStringLiteral("V ") + app().Version, this);
    version->setObjectName(QStringLiteral("Label1"));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);

    // Kept in a variable so that the text and the button's state below can't contradict each
    // other.
    const bool helpAtHand = ProgramHelp::available();
    auto* help = new xplabel(
        helpAtHand
            ? QStringLiteral(
                  "入库、出库、盘点、报表和备份的日常操作，请看使用帮助（任何窗口中按 F1 键也可打开）。")
            : QStringLiteral("本机没有安装使用帮助文件。"),
        this);
    help->setObjectName(QStringLiteral("Label2"));
    help->setWordWrap(true);

    auto* helpButton = new xpcommand(this);
    helpButton->setObjectName(QStringLiteral("Help1"));
    helpButton->setCaption(QStringLiteral("使用帮助"), QLatin1Char('H'));
    helpButton->setEnabled(helpAtHand);
    connect(helpButton, &QPushButton::clicked, this, [] { ProgramHelp::open(); });
    auto* ok = new xpcommand(this);
    ok->setObjectName(QStringLiteral("Over1"));
    ok->setCaption(QStringLiteral("确定"), QLatin1Char('O'));
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    for (xpcommand* b : {helpButton, ok})
        b->setMinimumWidth(96);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(8, 0, 8, 0);
    texts->setSpacing(8);
    texts->addWidget(version);
    texts->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 14);
    layout->setSpacing(14);
    layout->addWidget(picture);
    layout->addLayout(texts);
    layout->addLayout(buttons);
    // The 16 makes up for the 8 pixel margins left and right of the texts: with a picture 400 wide
    // the text gets 384 and lines up with it. If the picture failed to load, 380 keeps the wrapped
    // text from becoming a narrow column.
    help->setMinimumWidth(picture->pixmap().isNull() ? 380 : picture->pixmap().width() - 16);
    // The size is frozen last, after the help text has its minimum width, because the size hint
    // depends on it.
    resize(sizeHint());
    setFixedSize(size());
    ok->setFocus();
}

void about::keyPressEvent(QKeyEvent* event)
{
    // The form sees these keys when the focused control has not used them itself.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    xpform::keyPressEvent(event);
}
