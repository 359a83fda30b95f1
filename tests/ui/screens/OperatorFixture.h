#pragma once

// What the operator list and operator editor tests share: ticking a module in the editor's grid as the
// operator does, logging in through the login window, and what the database holds for an operator.

#include "core/data/AppState.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/ListScreenSupport.h"
#include "ui/screens/PasswordFixture.h"
#include "ui/screens/login/PasswordBox.h"
#include "ui/screens/login/login.h"
#include "ui/screens/sysuseredit/sysuseredit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace OperatorFixture {

// Moves to the module's row of the permission column and presses the space bar; false when the module is
// not listed.
inline bool tick(sysuseredit* editor, const QString& module)
{
    MemoryCursor& modules = *editor->modules();
    const int row = modules.find(QStringLiteral("ModelName"), module);
    if (row < 0)
        return false;
    xpgrid* grid = editor->Xpgrid1;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, 1));
    QTest::keyClick(grid, Qt::Key_Space);
    return true;
}

// The modules ticked in the editor's list, in its order.
inline QStringList ticked(const sysuseredit* editor)
{
    const MemoryCursor& modules = *editor->modules();
    QStringList names;
    for (int row = 0; row < modules.count(); ++row)
        if (modules.integer(QStringLiteral("Permit"), row) != 0)
            names << modules.text(QStringLiteral("ModelName"), row);
    return names;
}

// The first column of a query's rows, as text.
inline QStringList stored(const QString& sql, const QVariantMap& params)
{
    ca q;
    q.selectCmd = sql;
    q.params = params;
    if (!q.fill())
        return {QStringLiteral("<query failed: %1>").arg(q.lastError())};
    QStringList values;
    for (int r = 0; r < q.count(); ++r)
        values << q.value(r, 0).toString();
    return values;
}

// The names of the modules the database permits the operator, in Model order.
inline QStringList permitted(int userId)
{
    const QStringList ids =
        stored(QStringLiteral("SELECT ModelId FROM Permit WHERE UserId = :id ORDER BY ModelId"),
               {{QStringLiteral("id"), userId}});
    QStringList names;
    const MemoryCursor& model = app().Model;
    for (const QString& id : ids) {
        const int row = model.find(QStringLiteral("ModelId"), id.toInt());
        names << (row < 0 ? QStringLiteral("<module %1>").arg(id)
                          : model.text(QStringLiteral("ModelName"), row));
    }
    return names;
}

// The id of the one operator of that name; 0 for none or several.
inline int operatorId(const QString& name)
{
    const QStringList ids = stored(QStringLiteral("SELECT UserId FROM SysUser WHERE UserName = :name"),
                                   {{QStringLiteral("name"), name}});
    return ids.size() == 1 ? ids.first().toInt() : 0;
}

// Logs in through the login window as it is shown at start-up; true when someone logged in.
inline bool logIn(const QString& name, const QString& password)
{
    app().UserId = -1;
    app().UserName = QStringLiteral("未登录");
    QObject call;
    QTimer::singleShot(0, &call, [name, password] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        PasswordFixture::type(dialog->findChild<QLineEdit*>(QStringLiteral("UserName")), name);
        PasswordFixture::type(dialog->findChild<QLineEdit*>(QStringLiteral("UserPwd")), password);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Over1")), Qt::LeftButton);
        if (dialog->isVisible())
            dialog->reject();
    });
    return runLogin();
}

} // namespace OperatorFixture
