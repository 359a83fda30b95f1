#pragma once

#include <QString>

class AppState;

// Whether the operator may open a window: a caption that names no module of the Model table, and the built-in
// administrator, always may; any other operator needs a Permit row for the module.
class ModulePermission
{
public:
    enum class Outcome {
        Granted,
        Refused,   // no Permit row for the module
        Unchecked, // the query failed
    };

    static Outcome check(const QString& caption, const AppState& state);
};
