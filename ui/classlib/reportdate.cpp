/*
 * Offers a date range through a list of named periods and two date pickers. Choosing a period sets
 * both pickers and then emits periodChanged with the range they hold. The pickers are the only
 * store of the range: period() reads them and not the list. An event filter on them lets the
 * keyboard open their calendars.
 */
#include "ui/classlib/reportdate.h"

#include "core/proc/Clock.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyleOptionComboBox>

namespace {

QLabel* label(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QDateEdit* datePicker(const QString& name, const QString& accessibleName, QWidget* parent)
{
    // Starts on today, which agrees with the Today entry that the constructor selects in the list.
    auto* picker = new QDateEdit(Clock::today(), parent);
    picker->setObjectName(name);
    picker->setAccessibleName(accessibleName);
    // The locale gives the calendar its Chinese month and day names; the display format below is
    // set explicitly and stays numeric.
    picker->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Gives the picker the drop-down arrow that openCalendar() presses.
    picker->setCalendarPopup(true);
    return picker;
}

} // namespace

reportdate::reportdate(QWidget* parent)
    : QWidget(parent), Combo1(new QComboBox(this)),
      dtp1(datePicker(QStringLiteral("dtp1"), QStringLiteral("日期从"), this)),
      dtp2(datePicker(QStringLiteral("dtp2"), QStringLiteral("至"), this))
{
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setAccessibleName(QStringLiteral("日期过滤"));
    // The position in this list is later cast to ReportPeriod::Kind in choose(), so the names must
    // stay in the order of that enumeration.
    Combo1->addItems(ReportPeriod::names());
    Combo1->setCurrentIndex(ReportPeriod::Today);
    // Only a choice of the user counts, also of the entry already shown: activated, not currentIndexChanged.
    connect(Combo1, &QComboBox::activated, this, &reportdate::choose);

    // Sends the pickers' events through eventFilter() first, before the pickers handle the keys
    // themselves.
    dtp1->installEventFilter(this);
    dtp2->installEventFilter(this);

    QLabel* filterLabel = label(QStringLiteral("Label5"), QStringLiteral("过滤"), this);
    // A buddy takes the focus when an access key in the label's text is pressed.
    filterLabel->setBuddy(Combo1);
    QLabel* fromLabel = label(QStringLiteral("Label1"), QStringLiteral("日期从"), this);
    fromLabel->setBuddy(dtp1);
    QLabel* toLabel = label(QStringLiteral("Label2"), QStringLiteral("至"), this);
    toLabel->setBuddy(dtp2);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* filterCaption = new QHBoxLayout;
    filterCaption->setSpacing(0);
    filterCaption->addWidget(label(QStringLiteral("Label4"), QStringLiteral("日期"), this));
    filterCaption->addWidget(filterLabel);
    layout->addLayout(filterCaption);
    layout->addWidget(Combo1);
    layout->addSpacing(12);
    layout->addWidget(label(QStringLiteral("Label6"), QStringLiteral("自定义"), this));
    layout->addWidget(fromLabel);
    layout->addWidget(dtp1);
    layout->addWidget(toLabel);
    layout->addWidget(dtp2);
    layout->addStretch();
}

ReportPeriod::Range reportdate::period() const
{
    // Dates typed by hand count as well, whatever entry the list shows.
    return {dtp1->date(), dtp2->date()};
}

void reportdate::datechange()
{
    emit periodChanged(period());
}

void reportdate::choose(int entry)
{
    // The range is worked out from the day of the choice, so choosing the same entry again after
    // midnight moves it on.
    const ReportPeriod::Range range = ReportPeriod::bounds(ReportPeriod::Kind(entry), Clock::today());
    dtp1->setDate(range.first);
    dtp2->setDate(range.last);
    // Called once, after both dates are set, so that receivers never see one new and one old date.
    datechange();
}

bool reportdate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == dtp1 || watched == dtp2)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // F4 and Alt+Down open the calendar. Down without Alt is passed on to the picker.
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier)) {
            openCalendar(static_cast<QDateEdit*>(watched));
            // Reports the key as handled, so the picker does not also act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The picker opens its calendar only for a press on its arrow, so the keys open it by pressing there.
void reportdate::openCalendar(QDateEdit* picker)
{
    // Describes the picker to the style as an editable combo box, so that the style can tell where
    // the arrow lies for the picker's present size.
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPoint arrow = picker->style()
                             ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, picker)
                             .center();
    // The same point is given in the picker's own and in screen coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, arrow, picker->mapToGlobal(arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers at once, so the event may live on the stack; a posted event would have
    // to be allocated on the heap.
    QCoreApplication::sendEvent(picker, &press);
}
