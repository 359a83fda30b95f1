/*
 * Builds the start page, whose entries are found by their text in the module table and opened as
 * screen commands. A click on an entry runs through dispatch() and moduleCommand() to ScreenTable;
 * the figure lines, the help and the about window are opened directly. Data events start a timer
 * that leads to recount(), which rewrites the daily figures. A resize drops the cached background
 * and searches for a scale at which the contents fit, with applyScale() setting fonts, pictures
 * and spacing. The arrow keys follow m_walk, filled by addGroup() and at the end of the
 * constructor.
 */
#include "ui/screens/desktop/Desktop.h"

#include "core/proc/WithoutBlanks.h"

#include "ui/classlib/Theme.h"
#include "ui/classlib/mainbutton.h"
#include "ui/classlib/maincmdbutton.h"
#include "ui/classlib/titlebutton.h"
#include "ui/classlib/xpshape.h"
#include "core/data/DailyFigures.h"
#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "core/data/DataErr.h"
#include "core/proc/Gbk.h"
#include "ui/classlib/ProgramHelp.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/about/about.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

const QColor headingColour(20, 48, 92);
const QColor entryColour(28, 60, 108);
const QColor figureColour(30, 52, 88);


// An entry's text without its marker and blank: three GBK bytes, two characters.
QString withoutMarker(const QString& text)
{
    // "· 出库登记" becomes "出库登记": the marker takes two bytes in GBK and the blank one. The cut is
    // made by the number of characters those bytes cover.
    return text.mid(Gbk::left(text, 3).size());
}

void setColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

void setPixelSize(QWidget* w, int pixels)
{
    QFont f = w->font();
    // Nine pixels is the floor: a base of 13 at scale 0.6 would give 8 and is raised to 9.
    f.setPixelSize(std::max(9, pixels));
    w->setFont(f);
}

} // namespace

