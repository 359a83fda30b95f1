#pragma once

#include <QPushButton>

// The command button: its picture left of the caption, and the access key shown in brackets after the text
// (添加(A)), pressed with Alt and the letter. The named buttons derive from it and fix caption, access key
// and picture; a screen may give a button another caption and keep its picture.
class xpcommand : public QPushButton
{
    Q_OBJECT
public:
    explicit xpcommand(QWidget* parent = nullptr);

    // The caption with the access key after it: setCaption("执行", 'O') shows 执行(O).
    void setCaption(const QString& text, QChar key = {});
    static QString captionWithKey(const QString& text, QChar key);
    // A dialog's button without a picture: named for automation, captioned with its access key, 80 px wide at
    // the least.
    static xpcommand* dialogButton(QWidget* parent, const char* name, const QString& caption, QChar key);

protected:
    // picture: a file of the program folder, or empty for none.
    xpcommand(const QString& text, QChar key, const QString& picture, QWidget* parent);

    // An access key presses the button as the mouse does: the focus moves to it (so that the box left
    // behind finishes its entry first) and it acts at once. A key that several buttons share moves the focus
    // from one to the next without pressing any.
    bool event(QEvent* event) override;
};
