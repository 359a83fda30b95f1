#pragma once

#include <QString>
#include <QStringList>

class ODBCConn;

// The Setting table as a key/value store of settings and counters. Each procedure runs on the given
// connection (the shared one when none is given) and joins the transaction open on it.
// ReadValue gives the stored value, creating a missing key with the default (never replacing a stored value);
// when the database cannot be read it gives the default and writes nothing.
QString ReadValue(const QString& key, const QString& defaultValue, ODBCConn* conn = nullptr);
// WriteValue answers whether the value was stored (the connection's lastError says why not).
bool WriteValue(const QString& key, const QString& value, ODBCConn* conn = nullptr);
// The next integer of a counter, or the first of `count` consecutive ones drawn together. One statement reads
// and increments under the database's write lock (in the open transaction, or in one of its own), so two
// program instances never draw the same id; a rollback of the open transaction returns the counter. Ids are
// positive: 0 means that the draw failed and nothing was drawn (the connection's lastError says why).
int GetNextId(const QString& key, ODBCConn* conn = nullptr, int count = 1);

// A document number: the prefix, today as YYYYMMDD and the day's sequence for the prefix with at least three
// digits (a thousandth document of a day gets four, so numbers never repeat). The empty text when the draw
// failed: a failed draw never becomes a number.
QString DocumentNumber(const QString& prefix, ODBCConn* conn = nullptr);
// `count` consecutive document numbers of the prefix, drawn together; empty when the draw failed.
QStringList DocumentNumbers(const QString& prefix, int count, ODBCConn* conn = nullptr);

// The integer part of the leading number of a text: " 12.7abc" gives 12, text that is not a number 0.
int leadingInteger(const QString& text);
