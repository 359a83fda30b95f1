#include "ui/classlib/Application.h"

#include "ui/classlib/bugform.h"
#include "core/data/SysErr.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // Dates and names in Qt's own dialogs follow the program's language, not the machine's.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    if (m_qtTranslator.load(QStringLiteral("qtbase_zh_CN"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslator);
    // A Chinese face first: with a Latin default face, Chinese text takes its line height from the Latin
    // face and is clipped at the top and bottom.
    QFont face = font();
    face.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("PingFang SC"), QStringLiteral("WenQuanYi Micro Hei"), face.family()});
    setFont(face);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    if (!SysErrInstalled())
        return QApplication::notify(receiver, event);
    std::exception_ptr error;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        error = std::current_exception();
    }
    // Handled outside the catch block: the report window runs an event loop of its own. The receiver had
    // the event, so nothing else is offered it.
    SysErr(error);
    return true;
}

void Application::installSysErr()
{
    SetSysErrWindow(&bugform::showReport);
}
