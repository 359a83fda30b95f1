#pragma once

#include "ui/classlib/titleshape.h"
#include "ui/classlib/xpform.h"

#include <QBoxLayout>

// The window of the report screens: a title band across the top, in which a report places its period and
// its buttons (toolLayout), and the body below it for its grids (bodyLayout).
class reportform : public xpform
{
    Q_OBJECT
public:
    explicit reportform(QWidget* parent = nullptr);
    // A report holds many rows and has read much of the database: once it and its sets are gone, their
    // memory goes back to the system (AppState::giveBackMemory).
    ~reportform() override;

    titleshape* const Titleshape1;
    QHBoxLayout* const toolLayout;
    QVBoxLayout* const bodyLayout;

protected:
    // Esc closes the report, as its 退出 does.
    void keyPressEvent(QKeyEvent* event) override;
};
