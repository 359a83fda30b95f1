/*
 * Exercises the template list and the report designer it opens, using real key and mouse events on
 * a temporary program folder. Office starts the desktop and the list window; its edit() clicks the
 * edit button and hands back the active designer, or null when none opens. Tests change the
 * designer's definition, then compare it with a copy taken earlier, with the undo stack and with
 * the file re-read through stored(). Messages are caught by the scripted presenter. A designer
 * must be closed and gone before edit() is called for another template.
 */
#include "GoodsFixture.h"
#include "ListScreenSupport.h"

#include "core/data/LocalTable.h"
#include "support/PreviewPdf.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/xpgrid.h"
#include "ui/report/DesignPage.h"
#include "ui/report/ReportDesigner.h"
#include "ui/report/TemplateFile.h"
#include "ui/screens/desktop/Desktop.h"
#include "ui/screens/reportedit/TemplateSample.h"
#include "ui/screens/reportedit/reportedit.h"
#include "ui/screens/transin/transin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

using namespace GoodsFixture;
using report::ObjectKind;
using report::ReportDefinition;
using report::ReportDesigner;

namespace {

// Compared as a whole with the message shown in the missingFile cases.
const QString Missing = QStringLiteral("无法找到报表文件，请检查是否安装成功！");

// The program folder with its templates, the desktop, and 打印单据修改 opened from its entry.
struct Office
{
    // Members are destroyed in reverse order of declaration, so the desktop and its windows go
    // before the folder whose files they work on.
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ShownDesktop> desktop;
    ScriptedPresenter presenter;
    // A QPointer turns null when the window is deleted, which is how a test sees that the window
    // has really gone.
    QPointer<reportedit> window;

