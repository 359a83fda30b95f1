#pragma once

#include <QString>

// A wait message over the main window while a screen gathers data; returns at once. It stays until
// ClearWait or the next ShowWait replaces it.
void ShowWait(const QString& cmessage = QString());
void ClearWait();
