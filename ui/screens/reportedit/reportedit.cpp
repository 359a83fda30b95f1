/*
 * Lists the rows of ReportList in a grid and opens the template of the current one in a designer
 * window. The shared cursor links the two halves: the grid shows it, Init makes its first row
 * current, and currentFile reads the file name from it rather than from the grid. Edit1Click then
 * checks the file, and either raises the designer already showing it or loads a new one.
 */
#include "ui/screens/reportedit/reportedit.h"

#include "core/data/AppState.h"
#include "core/proc/MessageLayer.h"
#include "ui/classlib/MainWindow.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/xpgrid.h"
#include "ui/report/ReportDesigner.h"
#include "ui/report/TemplatePrint.h"
#include "ui/screens/reportedit/TemplateSample.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QMainWindow>

reportedit::reportedit(QWidget* parent)
    : operationform(parent), Xpgrid1(new xpgrid(Xpshape1)),
      Xplabel1(new xplabel(
          QStringLiteral(
              "打印单据中提供的“变量”，请不要修改，但你可以修改它的位置和字体等，不需要的“变量”可以删除；"
              "你可以以添加自己标签或修改已有的标签，各带区的细节等设置请参阅帮助。"),
          Xpshape1)),
      Edit1(new edit(Xpshape1)), Exit1(new exit_(Xpshape1))
{
    setObjectName(QStringLiteral("reportedit"));
    setWindowTitle(QStringLiteral("打印单据修改"));
    Title->setText(QStringLiteral("打印单据修改"));
    Xpgrid1->setObjectName(QStringLiteral("Xpgrid1"));
    Xplabel1->setObjectName(QStringLiteral("Xplabel1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Xplabel1->setWordWrap(true);

    Xpgrid1->addColumn(QStringLiteral("单据名称"), QStringLiteral("ReportList.ReportName"), 200);
    Xpgrid1->addColumn(QStringLiteral("备注"), QStringLiteral("ReportList.ReportMemo"), 320);
    Xpgrid1->setAllowCellSelection(false);
    Xpgrid1->setAccessibleName(QStringLiteral("打印单据"));
    Xpgrid1->setRecordSource(&app().ReportList);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Edit1);
    buttons->addStretch(1);
    buttons->addWidget(Exit1);
    bodyLayout->setSpacing(8);
    bodyLayout->addWidget(Xpgrid1, 1);
    bodyLayout->addWidget(Xplabel1);
    bodyLayout->addLayout(buttons);

    // The button and the activation of a row, by double click or Enter as the platform has it,
    // take the same path.
    connect(Edit1, &QPushButton::clicked, this, &reportedit::Edit1Click);
    connect(Xpgrid1, &QAbstractItemView::activated, this, &reportedit::Edit1Click);
    resize(640, 460);
}

void reportedit::openScreen(const QStringList&)
{
    xpform::open<reportedit>();
}

bool reportedit::Init()
{
    Xpgrid1->Init();
    app().ReportList.setCurrent(0);
    return operationform::Init();
}

QString reportedit::currentFile() const
{
    const MemoryCursor& list = app().ReportList;
    // The empty result ends in the "file not found" message of Edit1Click.
    if (list.current() < 0)
        return {};
    return report::TemplatePrint::templatePath(list.text(QStringLiteral("ReportFile")));
}

report::ReportDesigner* reportedit::designer() const
{
    return m_designer;
}

void reportedit::Edit1Click()
{
    const QString file = currentFile();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        Msg::error(QStringLiteral("无法找到报表文件，请检查是否安装成功！"), QStringLiteral("错误"));
        return;
    }
    // m_designer is a QPointer: it turns null once a closed designer has deleted itself, so this
    // test never meets a dangling pointer.
    if (m_designer && m_designer->path() == file) {
        m_designer->raise();
        m_designer->activateWindow();
        return;
    }
    // Owned by the main window, so that closing this list leaves an open template to its own question.
    auto* designer = new report::ReportDesigner(file, TemplateSample::forTemplate(file), mainWindow());
    designer->setAttribute(Qt::WA_DeleteOnClose);
    // A designer that fails to load was never shown, so no close would delete it; it is deleted
    // here, and m_designer keeps pointing to the earlier one.
    if (!designer->load()) {
        delete designer;
        return;
    }
    m_designer = designer;
    designer->show();
}
