#include "shell/CMudApp.h"
#include "shell/SimpleSplash.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarn32"));

    CMudApp::Options options;
    options.arguments = QApplication::arguments().mid(1);
    options.splash = MakeSimpleSplash;
    CMudApp app(std::move(options));
    app.installShutdownHandlers();
    if (!app.InitInstance())
        return 1;
    return QApplication::exec();
}
