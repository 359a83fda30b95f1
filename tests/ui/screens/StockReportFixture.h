#pragma once

// What the stock report screen tests share: the office of StockFixture (or the demonstration data) on a fixed
// day over a shown desktop, opening a report from the desktop, reading a grid as the operator sees it, the
// keyboard, and an export read back.

#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "support/ScriptedPresenter.h"
#include "support/StockFixture.h"
#include "support/TestFolder.h"
#include "ui/classlib/ExportReader.h"
#include "ui/classlib/MainWindow.h"
#include "ui/classlib/maincmdbutton.h"
#include "ui/classlib/tree.h"
#include "ui/classlib/xpform.h"
#include "ui/classlib/xpgrid.h"
#include "ui/screens/ListScreenSupport.h"
#include "ui/screens/desktop/Desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace StockReportFixture {

const QDate Today(2024, 3, 15);

struct Office
{
    std::unique_ptr<TestFolder> folder;
    QMainWindow main;
    Desktop* desktop = nullptr;

    // The fixture's documents, or the demonstration data.
    bool start(TestFolder::Content content = TestFolder::Content::Empty)
    {
        Clock::setNow(QDateTime(Today, QTime(9, 30)));
        folder = std::make_unique<TestFolder>(content);
        if (!folder->open())
            return false;
        // Quantities with two decimals, so that the fractional stock shows.
        app().AmountDec = 2;
        ListScreenSupport::copyPictures(folder->path());
        if (content == TestFolder::Content::Empty && !StockFixture::build())
            return false;
        setMainWindow(&main);
        desktop = new Desktop(&main);
        main.setCentralWidget(desktop);
        main.resize(1280, 800);
        main.show();
        return QTest::qWaitForWindowExposed(&main);
    }
    ~Office()
    {
        // A window deleted takes its pop-ups (the period list, the calendar) with it.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<xpform*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        setMainWindow(nullptr);
        folder.reset();
        Clock::setNow({});
    }
};

// The report window captioned `caption` that a click on the desktop opened, active.
template <class W> W* opened(const QString& caption, const QWidget* except = nullptr)
{
    auto* w = qobject_cast<W*>(xpform::openWindow(caption, except));
    if (!w || !QTest::qWaitForWindowActive(w))
        return nullptr;
    QApplication::processEvents();
    return w;
}

inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    QApplication::processEvents();
}

// The rows a grid shows, each its cells' texts in the given columns joined by blanks.
inline QStringList shown(const xpgrid* grid, const QList<int>& columns)
{
    QStringList rows;
    if (!grid->RecordSource())
        return rows;
    for (int row = 0; row < grid->view()->count(); ++row) {
        QStringList cells;
        for (int col : columns)
            cells << grid->cellText(row, col);
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

inline QStringList totals(const xpgrid* grid, const QList<int>& columns)
{
    QStringList texts;
    for (int col : columns)
        texts << grid->totalText(col);
    return texts;
}

// Chooses a category of the tree with the arrow keys, as the operator does.
inline bool chooseNode(tree* categories, const QString& name)
{
    QTreeWidget* t = categories->treelist;
    t->expandAll();
    t->setFocus();
    press(Qt::Key_Home);
    for (int i = 0; i < 30 && t->currentItem()->text(0) != name; ++i)
        press(Qt::Key_Down);
    return t->currentItem()->text(0) == name;
}

// Types into the box as keys (Latin) or input-method commits (Chinese).
inline void typeInto(QWidget* box, const QString& text)
{
    box->setFocus();
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, char(c.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(box, &commit);
        }
    }
    QApplication::processEvents();
}

// What an export of the grid wrote, read back: the first column of every row after the header, "" for the
// totals row's empty cells; the save dialog answered with a file of the test folder.
inline QStringList exportedFirstColumn(ScriptedPresenter& presenter, QAbstractButton* excel,
                                       const QString& file, QString* error)
{
    presenter.answerFile(file);
    QTest::mouseClick(excel, Qt::LeftButton);
    QApplication::processEvents();
    const QList<ExportReader::Sheet> sheets = ExportReader::read(file, error);
    QStringList firsts;
    if (!sheets.isEmpty())
        for (const QStringList& row : sheets.first().rows)
            firsts << (row.isEmpty() ? QString() : row.first());
    return firsts;
}

} // namespace StockReportFixture