    bool start()
    {
        // The clock is fixed before the folder and the desktop are set up, so start runs at the
        // same moment in each test.
        Clock::setNow(QDateTime(QDate(2024, 3, 14), QTime(9, 30)));
        folder = std::make_unique<TestFolder>();
        if (!folder->open())
            return false;
        desktop = std::make_unique<ShownDesktop>();
        return open();
    }
    bool open()
    {
        if (!Desktop::dispatch(QStringLiteral("· 打印单据修改")))
            return false;
        window = desktop->main.findChild<reportedit*>();
        // A missing window makes this false before the wait is tried. Waiting for exposure matters
        // because the tests send clicks and keys straight afterwards.
        return window && QTest::qWaitForWindowExposed(window);
    }
    // The local table as the file gives it, re-read as at start.
    bool listTemplates(const QString& rows)
    {
        QFile file(folder->file(QStringLiteral("ReportList.txt")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // Only the heading line is supplied here, so rows must bring their own tabs and closing
        // line break. The old list is replaced, not added to.
        file.write((QStringLiteral("ReportName\tReportMemo\tReportFile\n") + rows).toUtf8());
        // Closing flushes the buffered text; the load below opens the file by name and could
        // otherwise read it incomplete.
        file.close();
        return LocalTable::load(file.fileName(), LocalTable::reportListFields(), app().ReportList);
    }
    // Null means either that no designer was opened or that it did not become the active window,
    // so tests of a refusal also check the message.
    ReportDesigner* edit()
    {
        QTest::mouseClick(window->Edit1, Qt::LeftButton);
        ReportDesigner* d = window->designer();
        if (!d)
            return nullptr;
        // The list window may take the activation back from the click that opened the designer.
        for (int i = 0; i < 20 && QApplication::activeWindow() != d; ++i) {
            // Shortcuts and access keys reach only the active window, so activation is asked for
            // up to 20 times with 20 ms between, about 0.4 s in all, before giving up.
            d->activateWindow();
            QTest::qWait(20);
        }
        return QApplication::activeWindow() == d ? d : nullptr;
    }
    ReportDefinition stored(const QString& name) const
    {
        // Reads the disk and not the open designer, so it shows what was really saved. The result
        // is dereferenced unchecked: name must be a readable template in the report folder.
        return *report::TemplateFile::read(folder->file(QStringLiteral("report/") + name), nullptr);
    }
};

void keys(QWidget* to, const QList<std::pair<Qt::Key, Qt::KeyboardModifiers>>& presses)
{
    for (const auto& [key, modifiers] : presses)
        QTest::keyClick(to, key, modifiers);
}

// Tab through the page until the object whose text is `text` is selected; false when none is.
bool tabTo(ReportDesigner& d, const QString& text)
{
    // The limit ends the search when no object has the text. The selection is tested only after a
    // Tab, so an object already selected is found again only if the walk comes back round to it.
    for (int i = 0; i < 400; ++i) {
        QTest::keyClick(d.page(), Qt::Key_Tab);
        // A negative index means that no object is selected, and it must not be used to index the
        // band.
        if (d.selectedObject() < 0)
            return false;
        const auto& band = d.definition().bands[d.selectedBand()];
        if (band.objects[d.selectedObject()].text == text)
            return true;
    }
    return false;
}

// Key by key, Chinese characters as an input method hands them over.
void typeText(QWidget* box, const QString& text)
{
    // Such characters have no key code of their own, so each event carries the character as its
    // text with Key_unknown.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

const report::ReportObject& selectedObject(const ReportDesigner& d)
{
    // An object must be selected: the index is -1 otherwise. Callers that need the old values
    // later copy the result, as with start in designByKeyboard.
    return d.definition().bands[d.selectedBand()].objects[d.selectedObject()];
}

} // namespace

class tst_reportedit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void window();
    void missingFile_data();
    void missingFile();
    void trailingBlanksAndBackslashes();
    void damagedTemplate();
    void designByKeyboard();
    void mouseMovesAndResizes();
    void accessibleAndPreviewed();
    void unknownNamesAndNewObjects();
    void labelSheet();
    void closingAsks_data();
    void closingAsks();
    void screenshots();

private:
    std::unique_ptr<Office> m_office;
};

void tst_reportedit::init()
{
    // When start fails, Qt Test skips the test function, so the tests can use the window without
    // checking it again.
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
}

void tst_reportedit::cleanup()
{
    m_office.reset();
}

void tst_reportedit::window()
{
    reportedit* w = m_office->window;
    QCOMPARE(w->windowTitle(), QStringLiteral("打印单据修改"));
    QCOMPARE(w->Title->text(), QStringLiteral("打印单据修改"));
    QCOMPARE(w->Xpgrid1->columnCaption(0), QStringLiteral("单据名称"));
    QCOMPARE(w->Xpgrid1->columnCaption(1), QStringLiteral("备注"));
    QCOMPARE(w->Xpgrid1->model()->rowCount(), 5);
    QCOMPARE(app().ReportList.current(), 0);
    QCOMPARE(w->currentFile(), m_office->folder->file(QStringLiteral("report/Trans2.txt")));
    QVERIFY(w->Xplabel1->text().startsWith(QStringLiteral("打印单据中提供的“变量”，请不要修改")));
    QCOMPARE(w->Edit1->text(), QStringLiteral("修改(&E)"));
    QCOMPARE(w->Exit1->text(), QStringLiteral("退出(&X)"));
    // The list is read-only, and 修改 opens every delivered template.
    QVERIFY(!w->Xpgrid1->AllowCellSelection());
    for (int row = 0; row < 5; ++row) {
        // The button works on the current row of ReportList, so moving that row chooses the
        // template without touching the grid.
        app().ReportList.setCurrent(row);
        ReportDesigner* d = m_office->edit();
        QVERIFY(d);
        QVERIFY(!d->definition().bands.empty());
        QCOMPARE(d->path(), w->currentFile());
        d->close();
        // The designer may outlast close() until events have run. Going on at once could make the
        // next edit() pick up the old one.
        QTRY_VERIFY(!w->designer());
    }
    // No message so far means that none of the five templates was missing, damaged or had unknown
    // names to warn about.
    QVERIFY(m_office->presenter.shown.isEmpty());
    // The designers had taken the activation, and the Alt+X access key works only once this window
    // has it back.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(!m_office->window);
}

// Three ways of having no usable file: a name that does not exist, a name that is a directory, and
// no name. Each must lead to the same single error.
void tst_reportedit::missingFile_data()
{
    QTest::addColumn<QString>("reportFile");
    QTest::newRow("not delivered") << "report/Trans9.txt";
    QTest::newRow("a folder") << "report";
    QTest::newRow("empty") << "";
}

void tst_reportedit::missingFile()
{
    QFETCH(QString, reportFile);
    QVERIFY(m_office->listTemplates(QStringLiteral("入库单\t\t") + reportFile + QLatin1Char('\n')));
    QVERIFY(!m_office->edit());
    QCOMPARE(m_office->presenter.shown.size(), 1);
    QCOMPARE(m_office->presenter.shown[0].text, Missing);
    QCOMPARE(m_office->presenter.shown[0].title, QStringLiteral("错误"));
    QCOMPARE(m_office->presenter.shown[0].icon, Msg::Icon::Error);
}

void tst_reportedit::trailingBlanksAndBackslashes()
{
    // The blanks around the name are dropped and the backslash becomes a slash, so this entry must
    // resolve to report/Trans2.txt like the delivered one.
    QVERIFY(m_office->listTemplates(QStringLiteral("入库单\t入库\t  report\\Trans2.txt   \n")));
    ReportDesigner* d = m_office->edit();
    QVERIFY(d);
    QCOMPARE(d->path(), m_office->folder->file(QStringLiteral("report/Trans2.txt")));
    QVERIFY(m_office->presenter.shown.isEmpty());
}

void tst_reportedit::damagedTemplate()
{
    QFile file(m_office->folder->file(QStringLiteral("report/Trans2.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text breaks off inside the bands array, so it is not complete JSON although the format
    // and version come first as they should. The file exists, which is why the message differs
    // from the one for a missing file.
    file.write("{\"format\": \"vemora-report-template\", \"version\": 1, \"bands\": [");
    file.close();
    QVERIFY(!m_office->edit());
    QCOMPARE(m_office->presenter.shown.size(), 1);
    QVERIFY(
        m_office->presenter.lastText().startsWith(QStringLiteral("报表文件“%1”已损坏").arg(file.fileName())));
}

// One long editing session on a single undo stack. The state before it and the state after it are
// kept as copies, and undo, redo, saving, reopening and printing are each checked against them.
void tst_reportedit::designByKeyboard()
{
    ReportDesigner* d = m_office->edit();
    QVERIFY(d);
    const ReportDefinition before = d->definition();
    d->page()->setFocus();
    QCOMPARE(QApplication::focusWidget(), d->page());

    // Move the remark field right by three steps and down by one, then make it wider by two.
    QVERIFY(tabTo(*d, QStringLiteral("备注")));
    // The indexes are kept to find this field again after the template is reopened. They stay
    // valid because the objects added and removed later do not shift it.
    const int band = d->selectedBand(), object = d->selectedObject();
    const report::ReportObject start = selectedObject(*d);
    keys(d->page(), {{Qt::Key_Right, {}},
                     {Qt::Key_Right, {}},
                     {Qt::Key_Right, {}},
                     {Qt::Key_Down, {}},
                     {Qt::Key_Right, Qt::ShiftModifier},
                     {Qt::Key_Right, Qt::ShiftModifier}});
    const int step = report::DesignPage::Step;
    QCOMPARE(selectedObject(*d).left, start.left + 3 * step);
    QCOMPARE(selectedObject(*d).top, start.top + step);
    QCOMPARE(selectedObject(*d).width, start.width + 2 * step);
    QCOMPARE(selectedObject(*d).height, start.height);
    QVERIFY(d->isModified());

    // Its font: the size typed, bold through its access key.
    d->FontSize->setFocus();
    // Selecting the old size first lets the typed 14 replace it; otherwise the digits would join
    // those already there. Return then commits the value.
    QTest::keyClick(d->FontSize, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d->FontSize, QStringLiteral("14"));
    QTest::keyClick(d->FontSize, Qt::Key_Return);
    QTest::keyClick(d, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(selectedObject(*d).font.pointSize, 14);
    // An access key shows the box pressed for a moment before it toggles.
    QTRY_COMPARE(selectedObject(*d).font.bold, !start.font.bold);
    d->Alignment->setFocus();
    // End picks the last entry of the list, which is right alignment; the vertical centring stays
    // part of the value.
    QTest::keyClick(d->Alignment, Qt::Key_End);
    QCOMPARE(selectedObject(*d).alignment, Qt::AlignRight | Qt::AlignVCenter);

    // A label of our own in the same band, its text typed.
    QTest::keyClick(d, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(d->selectedBand(), band);
    QCOMPARE(selectedObject(*d).kind, ObjectKind::Text);
    d->Content->setFocus();
    QTest::keyClick(d->Content, Qt::Key_A, Qt::ControlModifier);
    typeText(d->Content, QStringLiteral("本单一式三联"));
    QTest::keyClick(d->Content, Qt::Key_Return);
    QCOMPARE(selectedObject(*d).text, QStringLiteral("本单一式三联"));

    // A field picked from the names the screen provides.
    d->FieldName->setCurrentText(QStringLiteral("供货单位部门"));
    QTest::keyClick(d, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(selectedObject(*d).kind, ObjectKind::Field);
    QCOMPARE(selectedObject(*d).text, QStringLiteral("供货单位部门"));
    // The key goes to the page, where Delete removes the selected object. Afterwards nothing is
    // selected, so the next step must add or find an object first.
    QTest::keyClick(d->page(), Qt::Key_Delete);
    QCOMPARE(d->selectedObject(), -1);
    QTest::keyClick(d, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(selectedObject(*d).kind, ObjectKind::Line);
    QVERIFY(selectedObject(*d).width > selectedObject(*d).height);

    // The bar code of the lines is dropped, then brought back and dropped again.
    QVERIFY(tabTo(*d, QStringLiteral("条码")));
    QCOMPARE(selectedObject(*d).kind, ObjectKind::Field);
    // The band is remembered because the selection is lost with the deletion, while the object
    // count is still to be compared.
    const int codeBand = d->selectedBand();
    const size_t objects = d->definition().bands[codeBand].objects.size();
    QTest::keyClick(d->page(), Qt::Key_Delete);
    QCOMPARE(d->definition().bands[codeBand].objects.size(), objects - 1);
    QTest::keyClick(d, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(d->definition().bands[codeBand].objects.size(), objects);
    // Undo also selects the object it brings back.
    QCOMPARE(selectedObject(*d).text, QStringLiteral("条码"));
    QTest::keyClick(d, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(d->definition().bands[codeBand].objects.size(), objects - 1);

    // Undo walks back over every step to the template as read.
    const ReportDefinition changed = d->definition();
    // The number of steps is left to the stack, so the loop also covers edits that record more
    // than one step.
    while (d->undoStack().canUndo())
        QTest::keyClick(d, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(d->definition(), before);
    // Being modified follows the undo position: back at the state as read, the designer counts as
    // unchanged although steps can still be redone.
    QVERIFY(!d->isModified());
    while (d->undoStack().canRedo())
        QTest::keyClick(d, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(d->definition(), changed);

    // Saved in place; closing asks nothing, and the template opens again as saved.
    QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!d->isModified());
    QCOMPARE(m_office->stored(QStringLiteral("Trans2.txt")), changed);
    // The save before this is what lets the designer close without the question that closingAsks
    // tests.
    QTest::keyClick(d, Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!m_office->window->designer());
    QVERIFY(m_office->presenter.shown.isEmpty());
    d = m_office->edit();
    QVERIFY(d);
    QCOMPARE(d->definition(), changed);
    const auto& moved = d->definition().bands[band].objects[object];
    QCOMPARE(moved.left, start.left + 3 * step);
    QCOMPARE(moved.font.pointSize, 14);
    d->close();

    // The next stock-in document prints through the template as saved.
    const int stationery = addCategory("文具", "个", 100, 1);
    // The model A10 and the bar code 6901001 are searched for in the print below. The first must
    // appear, and the second must not, since the bar code field was deleted from the template.
    const int goods = addGoods("订书机", stationery, "A10", "6901001", "", 10, "2");
    QVERIFY(goods);
    transin* in = xpform::open<transin>();
    QVERIFY(in && QTest::qWaitForWindowExposed(in));
    // The goods has to be shown in the entry first; AddClick then turns it into the one line that
    // gets printed.
    QVERIFY(in->showGoods(goods));
    in->AddClick();
    QCOMPARE(in->lines()->count(), 1);
    const QString text = PreviewPdf::printThrough(in->Printer).text;
    QVERIFY2(text.contains(QStringLiteral("本单一式三联")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("订书机")) && text.contains(QStringLiteral("A10")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("6901001")));
    in->close();
}

void tst_reportedit::mouseMovesAndResizes()
{
    ReportDesigner* d = m_office->edit();
    QVERIFY(d);
    report::DesignPage* page = d->page();
    const std::vector<int> order = page->bandOrder();
    // The first band in page order and its first object are used, so the test does not depend on a
    // particular text in the template.
    const int band = order.front();
    const report::ReportObject start = d->definition().bands[band].objects[0];
    const QRect r = page->objectRect(band, 0);
    // The scale is pixels per template unit, so a mouse distance is divided by it: at a scale of
    // 0.5, 40 pixels would be 80 units.
    const double scale = page->scale();

    // A drag from inside the object moves it by the distance dragged.
    const QPoint from = r.center();
    QTest::mousePress(page, Qt::LeftButton, {}, from);
    // The press alone already selects the object, before any movement.
    QCOMPARE(d->selectedObject(), 0);
    QTest::mouseMove(page, from + QPoint(40, 20));
    QTest::mouseRelease(page, Qt::LeftButton, {}, from + QPoint(40, 20));
    const report::ReportObject moved = d->definition().bands[band].objects[0];
    QCOMPARE(moved.left, start.left + qRound(40 / scale));
    QCOMPARE(moved.top, start.top + qRound(20 / scale));
    // Press, move and release together make a single undo step.
    QCOMPARE(d->undoStack().count(), 1);

    // The square at the lower right corner resizes it.
    const QRect now = page->objectRect(band, 0);
    // One pixel in from the corner, so that the press lands on the square and not on its rim.
    const QPoint corner = now.bottomRight() - QPoint(1, 1);
    QTest::mousePress(page, Qt::LeftButton, {}, corner);
    // Moving 30 pixels to the left narrows the object by 30 / scale while its left edge stays put.
    QTest::mouseMove(page, corner + QPoint(-30, 10));
    QTest::mouseRelease(page, Qt::LeftButton, {}, corner + QPoint(-30, 10));
    QCOMPARE(d->definition().bands[band].objects[0].width, moved.width - qRound(30 / scale));
    QCOMPARE(d->definition().bands[band].objects[0].left, moved.left);

    // The band's lower edge sets its height.
    const QRect area = page->bandArea(band);
    const int height = d->definition().bands[band].height;
    // The bottom of a QRect is its last pixel row, so this point lies on the band's edge, five
    // pixels in from the left.
    const QPoint edge(area.left() + 5, area.bottom());
    QTest::mousePress(page, Qt::LeftButton, {}, edge);
    QTest::mouseMove(page, edge + QPoint(0, 19));
    QTest::mouseRelease(page, Qt::LeftButton, {}, edge + QPoint(0, 19));
    QCOMPARE(d->definition().bands[band].height, height + qRound(19 / scale));
    // Move, resize and band height are one step each, so the single undo below takes back only the
    // height.
    QCOMPARE(d->undoStack().count(), 3);
    QTest::keyClick(d, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(d->definition().bands[band].height, height);
}

void tst_reportedit::accessibleAndPreviewed()
{
    ReportDesigner* d = m_office->edit();
    QVERIFY(d);
    // A spin box speaks for the text box inside it.
    for (QWidget* w : d->findChildren<QWidget*>())
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QScrollBar*>(w) &&
            !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            QVERIFY2(!w->accessibleName().isEmpty(),
                     qPrintable(w->objectName() + w->metaObject()->className()));
    // Tab walks the page's objects; Ctrl+Tab leaves the page for the next control.
    d->page()->setFocus();
    QTest::keyClick(d->page(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d->page());
    QTest::keyClick(d->page(), Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(QApplication::focusWidget() != d->page());

    // The preview runs the template over the demonstration rows and values of its screen.
    QString shown;
    // The preview is modal and holds up the key press until it closes, so the timer must be set
    // beforehand. It fires inside the preview's own event loop, notes the title and closes it.
    QTimer::singleShot(0, [&shown] {
        if (auto* preview = qobject_cast<ReportPreview*>(QApplication::activeModalWidget())) {
            shown = preview->windowTitle();
            preview->close();
        }
    });
    QTest::keyClick(d, Qt::Key_P, Qt::ControlModifier);
    // The title stays empty if the active dialog was not a preview, or if none was open when the
    // timer fired.
    QVERIFY(!shown.isEmpty());
    const std::unique_ptr<report::ReportData> sample = TemplateSample::forTemplate(d->path());
    QCOMPARE(sample->rowCount(), 3);
    QCOMPARE(sample->namedValueNames(), (QStringList{"单号", "日期", "供货单位", "供货单位部门", "备注"}));
    QCOMPARE(sample->fieldNames().mid(0, 3), (QStringList{"类别", "品名规格", "单位"}));
}

// Yes saves and closes, No closes and leaves the file alone, Cancel does neither. The answers are
// cast to int to match the column type.
void tst_reportedit::closingAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("save") << int(Msg::Yes) << true << true;
    QTest::newRow("discard") << int(Msg::No) << true << false;
    QTest::newRow("stay") << int(Msg::Cancel) << false << false;
}

void tst_reportedit::closingAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    // Taken from the disk before any change, as the content expected when the answer is not to
    // save.
    const ReportDefinition delivered = m_office->stored(QStringLiteral("Trans2.txt"));
    ReportDesigner* d = m_office->edit();
    QVERIFY(d);
    d->addObject(ObjectKind::Rectangle);
    const ReportDefinition changed = d->definition();
    // The answer is set before close(), which asks its question while it runs.
    m_office->presenter.answer(answer);
    d->close();
    QCOMPARE(m_office->presenter.lastText(), QStringLiteral("模板已经修改，是否保存？"));
    QCOMPARE(m_office->presenter.shown.last().buttons, Msg::Yes | Msg::No | Msg::Cancel);
    // Closing may finish only after events have run, so the comparison is retried. For Cancel it
    // holds at once, as the designer stays.
    QTRY_COMPARE(m_office->window->designer() == nullptr, closed);
    QCOMPARE(m_office->stored(QStringLiteral("Trans2.txt")), saved ? changed : delivered);
}

void tst_reportedit::unknownNamesAndNewObjects()
{
    // A template of the stock-in document with a field the screen does not provide and an empty band.
    ReportDefinition own;
    report::ReportObject phone;
    phone.kind = ObjectKind::Field;
    phone.name = QStringLiteral("电话");
    // An expression of a quoted text and two names. The screen provides 供货单位 but not 供货单位电话, so
    // only the latter may be reported.
    phone.text = QStringLiteral("\"电话：\" + 供货单位电话 + 供货单位");
    phone.width = 20000;
    phone.height = 2000;
    own.addBand(report::BandKind::PageHeader, 4000).objects = {phone};
    own.addBand(report::BandKind::Detail, int(report::UnitsPerMillimetre * 20));
    QVERIFY(report::TemplateFile::write(m_office->folder->file(QStringLiteral("report/Trans2.txt")), own, nullptr));
    ReportDesigner* d = m_office->edit();
    QVERIFY(d);
    // The message names the unknown field with its object in brackets. The bracket in the last
    // test matters: 供货单位 alone is the beginning of 供货单位电话 and would be found in it. The count
    // shows that just one message came with each occasion.
    const auto warned = [this](int count) {
        return m_office->presenter.shown.size() == count &&
               m_office->presenter.shown.last().icon == Msg::Icon::Warning &&
               m_office->presenter.lastText().contains(QStringLiteral("供货单位电话（电话）")) &&
               !m_office->presenter.lastText().contains(QStringLiteral("供货单位（"));
    };
    QVERIFY2(warned(1), qPrintable(m_office->presenter.lastText()));

    // New objects one under another down the empty band, then beside them once the band is full.
    d->select(1, -1);
    QList<QRect> placed;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(d, Qt::Key_T, Qt::ControlModifier);
        const report::ReportObject& o = selectedObject(*d);
        // The rectangles are in template units and not pixels, like the band height they are
        // checked against.
        const QRect r(o.left, o.top, o.width, o.height);
        for (const QRect& other : placed)
            QVERIFY(!r.intersects(other));
        QVERIFY(r.bottom() < report::UnitsPerMillimetre * 20);
        placed << r;
    }
    QCOMPARE(placed.at(1).left(), placed.at(0).left());
    QVERIFY(placed.at(1).top() > placed.at(0).bottom());
    // The second label lies below the first and the fourth to the right of it, so the band is
    // filled downwards before a new column begins.
    QVERIFY(placed.at(3).left() > placed.at(0).right());

    // A bar code from the add menu, of the value and symbology chosen; its symbology changed afterwards.
    d->FieldName->setCurrentText(QStringLiteral("单号"));
    // Entry 2 is Code128 and has to be chosen before Ctrl+B creates the object. With a bar code
    // selected, the same box changes that object, as entry 3 shows below.
    d->BarcodeKind->setCurrentIndex(2);
    QTest::keyClick(d, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(selectedObject(*d).kind, ObjectKind::Barcode);
    QCOMPARE(selectedObject(*d).text, QStringLiteral("单号"));
    QCOMPARE(selectedObject(*d).symbology, report::Symbology::Code128);
    d->BarcodeKind->setCurrentIndex(3);
    QCOMPARE(selectedObject(*d).symbology, report::Symbology::QrCode);
    QTest::keyClick(d, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(selectedObject(*d).symbology, report::Symbology::Code128);

    // Saving says it again, and saves.
    QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
    // An unknown name does not block saving: the warning comes a second time and the file still
    // matches the definition.
    QVERIFY(warned(2));
    QVERIFY(!d->isModified());
    QCOMPARE(m_office->stored(QStringLiteral("Trans2.txt")), d->definition());
    d->close();
}

void tst_reportedit::labelSheet()
{
    // A document has no label settings; the label template has them, as its sheet is.
    ReportDesigner* d = m_office->edit();
    QVERIFY(d);
    QVERIFY(!d->Columns->isVisible());
    d->close();
    QTRY_VERIFY(!m_office->window->designer());
    // Row 4 of the list is the label template, stored as Label.txt.
    app().ReportList.setCurrent(4);
    d = m_office->edit();
    QVERIFY(d);
    QVERIFY(m_office->presenter.shown.isEmpty()); // every name it reads is a label field
    QVERIFY(d->Columns->isVisible());
    QCOMPARE(d->Columns->value(), 3);
    QCOMPARE(d->ColumnWidth->value(), 70.0);
    // Two across of 99 mm, through the keyboard; saved as the sheet the next labels print on.
    QTest::keyClick(d, Qt::Key_K, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), d->Columns);
    // Down lowers the spin box from 3 columns to 2, and the definition follows without a separate
    // commit.
    QTest::keyClick(d->Columns, Qt::Key_Down);
    QCOMPARE(d->definition().columns, 2);
    d->ColumnWidth->setValue(99);
    // The box works in millimetres while the definition keeps whole template units, hence the
    // rounded product.
    QCOMPARE(d->definition().columnWidth, qRound(99 * report::UnitsPerMillimetre));
    QTest::keyClick(d, Qt::Key_Z, Qt::ControlModifier);
    // One undo takes back the width but not the column count, and the box shows the restored value
    // again.
    QCOMPARE(d->ColumnWidth->value(), 70.0);
    QTest::keyClick(d, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(d->save());
    const ReportDefinition stored = m_office->stored(QStringLiteral("Label.txt"));
    QCOMPARE(stored.columns, 2);
    QCOMPARE(stored.columnWidth, qRound(99 * report::UnitsPerMillimetre));
    d->close();
}

void tst_reportedit::screenshots()
{
    // Pictures are made only when a folder for them is named; QSKIP leaves the test here
    // otherwise.
    if (qEnvironmentVariableIsEmpty("VEMORA_SCREENSHOT_DIR"))
        QSKIP("VEMORA_SCREENSHOT_DIR is not set");
    QVERIFY(ListScreenSupport::screenshot(*m_office->window, QStringLiteral("reportedit")));
    ReportDesigner* d = m_office->edit();
    QVERIFY(d);
    // A set size keeps the picture independent of the size at which the designer opens.
    d->resize(1100, 820);
    d->page()->setFocus();
    QVERIFY(tabTo(*d, QStringLiteral("单号")));
    QVERIFY(ListScreenSupport::screenshot(*d, QStringLiteral("reportdesigner")));
    d->close();
    QTRY_VERIFY(!m_office->window->designer());
    app().ReportList.setCurrent(4); // the shelf labels
    d = m_office->edit();
    QVERIFY(d);
    d->resize(1100, 820);
    d->page()->setFocus();
    // Selecting the bar code field puts the picture in a state where an object is being edited.
    QVERIFY(tabTo(*d, QStringLiteral("条码")));
    QVERIFY(ListScreenSupport::screenshot(*d, QStringLiteral("reportdesigner-label")));
}

// Supplies main() for the test. The moc output is included below it because the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_MAIN(tst_reportedit)
#include "tst_reportedit.moc"
