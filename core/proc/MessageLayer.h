#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Every message box, input box, file or folder dialog and wait message of the program goes through here.
// The user interface installs a presenter that shows real dialogs; tests install one that gives scripted
// answers and records what was shown.
namespace Msg {

enum class Icon { None, Information, Question, Warning, Error };

enum Button : int { Ok = 0x1, Yes = 0x2, No = 0x4, Cancel = 0x8 };

struct FileRequest
{
    enum class Kind { Save, Open, Folder } kind = Kind::Save;
    QString title;
    QString prompt;
    QString proposedPath; // folder or full file path
    QString filter;       // "Excel 文件 (*.xls)"
    QString* chosenFilter = nullptr; // when given, set to the file type the user took
};

class Presenter
{
public:
    virtual ~Presenter() = default;
    // Returns the button chosen (one of Button); closing the box counts as Cancel, or No without Cancel.
    virtual int message(const QString& text, const QString& title, Icon icon, int buttons, int defaultButton) = 0;
    // std::nullopt when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title, const QString& value) = 0;
    // An empty text when cancelled.
    virtual QString file(const FileRequest& request) = 0;
    virtual void showWait(const QString& text) = 0;
    virtual void clearWait() = 0;
};

// The presenter in force; without one installed, a quiet one that answers with the default button.
Presenter& presenter();
void setPresenter(Presenter* presenter); // nullptr restores the quiet one; the caller keeps ownership

inline int box(const QString& text, const QString& title, Icon icon, int buttons = Ok, int defaultButton = 0)
{
    return presenter().message(text, title, icon, buttons, defaultButton ? defaultButton : (buttons & Yes ? Yes : Ok));
}
inline void error(const QString& text, const QString& title = QStringLiteral("错误"))
{
    box(text, title, Icon::Error);
}
inline void info(const QString& text, const QString& title = QStringLiteral("提示"))
{
    box(text, title, Icon::Information);
}
// A Yes/No question titled "提示"; true for Yes.
inline bool ask(const QString& text, const QString& title = QStringLiteral("提示"))
{
    return box(text, title, Icon::Question, Yes | No, Yes) == Yes;
}
// A Yes/No question for what cannot be undone (deleting, giving up what was entered): No is the default, so
// that an Enter pressed out of habit keeps the data; true for Yes.
inline bool confirm(const QString& text, const QString& title = QStringLiteral("提示"))
{
    return box(text, title, Icon::Question, Yes | No, No) == Yes;
}

} // namespace Msg
