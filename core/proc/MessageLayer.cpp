#include "core/proc/MessageLayer.h"

#include <QDebug>

namespace Msg {

namespace {

// Used before a user interface exists (the set-up tool, core tests): prints and takes the default.
class QuietPresenter : public Presenter
{
public:
    int message(const QString& text, const QString& title, Icon, int buttons, int defaultButton) override
    {
        qInfo().noquote() << title << ":" << text;
        return defaultButton ? defaultButton : (buttons & Ok ? Ok : Yes);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString file(const FileRequest&) override { return QString(); }
    void showWait(const QString&) override {}
    void clearWait() override {}
};

QuietPresenter quiet;
Presenter* current = &quiet;

} // namespace

Presenter& presenter()
{
    return *current;
}

void setPresenter(Presenter* p)
{
    current = p ? p : &quiet;
}

} // namespace Msg
