#pragma once

// What the tests of the report screens share: the small office of the report queries on its fixed day with
// the desktop shown, the keyboard as the operator uses it, and the grids read back as text.

#include "GoodsFixture.h"
#include "ListScreenSupport.h"
#include "core/reports/ReportFixture.h"

#include "ui/classlib/maincmdbutton.h"
#include "ui/classlib/reportdate.h"
#include "ui/classlib/xpform.h"
#include "ui/classlib/xpgrid.h"
#include "ui/screens/desktop/Desktop.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>

namespace ReportScreenFixture {

// The last day of the office's March: 显示当月 takes the whole month.
inline const QDate Today(2024, 3, 31);

struct Office
{
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<GoodsFixture::ShownDesktop> desktop;
    std::unique_ptr<ScriptedPresenter> presenter;

    // The demonstration data instead of the small office, for the screenshots.
    bool start(TestFolder::Content content = TestFolder::Content::Empty)
    {
        Clock::setNow(QDateTime(Today, QTime(9, 30)));
        folder = std::make_unique<TestFolder>(content);
        ListScreenSupport::copyPictures(folder->path());
        if (!folder->open() || (content == TestFolder::Content::Empty && !ReportFixture::write()))
            return false;
        desktop = std::make_unique<GoodsFixture::ShownDesktop>();
        presenter = std::make_unique<ScriptedPresenter>();
        return true;
    }
    ~Office()
    {
        // Windows first gathered: deleting one also deletes the pop-ups it owns, which are top-level too.
        QList<QPointer<xpform>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<xpform*>(w))
                windows.append(form);
        for (const QPointer<xpform>& w : windows)
            delete w.data();
        presenter.reset();
        desktop.reset();
        folder.reset();
        Clock::setNow({});
    }
};

// The desktop shown in the main window.
inline Desktop* shownDesktop()
{
    QWidget* main = mainWindow();
    return main ? main->findChild<Desktop*>(QStringLiteral("screen"), Qt::FindDirectChildrenOnly) : nullptr;
}

// The window a click on a desktop entry opens, once it is active.
template <class W> W* openFromDesktop(const QString& entry, const QString& caption)
{
    Desktop* desktop = shownDesktop();
    maincmdbutton* button = nullptr;
    for (maincmdbutton* e : desktop ? desktop->entries() : QList<maincmdbutton*>())
        if (e->text() == entry)
            button = e;
    if (!button)
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    auto* w = qobject_cast<W*>(xpform::openWindow(caption));
    if (!w || !QTest::qWaitForWindowActive(w))
        return nullptr;
    QApplication::processEvents();
    return w;
}

inline void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(widget, Qt::Key(key), modifiers);
    QApplication::processEvents();
}

// Chooses a ready-made period in the selector with the arrow keys, as the operator does.
inline void choosePeriod(reportdate* selector, ReportPeriod::Kind kind)
{
    selector->Combo1->setFocus();
    press(selector->Combo1, Qt::Key_Home);
    for (int i = 0; i < kind; ++i)
        press(selector->Combo1, Qt::Key_Down);
}

// The rows a grid shows, its cells as shown joined by "|", in the grid's order.
inline QStringList shownRows(const xpgrid* grid)
{
    QStringList rows;
    const QAbstractItemModel* model = grid->model();
    const TableSource* source = grid->RecordSource();
    for (int row = 0; source && row < grid->view()->count(); ++row) {
        QStringList cells;
        for (int col = 0; col < model->columnCount(); ++col)
            cells << grid->cellText(row, col).trimmed();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The totals row: every column's text joined by "|".
inline QString totalsRow(const xpgrid* grid)
{
    QStringList cells;
    for (int col = 0; col < grid->columnCount(); ++col)
        cells << grid->totalText(col).trimmed();
    return cells.join(QLatin1Char('|'));
}

} // namespace ReportScreenFixture