Desktop::Desktop(QWidget* parent) : QWidget(parent), m_recountLater(new QTimer(this))
{
    setObjectName(QStringLiteral("screen"));
    // A Chinese face first, so that the line height is that of the Chinese text rather than of a Latin face.
    QFont face = font();
    face.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("PingFang SC"), face.family()});
    setFont(face);

    m_layout = new QVBoxLayout(this);
    // Keeps the layout from forcing a minimum size on the desktop. It can then become smaller than
    // its contents, and resizeEvent() answers by shrinking them.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);

    // The heading: the program's name and the operator on the left, the title buttons on the right.
    auto* header = new QHBoxLayout;
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("Logo"));
    m_title = new QLabel(QStringLiteral("Vemora 办公用品管理软件"), this);
    m_title->setObjectName(QStringLiteral("Title"));
    setColour(m_title, headingColour);
    m_operator = new QLabel(QStringLiteral("当前操作员：") + app().UserName, this);
    m_operator->setObjectName(QStringLiteral("Operator"));
    setColour(m_operator, figureColour);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addStretch();
    names->addWidget(m_title);
    names->addWidget(m_operator);
    names->addStretch();
    header->addWidget(m_logo, 0, Qt::AlignVCenter);
    header->addSpacing(12);
    header->addLayout(names);
    header->addStretch();
    struct Title
    {
        const char16_t *name, *caption, *picture, *hover;
    };
    // The position matters: the first button opens the about window, while the others are
    // dispatched by their captions, so rewording one of those changes what is looked up.
    const Title titles[] = {{u"Titlebutton1", u"关于", u"images/home1.png", u"images/home2.png"},
                            {u"Titlebutton2", u"出库登记", u"images/in1.png", u"images/in2.png"},
                            {u"Titlebutton3", u"入库登记", u"images/out1.png", u"images/out2.png"}};
    for (const Title& t : titles) {
        auto* b = new titlebutton(QString::fromUtf16(t.caption), QString::fromUtf16(t.picture),
                                  QString::fromUtf16(t.hover), this);
        b->setObjectName(QString::fromUtf16(t.name));
        m_titleButtons.append(b);
        header->addWidget(b, 0, Qt::AlignVCenter);
    }
    connect(m_titleButtons.at(0), &titlebutton::clicked, this, &Desktop::openAbout);
    for (titlebutton* b : m_titleButtons.mid(1))
        connect(b, &titlebutton::clicked, this, [b] { dispatch(b->caption()); });
    m_layout->addLayout(header);
    m_layout->addStretch(1);

    // The captions serve as lookup keys for moduleCommand() besides being shown. A null picture
    // hides the group's image, and a null tip leaves the entry without a tooltip.
    const Group groups[] = {
        {u"业务处理",
         u"images/wizoperation.png",
         {{u"· 出库登记", u"对出库的货品进行登记"},
          {u"· 入库登记", u"对入库的货品进行登记"},
          {u"· 库存盘点", nullptr},
          {u"· 其它库存变动", nullptr}}},
        {u"基本资料",
         u"images/wizbase.png",
         {{u"· 货品类别", u"为你的货品设置分类"},
          {u"· 货品资料", u"登记所有货品信息"},
          {u"· 领用人资料", u"登记你的领用人的一些信息"},
          {u"· 供货单位资料", u"经常保持供求关系的供货单位资料"},
          {u"· 库存变动类型", u"非正常出入库的类型"}}},
        {u"统计报表",
         nullptr,
         {{u"◇ 当前库存报表", nullptr},
          {u"◇ 万能库存报表", nullptr},
          {u"◇ 超限预警库存报表", nullptr},
          {u"◎ 货品入库报表", nullptr},
          {u"◎ 货品出库报表", nullptr},
          {u"◇ 供货单位供货报表", nullptr},
          {u"◇ 领用人领货报表", nullptr},
          {u"◇ 分类领货汇总", nullptr},
          {u"◎ 库存变动流水帐", nullptr},
          {u"◇ 统计图表", u"领用趋势、库存金额走势和领用排行"},
          {u"◇ 采购建议", u"按库存上下限建议采购，并生成入库单"}}},
        {u"系统维护",
         u"images/wizsys.png",
         {{u"· 系统设置", nullptr},
          {u"· 数据备份与恢复", nullptr},
          {u"· 密码修改", nullptr},
          {u"· 打印单据修改", nullptr},
          {u"· 操作员管理", nullptr},
          {u"· 数据清理", nullptr}}},
    };
    m_row = new QHBoxLayout;
    for (const Group& g : groups)
        m_row->addWidget(addGroup(g), 1);
    m_layout->addLayout(m_row);
    // The entry's text is not the name of the module it opens, which is also its window's caption.
    for (maincmdbutton* e : m_entries)
        if (e->text() == QStringLiteral("◇ 分类领货汇总"))
            e->setModelName(QStringLiteral("分类领货汇总报表"));

    // The daily figures: the heading beside the first line, today's date beside the second.
    auto* dailyCard = new xpshape(this);
    dailyCard->setObjectName(QStringLiteral("Daily"));
    auto* daily = new QGridLayout(dailyCard);
    m_dailyLayout = daily;
    auto* heading = new mainbutton(QStringLiteral("每日统计"), dailyCard);
    heading->setObjectName(QStringLiteral("Mainbutton5"));
    setColour(heading, headingColour);
    // Appended after the group headings, so that applyScale() can leave it out when it evens out
    // their heights by taking the first m_cards.size() of the list.
    m_headings.append(heading);
    m_today = new QLabel(dailyCard);
    m_today->setObjectName(QStringLiteral("Today"));
    setColour(m_today, figureColour);
    // Both figure lines start empty and get their text from recount().
    m_storageTips = new maincmdbutton(QString(), dailyCard);
    m_storageTips->setObjectName(QStringLiteral("StorageTips"));
    m_storageTips->setToolTip(QStringLiteral("查看万能库存报表"));
    m_warning = new maincmdbutton(QString(), dailyCard);
    m_warning->setObjectName(QStringLiteral("Warning"));
    m_warning->setToolTip(QStringLiteral("查看超限预警库存报表"));
    setColour(m_storageTips, figureColour);
    setColour(m_warning, figureColour);
    connect(m_storageTips, &maincmdbutton::clicked, this,
            [] { ScreenTable::open(QStringLiteral("storagecountdynamic")); });
    connect(m_warning, &maincmdbutton::clicked, this,
            [] { ScreenTable::open(QStringLiteral("storagewarning")); });
    m_help = new maincmdbutton(QStringLiteral("使用帮助（F1）"), dailyCard);
    m_help->setObjectName(QStringLiteral("Help"));
    m_help->setToolTip(QStringLiteral("入库、出库、盘点、报表和备份的操作说明"));
    setColour(m_help, entryColour);
    m_help->setVisible(ProgramHelp::available());
    connect(m_help, &maincmdbutton::clicked, this, [] { ProgramHelp::open(); });
    daily->addWidget(heading, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    daily->addWidget(m_today, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    daily->addWidget(m_storageTips, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    daily->addWidget(m_warning, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    daily->addWidget(m_help, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    daily->setColumnStretch(1, 1);
    m_layout->addWidget(dailyCard);
    m_layout->addStretch(1);

    // Figures shown as today's must be today's: every committed change of stock, goods or categories (the
    // limit counts leave out goods without a category) has them recounted, once the event loop is reached
    // again, so that a burst of saves costs one query.
    m_recountLater->setSingleShot(true);
    m_recountLater->setInterval(0);
    connect(m_recountLater, &QTimer::timeout, this, &Desktop::recount);
    const DataEvents& events = app().Events;
    // start() on a timer already running restarts it, so several events before the next turn of
    // the loop end in one timeout. The overload has to be picked because start() also exists with
    // an interval.
    connect(&events, &DataEvents::stockChanged, m_recountLater, qOverload<>(&QTimer::start));
    connect(&events, &DataEvents::reloaded, m_recountLater, qOverload<>(&QTimer::start));
    connect(&events, &DataEvents::masterDataChanged, this, [this](const QString& table) {
        if (table == QLatin1String("Goods") || table == QLatin1String("GoodsType"))
            m_recountLater->start();
    });
    // The first count is made directly, so that the page does not appear with empty figure lines.
    recount();
    themechange(app().ThemeType);
    // Must follow the building of the whole page, as it goes through the widgets and layouts
    // created above.
    applyScale(1.0);
    // The figure lines form the last group of the walk, after the four cards, so Left from the
    // first card leads to them. They did not pass through addGroup() and need their event filter
    // set here.
    m_walk.append(QList<maincmdbutton*>{m_storageTips, m_warning});
    for (maincmdbutton* line : {m_storageTips, m_warning})
        line->installEventFilter(this);
}

bool Desktop::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on an entry are of interest. Returning true uses the key up, so the entry
    // does not see it; keys that walk() declines go on as usual.
    if (event->type() == QEvent::KeyPress)
        if (auto* entry = qobject_cast<maincmdbutton*>(watched); entry && walk(entry, static_cast<QKeyEvent*>(event)->key()))
            return true;
    return QWidget::eventFilter(watched, event);
}

bool Desktop::walk(maincmdbutton* from, int key)
{
    qsizetype group = 0, index = -1;
    // The step at the end of the loop runs once more after the match, and the decrement further
    // down takes it back: an entry found in group 2 leaves the loop with 3.
    for (; group < m_walk.size() && index < 0; ++group)
        index = m_walk.at(group).indexOf(from);
    if (index < 0)
        return false;
    --group;
    // The remainder of a negative number is negative in C++, hence the added n: for n = 5, -1
    // gives 4 and 5 gives 0.
    const auto wrap = [](qsizetype i, qsizetype n) { return (i % n + n) % n; };
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        index = wrap(index + (key == Qt::Key_Down ? 1 : -1), m_walk.at(group).size());
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        group = wrap(group + (key == Qt::Key_Right ? 1 : -1), m_walk.size());
        // The neighbour may be shorter. From the eighth report, index 7, Right leads to the
        // maintenance group with six entries and lands on index 5, its last.
        index = std::min(index, m_walk.at(group).size() - 1);
        break;
    default:
        return false;
    }
    m_walk.at(group).at(index)->setFocus(Qt::TabFocusReason);
    return true;
}

xpshape* Desktop::addGroup(const Group& group)
{
    // Taken before the card is appended, so the names count from 1.
    const int n = int(m_cards.size()) + 1;
    auto* card = new xpshape(this);
    card->setObjectName(QStringLiteral("Group%1").arg(n));
    auto* layout = new QVBoxLayout(card);
    m_cards.append(card);
    m_cardLayouts.append(layout);

    auto* head = new QHBoxLayout;
    auto* picture = new QLabel(card);
    picture->setObjectName(QStringLiteral("Image%1").arg(n));
    m_groupPictures.append(picture);
    // Kept in its original size, so that each scaling starts from the full picture. A group
    // without one still gets an empty entry, because applyScale() pairs this list with
    // m_groupPictures by index.
    m_groupPixmaps.append(group.picture ? QPixmap(app().resource(QString::fromUtf16(group.picture))) : QPixmap());
    picture->setVisible(group.picture != nullptr);
    auto* heading = new mainbutton(QString::fromUtf16(group.heading), card);
    heading->setObjectName(QStringLiteral("Mainbutton%1").arg(n));
    setColour(heading, headingColour);
    m_headings.append(heading);
    head->addWidget(picture);
    head->addWidget(heading, 1);
    layout->addLayout(head);

    // The reference holds only until m_walk grows again; nothing in the loop below adds a group.
    QList<maincmdbutton*>& walked = m_walk.emplace_back();
    for (const auto& [caption, tip] : group.entries) {
        auto* entry = new maincmdbutton(QString::fromUtf16(caption), card);
        // Numbered across all the groups: the first card has four entries, so the second begins
        // with Maincmdbutton5.
        entry->setObjectName(QStringLiteral("Maincmdbutton%1").arg(m_entries.size() + 1));
        if (tip)
            entry->setToolTip(QString::fromUtf16(tip));
        setColour(entry, entryColour);
        // The text is asked for at the click and not now, so the module name the constructor gives
        // to one entry afterwards is taken into account.
        connect(entry, &maincmdbutton::clicked, this, [entry] { dispatch(entry->dispatchText()); });
        m_entries.append(entry);
        walked.append(entry);
        entry->installEventFilter(this);
        layout->addWidget(entry, 0, Qt::AlignLeft);
    }
    // Takes up the spare height, so that the entries of a short card stay at the top beside those
    // of a longer one.
    layout->addStretch();
    return card;
}

QString Desktop::moduleCommand(const QString& text)
{
    // Stops here so that an empty text cannot match a module whose stored name is blank.
    if (text.isEmpty())
        return {};
    const MemoryCursor& model = app().Model;
    const int nameField = model.fieldIndex(u"ModelName");
    const int commandField = model.fieldIndex(u"ModelCmd");
    if (nameField < 0 || commandField < 0)
        return {};
    const auto find = [&](const QString& name) {
        return model.find([&](int rowId) {
            return withoutBlanks(model.textAt(rowId, nameField).toString()) == name;
        });
    };
    // The whole text is tried first, since a caption without a marker would lose its own first
    // characters. Only when that fails is the marker cut off and the rest searched for.
    int row = find(text);
    if (row < 0)
        row = find(withoutMarker(text));
    if (row < 0)
        return {};
    return withoutBlanks(model.value(row, commandField).toString());
}

bool Desktop::dispatch(const QString& text)
{
    const QString command = moduleCommand(text);
    // False covers both a text without a command and a screen that did not open. The click
    // handlers ignore the difference.
    return !command.isEmpty() && ScreenTable::open(command);
}

void Desktop::openAbout()
{
    about window;
    window.exec();
}

bool Desktop::recount()
{
    const std::optional<DailyFigures> figures = DailyFigures::read(Clock::today());
    // A failed read leaves the old lines standing, reports the error and does not emit
    // recounted().
    if (!figures) {
        DataErr();
        return false;
    }
    const int dec = app().AmountDec;
    const int below = figures->belowLimit;
    const int above = figures->aboveLimit;
    m_storageTips->setText(QStringLiteral("总库存货品：") + figures->stockOnHand.toString(dec) +
                           QStringLiteral("　今日出库货品：") + figures->todayOut.toString(dec) +
                           QStringLiteral("　今日入库货品：") + figures->todayIn.toString(dec));
    // The counts are whole numbers, turned into Currency so that they are written with the same
    // number of decimals as the quantities in the line above.
    m_warning->setText(QStringLiteral("库存不足货品：") + Currency::fromInt(below).toString(dec) +
                       QStringLiteral("　库存超限货品：") + Currency::fromInt(above).toString(dec));
    m_storageTips->setAccessibleName(m_storageTips->text());
    m_warning->setAccessibleName(m_warning->text());
    // One item outside its limits, on either side, is enough for the warning colour.
    setFigureColour(below != 0 || above != 0);
    // The locale is fixed, so the weekday comes out in Chinese whatever the system's language.
    m_today->setText(QLocale(QLocale::Chinese, QLocale::China)
                         .toString(Clock::today(), QStringLiteral("yyyy年M月d日 dddd")));
    // The new texts may differ in width, and the layout has to be told to measure them again.
    m_storageTips->updateGeometry();
    m_warning->updateGeometry();
    emit recounted();
    return true;
}

void Desktop::setFigureColour(bool warn)
{
    setColour(m_warning, warn ? warningColor() : figureColour);
}

void Desktop::themechange(int nType)
{
    m_picture = Theme::backgroundPicture(nType);
    m_background = Theme::background(nType);
    // The cache is judged by size alone, so without this the picture of the previous theme would
    // go on being painted until the next resize.
    m_scaled = QPixmap();
    update();
    for (QObject* child : children())
        ThemeAware::pass(child, nType);
}

void Desktop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_background.isNull()) {
        painter.fillRect(rect(), QColor(225, 235, 255));
        return;
    }
    // The cache is held in device pixels: 1000 x 600 at a ratio of 1.5 makes 1500 x 900. A new
    // size or a new ratio therefore misses it, and other repaints only copy the finished picture.
    if (m_scaled.size() != size() * devicePixelRatioF()) {
        m_scaled = QPixmap(size() * devicePixelRatioF());
        // Set before painting, so that rect() in logical units covers the whole pixmap.
        m_scaled.setDevicePixelRatio(devicePixelRatioF());
        QPainter scaled(&m_scaled);
        Theme::paintBackground(scaled, rect(), m_background);
    }
    painter.drawPixmap(0, 0, m_scaled);
}

