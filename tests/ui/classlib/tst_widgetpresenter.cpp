/*
 * Checks the dialogs that WidgetPresenter opens by operating them as a user would and comparing
 * what the caller gets back. A blocking call gives the test no turn of its own, so each dialog
 * test first queues a step with onDialog and then makes the call; the step reads and operates the
 * dialog from inside its event loop. Values seen there are copied to locals and compared after the
 * call has returned. The data functions supply the rows for the test of the same name. The wait
 * window does not block and is checked directly.
 */
#include "ui/classlib/Application.h"
#include "ui/classlib/WaitWindow.h"
#include "ui/classlib/WidgetPresenter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The real dialogs behind the message layer: Chinese buttons with their keys, the input box, the
// widget-based file dialogs and the wait window.
class tst_WidgetPresenter : public QObject
{
    Q_OBJECT
private slots:
    void messageButtons_data();
    void messageButtons();
    void inputBox_data();
    void inputBox();
    void fileDialogs_data();
    void fileDialogs();
    void savedNameTakesTheChosenTypesSuffix();
    void waitWindowOverMainWindow();
    void waitWindowWithoutMainWindow();
};

namespace {
// Runs `act` on the modal dialog that the next call opens; a dialog that a failed check leaves open is
// closed, so that the test fails instead of waiting for ever.
template <typename Dialog, typename Act> void onDialog(Act act)
{
    // A zero timer fires only once an event loop runs, here the one inside the blocking dialog
    // call, so onDialog must be called before that call. Queued after it, the step would never see
    // the dialog.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (dialog && QTest::qWaitForWindowActive(dialog))
            act(dialog);
        else
            QTest::qFail("the expected dialog is not the active one", __FILE__, __LINE__);
        // A failed QVERIFY inside act returns from the lambda alone, so the dialog can still be
        // open here. The check uses the widget that was found and not the expected type, so that a
        // wrong dialog is closed too.
        if (modal && modal->isVisible())
            qobject_cast<QDialog*>(modal)->reject();
    });
}

// Collects the captions with their access keys, as in 否(&N). isVisibleTo leaves out buttons hidden
// within the dialog. Sorting makes the result independent of the platform's button layout, so
// expected lists must be sorted by character code as well: 取 53D6, 否 5426, 是 662F, 确 786E.
QStringList buttonTexts(const QWidget* dialog)
{
    QStringList texts;
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(dialog) && !b->text().isEmpty())
            texts << b->text();
    texts.sort();
    return texts;
}

// Two letters in a row are required, so that the single access key in a caption such as 否(&N) does
// not count as foreign text.
const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
} // namespace

void tst_WidgetPresenter::messageButtons_data()
{
    // The enum values travel as int, since a set of buttons such as Yes | No is a combination of
    // flags. The test casts key and modifiers back.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    const int yesNo = Msg::Yes | Msg::No;
    const QStringList yn = {QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")};
    QTest::newRow("Enter takes the default Yes")
        << yesNo << int(Msg::Yes) << int(Qt::Key_Return) << 0 << int(Msg::Yes) << yn;
    QTest::newRow("Enter takes the default No")
        << yesNo << int(Msg::No) << int(Qt::Key_Return) << 0 << int(Msg::No) << yn;
    QTest::newRow("Alt+N") << yesNo << int(Msg::Yes) << int(Qt::Key_N) << int(Qt::AltModifier) << int(Msg::No)
                           << yn;
    QTest::newRow("Alt+Y") << yesNo << int(Msg::No) << int(Qt::Key_Y) << int(Qt::AltModifier) << int(Msg::Yes)
                           << yn;
    // Esc has to give one of the answers offered: Cancel if it is among the buttons, otherwise No,
    // and Ok where that is the single button.
    QTest::newRow("Esc without Cancel is No")
        << yesNo << int(Msg::Yes) << int(Qt::Key_Escape) << 0 << int(Msg::No) << yn;
    QTest::newRow("Esc with Cancel") << (yesNo | Msg::Cancel) << int(Msg::Yes) << int(Qt::Key_Escape) << 0
                                     << int(Msg::Cancel)
                                     << QStringList{QStringLiteral("取消"), QStringLiteral("否(&N)"),
                                                    QStringLiteral("是(&Y)")};
    QTest::newRow("Esc on a note") << int(Msg::Ok) << int(Msg::Ok) << int(Qt::Key_Escape) << 0 << int(Msg::Ok)
                                   << QStringList{QStringLiteral("确定")};
    QTest::newRow("Esc with Ok and Cancel")
        << int(Msg::Ok | Msg::Cancel) << int(Msg::Ok) << int(Qt::Key_Escape) << 0 << int(Msg::Cancel)
        << QStringList{QStringLiteral("取消"), QStringLiteral("确定")};
}

void tst_WidgetPresenter::messageButtons()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    // Nothing is called on this object by name. The question below goes through Msg::box, and the
    // presenter has to be alive while it is answered.
    WidgetPresenter presenter;
    QStringList shownTexts;
    QString title;
    // Starts at a value the test does not expect, so that a dialog step that never ran cannot
    // pass.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The lambda may capture locals by reference because Msg::box does not return before the
    // dialog has closed.
    onDialog<QMessageBox>([&](QMessageBox* box) {
        shownTexts = buttonTexts(box);
        title = box->windowTitle();
        icon = box->icon();
        QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!box->isVisible()); // an access key clicks its button after a short animation
    });
    QCOMPARE(Msg::box(QStringLiteral("确定要删除吗？"), QStringLiteral("提示"), Msg::Icon::Question, buttons,
                      defaultButton),
             answer);
    QCOMPARE(shownTexts, texts);
    QCOMPARE(title, QStringLiteral("提示"));
    QCOMPARE(icon, QMessageBox::Question);
}

