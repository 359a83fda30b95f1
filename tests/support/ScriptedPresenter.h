#pragma once

#include "core/proc/MessageLayer.h"

#include <QList>
#include <QQueue>

// A presenter for tests: records every message and answers from a script; without a scripted answer a
// message box takes its default button, an input box and a file dialog are cancelled.
class ScriptedPresenter : public Msg::Presenter
{
public:
    struct Shown
    {
        QString text, title;
        Msg::Icon icon;
        int buttons;
        int defaultButton = 0;
    };

    ScriptedPresenter() { Msg::setPresenter(this); }
    ~ScriptedPresenter() override { Msg::setPresenter(nullptr); }

    void answer(int button) { m_buttons.enqueue(button); }
    void answerInput(const QString& text) { m_inputs.enqueue(text); }
    void cancelInput() { m_inputs.enqueue(std::nullopt); }
    // `filter`: the file type the answer is taken as, for a request that asks it.
    void answerFile(const QString& path, const QString& filter = {}) { m_files.enqueue({path, filter}); }

    QList<Shown> shown;
    QList<Msg::FileRequest> fileRequests;
    QList<QString> waits;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    QStringList texts() const;

    int message(const QString& text, const QString& title, Msg::Icon icon, int buttons, int defaultButton) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& value) override;
    QString file(const Msg::FileRequest& request) override;
    void showWait(const QString& text) override { waits.append(text); }
    void clearWait() override {}

private:
    QQueue<int> m_buttons;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<std::pair<QString, QString>> m_files;
};
