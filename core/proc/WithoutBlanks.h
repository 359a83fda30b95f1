#pragma once

#include <QString>

// The text without the blanks (spaces) around it; other white space is part of it. Names and passwords are
// compared this way.
QString withoutBlanks(const QString& text);
