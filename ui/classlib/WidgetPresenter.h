#pragma once

#include "core/proc/MessageLayer.h"

#include <memory>

class WaitWindow;

// The presenter of the running program: real message boxes, input boxes, file dialogs and the wait
// window, every text of them Chinese whatever translations are loaded. It installs itself for its life.
class WidgetPresenter : public Msg::Presenter
{
public:
    WidgetPresenter();
    ~WidgetPresenter() override;

    int message(const QString& text, const QString& title, Msg::Icon icon, int buttons,
                int defaultButton) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& value) override;
    QString file(const Msg::FileRequest& request) override;
    void showWait(const QString& text) override;
    void clearWait() override;

    WaitWindow* waitWindow() const { return m_wait.get(); }

private:
    std::unique_ptr<WaitWindow> m_wait;
};
