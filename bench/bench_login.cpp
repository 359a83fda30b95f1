// The wait of a login: pressing 登录 with the right password, for the administrator, for an operator whose
// name a second operator shares (two password checks), and for an older stored form that is rewritten as a
// hash on the way in. The password check is meant to stay well under a second.
#include "core/data/DatabaseFile.h"
#include "core/data/AppState.h"
#include "core/proc/Gbk.h"
#include "core/proc/PasswordHash.h"
#include "core/data/SettingsStore.h"
#include "ui/screens/login/login.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sorts its own copy, so the caller's runs keep their order. The list must not be empty; of five
// runs it takes index 2, the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Writes straight to the table, so the SysUser cursor does not show the operator until its next
// fill(). The stored text goes in as given, and the caller thereby chooses between a hash and the
// older form.
bool addOperator(int id, const QString& name, const QString& stored)
{
    QSqlQuery q(app().ODBCConn->db());
    q.prepare(
        QStringLiteral("INSERT INTO SysUser (UserId, UserName, UserMemo, UserPwd) VALUES (?, ?, '', ?)"));
    q.addBindValue(id);
    q.addBindValue(name);
    q.addBindValue(stored);
    return q.exec();
}

// One press of 登录 on a fresh window, in milliseconds; negative when nobody logged in.
double timedLogin(const QString& name, const QString& password)
{
    // Clears the user left by the login before; otherwise a failed login would be taken for a
    // success at the end.
    app().UserId = -1;
    login window;
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("UserName"))->setText(name);
    window.findChild<QLineEdit*>(QStringLiteral("UserPwd"))->setText(password);
    QElapsedTimer t;
    t.start();
    // The fields are filled before the clock starts, and click() returns only after the directly
    // connected handler has run, so the time covers the login work alone.
    window.findChild<QPushButton*>(QStringLiteral("Over1"))->click();
    const double ms = t.nsecsElapsed() / 1e6;
    return app().UserId >= 0 ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin. A platform set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    for (const char* table : {"Model.txt", "ReportList.txt"})
        QFile::copy(QStringLiteral(VEMORA_SOURCE_DIR "/tables/") + QLatin1String(table),
                    folder.filePath(QLatin1String(table)));
    QString error;
    if (!DatabaseFile::create(folder.filePath(QStringLiteral("Data.sdb")), &error) ||
        !app().OpenData(folder.path())) {
        std::fprintf(stderr, "cannot open the program folder: %s\n", qPrintable(error));
        return 1;
    }
    app().ScreenSettings();
    const QString password = QStringLiteral("Bench-2024");
    WriteValue(QStringLiteral("admin"), adminPasswordText(password));
    // Both operators share the name, but only the hash of operator 2 fits the password used below.
    addOperator(1, QStringLiteral("张三"), hashPassword(QStringLiteral("another")));
    addOperator(2, QStringLiteral("张三"), hashPassword(password));
    app().SysUser->fill();

    const int runs = 5;
    std::vector<double> admin, shared, upgrade;
    for (int i = 0; i < runs; ++i) {
        admin.push_back(timedLogin(QStringLiteral("admin"), password));
        shared.push_back(timedLogin(QStringLiteral("张三"), password));
        // A login rewrites the older form as a hash, so each round needs an operator of its own,
        // ids 10 to 14. Reusing one would time an ordinary hash check from the second round on.
        addOperator(10 + i, QStringLiteral("李四") + QString::number(i),
                    QString::fromLatin1(Gbk::encode(password).toBase64()));
        app().SysUser->fill();
        upgrade.push_back(timedLogin(QStringLiteral("李四") + QString::number(i), password));
    }
    // A failed login is recorded as -1, which would pull a median down unnoticed, so the lists are
    // checked before anything is printed.
    for (const std::vector<double>* v : {&admin, &shared, &upgrade})
        if (*std::min_element(v->begin(), v->end()) < 0) {
            std::fprintf(stderr, "a login failed\n");
            return 1;
        }
    std::printf("login as admin (one check): median %.0f ms, worst %.0f ms\n", median(admin),
                *std::max_element(admin.begin(), admin.end()));
    std::printf(
        "login as the second of two operators of one name (two checks): median %.0f ms, worst %.0f ms\n",
        median(shared), *std::max_element(shared.begin(), shared.end()));
    std::printf("login against an older form, rewritten as a hash: median %.0f ms, worst %.0f ms\n",
                median(upgrade), *std::max_element(upgrade.begin(), upgrade.end()));
    app().close();
    return 0;
}