void Desktop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_scaled = QPixmap();
    // 1280 x 760 is the reference: a maximised window on a 1280 x 800 screen. A desktop too small for the
    // contents at that scale shrinks them further, down to a size still readable.
    qreal scale = std::clamp(std::min(width() / 1280.0, height() / 760.0), 0.75, 1.35);
    // The scale is applied before measuring, because the size hint depends on the fonts it sets. A
    // desktop of 1024 x 700 starts at min(0.80, 0.92) = 0.80 and goes down by 0.05 until the
    // contents fit. Near 0.6 the search ends even if they do not.
    for (;;) {
        applyScale(scale);
        const QSize needed = m_layout->sizeHint();
        if ((needed.width() <= width() && needed.height() <= height()) || scale <= 0.6)
            break;
        scale -= 0.05;
    }
}

void Desktop::applyScale(qreal scale)
{
    // Past a comfortable reading width the groups stay together in the middle.
    const int margin = qRound(36 * scale);
    // At 1600 wide and scale 1.0 the sides get (1600 - 1200) / 2 = 200 each. At 1000 wide that
    // would be negative, and the plain margin of 36 holds.
    const int side = std::max(margin, (width() - qRound(1200 * scale)) / 2);
    m_layout->setContentsMargins(side, margin, side, margin);
    // The margins above depend on the width too and are set on each call. The rest depends on the
    // scale alone, so it is skipped when that has hardly moved.
    if (std::abs(scale - m_scale) < 0.005)
        return;
    m_scale = scale;
    const auto px = [scale](qreal base) { return qRound(base * scale); };

    setPixelSize(m_title, px(26));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    setPixelSize(m_operator, px(14));
    m_logo->setPixmap(QIcon(app().resource(QStringLiteral("images/logo.ico")))
                          .pixmap(QSize(px(48), px(48)), devicePixelRatioF()));

    for (titlebutton* b : m_titleButtons) {
        b->setPictureSide(px(80));
        QFont f = b->font();
        f.setPixelSize(px(15));
        f.setBold(true);
        b->setCaptionFont(f);
    }
    for (mainbutton* h : m_headings)
        setPixelSize(h, px(20));
    // Every group's heading takes the height of a group picture, so that the entries of all groups line up.
    for (mainbutton* h : m_headings.mid(0, m_cards.size()))
        h->setMinimumHeight(std::min(px(56), 64));
    for (int i = 0; i < m_groupPictures.size(); ++i) {
        const QPixmap& source = m_groupPixmaps.at(i);
        // A picture is shrunk but not enlarged: one 64 wide stays at 64 when the scale of 1.35
        // would ask for 76.
        const int side = std::min(px(56), source.isNull() ? 0 : source.width());
        if (source.isNull())
            continue;
        m_groupPictures.at(i)->setPixmap(
            side == source.width()
                ? source
                : source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_groupPictures.at(i)->setFixedSize(side, side);
    }
    for (maincmdbutton* e : m_entries)
        setPixelSize(e, px(16));
    for (maincmdbutton* e : {m_storageTips, m_warning})
        setPixelSize(e, px(16));
    setPixelSize(m_today, px(13));
    setPixelSize(m_help, px(14));

    // The gaps shrink with the fonts; left fixed, they would keep the size hint large and drive
    // the search in resizeEvent() to smaller text than needed.
    for (QBoxLayout* l : m_cardLayouts) {
        l->setContentsMargins(px(20), px(16), px(20), px(22));
        l->setSpacing(px(7));
    }
    m_dailyLayout->setContentsMargins(px(20), px(14), px(20), px(14));
    m_dailyLayout->setHorizontalSpacing(px(40));
    m_dailyLayout->setVerticalSpacing(px(4));
    m_row->setSpacing(px(20));
    m_layout->setSpacing(px(20));
}
