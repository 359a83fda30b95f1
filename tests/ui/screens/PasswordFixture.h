#pragma once

#include "core/data/AppState.h"
#include "core/proc/Gbk.h"
#include "core/proc/PasswordHash.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>
#include "support/RefusedWrite.h"

// What the login and password change tests share: typing as an operator does, and operators and stored
// password texts put straight into the database, as another program instance would.
namespace PasswordFixture {

// Hashes made by the fixtures and the screens under test take a small cost, which their stored form carries:
// at the program's cost every hash takes a noticeable time, and these tests make many.
inline void useCheapHashes()
{
    setPasswordIterations(1000);
}

// Latin text as key clicks; other characters as an input method commits them.
inline void type(QWidget* box, const QString& text)
{
    QString latin;
    auto flush = [&] {
        QTest::keyClicks(box, latin);
        latin.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            latin += c;
            continue;
        }
        flush();
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(box, &commit);
    }
    flush();
}

// The older stored form: Base64 of the password's GBK bytes.
inline QString olderForm(const QString& password)
{
    return QString::fromLatin1(Gbk::encode(password).toBase64());
}

inline bool exec(const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(app().ODBCConn->db());
    if (!q.prepare(sql))
        return false;
    for (const QVariant& b : binds)
        q.addBindValue(b);
    return q.exec();
}

inline bool addOperator(int id, const QString& name, const QString& stored)
{
    return exec(
        QStringLiteral("INSERT INTO SysUser (UserId, UserName, UserMemo, UserPwd) VALUES (?, ?, '', ?)"),
        {id, name, stored});
}

inline QString storedPassword(int id)
{
    QSqlQuery q(app().ODBCConn->db());
    q.prepare(QStringLiteral("SELECT UserPwd FROM SysUser WHERE UserId = ?"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

inline QString storedSetting(const QString& key)
{
    QSqlQuery q(app().ODBCConn->db());
    q.prepare(QStringLiteral("SELECT SettingValue FROM Setting WHERE SettingId = ?"));
    q.addBindValue(key);
    return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

// Every later update of the table fails, as on a database that has become read-only for it.
inline bool refuseUpdates(const QString& table)
{
    return RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("refuse_%1").arg(table),
                             QStringLiteral("BEFORE UPDATE ON %1").arg(table), QStringLiteral("refused"));
}

} // namespace PasswordFixture
