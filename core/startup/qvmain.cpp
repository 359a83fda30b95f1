#include "core/startup/qvmain.h"

#include "core/proc/AppState.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>

int qvmain(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    AppState& state = app();
    QMainWindow main;
    main.setWindowTitle(state.caption());
    if (!state.OpenData(QCoreApplication::applicationDirPath())) {
        QMessageBox::critical(nullptr, QStringLiteral("发生错误"), QStringLiteral("打开数据失败！"));
        return 1;
    }
    state.ScreenSettings();
    main.setMinimumSize(750, 500);
    main.showMaximized();
    return application.exec();
}
