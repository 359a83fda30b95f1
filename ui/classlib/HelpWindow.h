#pragma once

#include "ui/classlib/xpform.h"

class QTextBrowser;
class xpcommand;
class exit_;

// The user help in a window of the program's own, so that it opens on every machine, with or without a web
// browser: the delivered HTML pages in a text browser that follows their links, back and forward as a
// browser goes. Tab moves through the links of the page and Enter follows one; Esc closes the window.
class HelpWindow : public xpform
{
    Q_OBJECT
public:
    // file: the help's first page.
    explicit HelpWindow(const QString& file, QWidget* parent = nullptr);

    // Shows the section of the help anchored by the name (a window's caption); the top of the page when the
    // help has no such anchor.
    void showTopic(const QString& topic);

    QTextBrowser* const Browser;
    xpcommand* const Back;
    xpcommand* const Forward;
    xpcommand* const Home;
    exit_* const Exit;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_file;
};
