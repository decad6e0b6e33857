#include "shell/CMudApp.h"
#include "shell/CommandLine.h"
#include "shell/SplashWnd.h"
#include "shell/TarnIcons.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> wordsOf(int argc, char* argv[]) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace

int main(int argc, char* argv[]) {
    // --help, --version and a wrong option are answered before the toolkit
    // starts, so they work without a display.
    const ProgramEnvironment env = CurrentProgramEnvironment();
    const ProgramOptions early = ParseProgramArguments(wordsOf(argc, argv), env);
    switch (early.action) {
    case ProgramOptions::Action::Help:
        std::fputs(ProgramUsage().c_str(), stdout);
        return 0;
    case ProgramOptions::Action::Version:
        std::fputs(ProgramVersionText().c_str(), stdout);
        return 0;
    case ProgramOptions::Action::Error:
        std::fputs(ProgramOptionError(early.error).c_str(), stderr);
        return 2;
    case ProgramOptions::Action::Run:
        break;
    }

    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarn32"));
    QApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion()));
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TARN_APP_ID));
    QApplication::setWindowIcon(appIcon());

    // The toolkit has taken its own options out of argv by now.
    const ProgramOptions parsed = ParseProgramArguments(wordsOf(argc, argv), env);
    CMudApp::Options options;
    for (const std::string& word : parsed.words)
        options.arguments.append(QString::fromLocal8Bit(word.c_str()));
    options.secure = parsed.tls;
    if (parsed.worldListDir) {
        options.startupDirectory = *parsed.worldListDir;
        options.createStartupDirectory = true;
    }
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
    if (app.ShutdownRequested())
        return 0;
    return QApplication::exec();
}
