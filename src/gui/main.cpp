#include "shell/CMudApp.h"
#include "shell/SplashWnd.h"
#include "shell/TarnIcons.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarn32"));
    QApplication::setWindowIcon(appIcon());

    CMudApp::Options options;
    options.arguments = QApplication::arguments().mid(1);
    options.splash = [](QWidget* owner) -> QWidget* {
        auto* splash = new CSplashWnd(owner);
        splash->setAttribute(Qt::WA_DeleteOnClose);
        return splash;
    };
    options.splashMs = CSplashWnd::ShowMilliseconds;
    CMudApp app(std::move(options));
    app.installShutdownHandlers();
    if (!app.InitInstance())
        return 1;
    return QApplication::exec();
}
