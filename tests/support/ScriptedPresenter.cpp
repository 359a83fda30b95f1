/*
 * Plays the user for message boxes, input boxes and file dialogs. Each request is recorded first
 * and then takes the next answer from the queue of its own kind, so the order of answers matters
 * within a kind, not between kinds.
 */
#include "support/ScriptedPresenter.h"

QStringList ScriptedPresenter::texts() const
{
    QStringList all;
    for (const Shown& s : shown)
        all << s.text;
    return all;
}

int ScriptedPresenter::message(const QString& text, const QString& title, Msg::Icon icon, int buttons,
                               int defaultButton)
{
    shown.append({text, title, icon, buttons, defaultButton});
    if (!m_buttons.isEmpty())
        return m_buttons.dequeue();
    // A default of 0 means that none was given; Ok stands in.
    return defaultButton ? defaultButton : Msg::Ok;
}

std::optional<QString> ScriptedPresenter::input(const QString& prompt, const QString& title, const QString&)
{
    shown.append({prompt, title, Msg::Icon::None, 0});
    // An empty queue and a scripted cancel look the same to the caller.
    return m_inputs.isEmpty() ? std::nullopt : m_inputs.dequeue();
}

QString ScriptedPresenter::file(const Msg::FileRequest& request)
{
    fileRequests.append(request);
    if (m_files.isEmpty())
        return QString();
    const auto [path, filter] = m_files.dequeue();
    // Left untouched when the dialog is cancelled.
    if (request.chosenFilter)
        *request.chosenFilter = filter;
    return path;
}
