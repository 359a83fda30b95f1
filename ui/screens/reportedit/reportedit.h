#pragma once

#include "ui/classlib/operationform.h"

#include <QPointer>
#include <QStringList>

namespace report {
class ReportDesigner;
}

class edit;
class exit_;
class xpgrid;

// 打印单据修改: the list of the document templates delivered with the program (the local table ReportList);
// 修改 opens the current one in the template designer, which saves it in place for the next print.
class reportedit : public operationform
{
    Q_OBJECT
public:
    explicit reportedit(QWidget* parent = nullptr);

    // The module command "reportedit" (it takes no arguments).
    static void openScreen(const QStringList& arguments);

    xpgrid* const Xpgrid1;
    xplabel* const Xplabel1;
    edit* const Edit1;
    exit_* const Exit1;

    // The template file of the current row inside the program folder; empty without a current row.
    QString currentFile() const;
    void Edit1Click();
    // The designer 修改 opened last, while it is open.
    report::ReportDesigner* designer() const;

protected:
    bool Init() override;

private:
    QPointer<report::ReportDesigner> m_designer;
};
