#pragma once

#include "ui/classlib/titleshape.h"
#include "ui/classlib/xpform.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xpshape.h"

#include <QBoxLayout>

class QKeyEvent;

// The window of the document and operation screens: a title band with the picture and the title label
// `Title` (whose text the screen sets), and the rounded panel `Xpshape1` below it, in which the screen lays
// out its controls (bodyLayout). Key preview: every key pressed in the window reaches KeyPress before the
// focused control, so that a screen can handle function keys wherever the focus is.
class operationform : public xpform
{
    Q_OBJECT
public:
    explicit operationform(QWidget* parent = nullptr);
    ~operationform() override;

    titleshape* const Titleshape2;
    titleshape* const Titleshape1;
    QLabel* const Image1;
    xplabel* const Title;
    xpshape* const Xpshape1;
    QVBoxLayout* const bodyLayout;

protected:
    // A key press in this window, before the focused control sees it; true when the screen took it, so that
    // the control never does.
    virtual bool KeyPress(QKeyEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
