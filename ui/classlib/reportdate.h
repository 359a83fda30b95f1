#pragma once

#include "core/proc/ReportPeriod.h"

#include <QWidget>

class QComboBox;
class QDateEdit;

// The period of a report: a list of ready-made periods and two date pickers for the first and last day.
// Choosing a period fills both pickers and presses the holder's Ref button; the report reads the pickers.
class reportdate : public QWidget
{
    Q_OBJECT
public:
    explicit reportdate(QWidget* parent = nullptr);

    // The two pickers' days; both bounds inclusive.
    ReportPeriod::Range period() const;
    // Presses the Ref button of the nearest holder that has one, so that the report runs again.
    void datechange();

    QComboBox* const Combo1;
    QDateEdit* const dtp1;
    QDateEdit* const dtp2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int entry);
    static void openCalendar(QDateEdit* picker);
};
