#pragma once

#include "core/proc/ReportPeriod.h"

#include <QWidget>

class QComboBox;
class QDateEdit;

// The period of a report: a list of ready-made periods and two date pickers for the first and last day.
// Choosing a period fills both pickers and emits periodChanged, to which the report window connects its
// refresh.
class reportdate : public QWidget
{
    Q_OBJECT
public:
    explicit reportdate(QWidget* parent = nullptr);

    // The two pickers' days; both bounds inclusive.
    ReportPeriod::Range period() const;
    // Announces the pickers' period, so that the report runs again.
    void datechange();

    QComboBox* const Combo1;
    QDateEdit* const dtp1;
    QDateEdit* const dtp2;

signals:
    void periodChanged(const ReportPeriod::Range& period);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int entry);
    static void openCalendar(QDateEdit* picker);
};