void tst_WidgetPresenter::inputBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
}

void tst_WidgetPresenter::inputBox()
{
    QFETCH(int, key);
    QFETCH(bool, accepted);
    WidgetPresenter presenter;
    QString label, proposed;
    QStringList texts;
    onDialog<QInputDialog>([&](QInputDialog* d) {
        label = d->labelText();
        proposed = d->textValue();
        texts = buttonTexts(d);
        // The new text differs from the proposed 办公, so the Enter row shows that the edited text
        // is returned, and the Esc row that an edit is dropped with the dialog.
        d->setTextValue(QStringLiteral("文具"));
        QTest::keyClick(d, Qt::Key(key));
    });
    const std::optional<QString> value =
        presenter.input(QStringLiteral("请输入类别名称："), QStringLiteral("提示"), QStringLiteral("办公"));
    QCOMPARE(label, QStringLiteral("请输入类别名称："));
    QCOMPARE(proposed, QStringLiteral("办公"));
    QCOMPARE(texts, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
    // An empty optional stands for a cancelled box, which keeps it apart from an accepted empty
    // text. It is checked before the value is read.
    QCOMPARE(value.has_value(), accepted);
    if (accepted)
        QCOMPARE(*value, QStringLiteral("文具"));
}

void tst_WidgetPresenter::fileDialogs_data()
{
    using Kind = Msg::FileRequest::Kind;
    // An empty typed name tells the test to cancel the dialog, and the empty result then means an
    // empty string and not a path.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("accept");
    QTest::addColumn<QString>("typed");  // the name chosen in the dialog
    QTest::addColumn<QString>("result"); // relative to the folder
    QTest::newRow("save appends the filter's suffix")
        << int(Kind::Save) << QStringLiteral("保存") << QStringLiteral("库存") << QStringLiteral("库存.xls");
    QTest::newRow("open") << int(Kind::Open) << QStringLiteral("打开") << QStringLiteral("旧库存.xls")
                          << QStringLiteral("旧库存.xls");
    QTest::newRow("folder") << int(Kind::Folder) << QStringLiteral("选择") << QStringLiteral("sysbak")
                            << QStringLiteral("sysbak");
    QTest::newRow("cancelled") << int(Kind::Open) << QStringLiteral("打开") << QString() << QString();
}

void tst_WidgetPresenter::fileDialogs()
{
    QFETCH(int, kind);
    QFETCH(QString, accept);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QTemporaryDir dir;
    // The folder row needs sysbak and the open row needs 旧库存.xls to exist, since those dialogs
    // accept existing names. The save row names a file that is not there.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sysbak")));
    QFile existing(dir.filePath(QStringLiteral("旧库存.xls")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    WidgetPresenter presenter;
    Msg::FileRequest request;
    request.kind = Msg::FileRequest::Kind(kind);
    request.title = QStringLiteral("导出到 Excel");
    request.proposedPath = dir.path();
    request.filter = QStringLiteral("Excel 文件 (*.xls)");
    bool native = true;
    QString acceptText, rejectText, title;
    QStringList foreignTexts;
    onDialog<QFileDialog>([&](QFileDialog* d) {
        native = d->testOption(QFileDialog::DontUseNativeDialog) == false;
        acceptText = d->labelText(QFileDialog::Accept);
        rejectText = d->labelText(QFileDialog::Reject);
        title = d->windowTitle();
        // Labels and buttons are searched, nothing else. The filter's own text, which holds the
        // word Excel, sits in the type list and is not counted.
        for (const QLabel* l : d->findChildren<QLabel*>())
            if (l->isVisibleTo(d) && l->text().contains(latinWord))
                foreignTexts << l->text();
        for (const QString& t : buttonTexts(d))
            if (t.contains(latinWord))
                foreignTexts << t;
        if (typed.isEmpty()) {
            d->reject();
            return;
        }
        // fileNameEdit is an object name inside Qt's widget-based dialog. A native dialog has no
        // such child, and the step would stop at the next check.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(typed);
        QAbstractButton* acceptButton = nullptr;
        // The accept button is found by its caption. Whole captions are compared, so an access key
        // in one text and not in the other would break the match.
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
            if (b->text() == acceptText)
                acceptButton = b;
        QVERIFY(acceptButton);
        // The dialog reads the folder in the background before it accepts an existing name.
        QTRY_VERIFY(acceptButton->isEnabled());
        acceptButton->click();
    });
    const QString chosen = presenter.file(request);
    QVERIFY(!native);
    QCOMPARE(acceptText, accept);
    QCOMPARE(rejectText, QStringLiteral("取消"));
    QCOMPARE(title, QStringLiteral("导出到 Excel"));
    QVERIFY2(foreignTexts.isEmpty(), qPrintable(foreignTexts.join(QLatin1String(" | "))));
    // The presenter returns paths with the platform's separators, so the expected path is
    // converted the same way. An empty name joined to the folder would give the folder itself,
    // hence the separate case.
    QCOMPARE(chosen,
             result.isEmpty() ? QString() : QDir::toNativeSeparators(QDir(dir.path()).filePath(result)));
}

void tst_WidgetPresenter::savedNameTakesTheChosenTypesSuffix()
{
    QTemporaryDir dir;
    WidgetPresenter presenter;
    Msg::FileRequest request;
    request.kind = Msg::FileRequest::Kind::Save;
    request.proposedPath = dir.path();
    request.filter = QStringLiteral("Excel 5.0 文件 (*.xls);;Excel 文件 (*.xlsx);;CSV 文件 (*.csv)");
    onDialog<QFileDialog>([&](QFileDialog* d) {
        auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        // Index 2 counts from 0 and is the CSV filter. Setting it in code emits neither activated
        // nor textActivated, which Qt sends for a user's choice, so the test emits both.
        types->setCurrentIndex(2);
        // As the operator's choice in the list.
        emit types->activated(2);
        emit types->textActivated(types->itemText(2));
        // No suffix is typed. With the CSV type chosen, 库存 has to come back as 库存.csv and not with
        // the .xls of the first filter.
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("库存"));
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
            if (b->text() == d->labelText(QFileDialog::Accept))
                b->click();
    });
    QCOMPARE(presenter.file(request), QDir::toNativeSeparators(dir.filePath(QStringLiteral("库存.csv"))));
}

void tst_WidgetPresenter::waitWindowOverMainWindow()
{
    QMainWindow main;
    main.setGeometry(120, 90, 800, 560);
    main.show();
    // The main window's frame is compared below, so the window must be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    WidgetPresenter presenter;

    presenter.showWait(QStringLiteral("系统正在汇总数据，请稍候..."));
    WaitWindow* wait = presenter.waitWindow();
    QVERIFY(wait && wait->isVisible());
    QCOMPARE(wait->text(), QStringLiteral("系统正在汇总数据，请稍候..."));
    QCOMPARE(wait->frameGeometry().center(), main.frameGeometry().center());
    // Strictly wider than the text, so that the message is not cut off.
    QVERIFY(wait->width() > wait->fontMetrics().horizontalAdvance(wait->text()));

    // The next message replaces the first in the same window.
    presenter.showWait(QStringLiteral("正在备份数据，请稍候..."));
    QCOMPARE(presenter.waitWindow(), wait);
    QCOMPARE(wait->text(), QStringLiteral("正在备份数据，请稍候..."));
    QCOMPARE(wait->frameGeometry().center(), main.frameGeometry().center());
    QVERIFY(!wait->isModal());

    // Clearing hides the window but must leave the object alive, as the pointer is read again
    // afterwards.
    presenter.clearWait();
    QVERIFY(!wait->isVisible());
}

void tst_WidgetPresenter::waitWindowWithoutMainWindow()
{
    WidgetPresenter presenter;
    presenter.showWait(QStringLiteral("系统正在汇总数据，请稍候..."));
    // With no main window to centre on, the free area of the primary screen takes its place, which
    // leaves out task bars and the like.
    QCOMPARE(presenter.waitWindow()->frameGeometry().center(),
             QGuiApplication::primaryScreen()->availableGeometry().center());
}

int main(int argc, char** argv)
{
    // The application object comes first, as no widget may exist without it. It is the program's
    // own Application, where QTEST_MAIN would make a plain one. The result of qExec becomes the
    // exit code, 0 when nothing failed.
    Application application(argc, argv);
    tst_WidgetPresenter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_widgetpresenter.moc"
