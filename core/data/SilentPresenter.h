#pragma once

#include "core/proc/MessageLayer.h"

// For work done without an operator (the demonstration data, benchmarks): shows nothing and answers every
// message with its default button.
class SilentPresenter : public Msg::Presenter
{
public:
    int message(const QString&, const QString&, Msg::Icon, int buttons, int defaultButton) override
    {
        return defaultButton ? defaultButton : (buttons & Msg::Ok ? Msg::Ok : Msg::Yes);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString file(const Msg::FileRequest&) override { return QString(); }
    void showWait(const QString&) override {}
    void clearWait() override {}
};
