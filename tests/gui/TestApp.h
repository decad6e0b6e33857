#pragma once

#include "FakeSpeech.h"
#include "shell/CMudApp.h"
#include "base/UserInterface.h"

#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>

// A whole application over a temporary folder: the world list under
// "start", the profile under "cfg", HOMEPATH as given (none by default), and
// connection retries without a wait. Speech goes to `speech` (a server that
// only listens when none is given), never to the desktop's.
inline std::unique_ptr<CMudApp> MakeTestApp(const QTemporaryDir& dir, UserInterface& ui,
                                            QStringList arguments = {}, std::string home = {},
                                            std::shared_ptr<FakeSpeechState> speech = {}) {
    CMudApp::Options o;
    o.arguments = std::move(arguments);
    o.startupDirectory = dir.filePath("start").toStdString();
    o.profilePath = dir.filePath("cfg/tarn32.INI").toStdString();
    o.homePath = std::move(home);
    o.ui = &ui;
    if (!speech)
        speech = std::make_shared<FakeSpeechState>();
    o.speechBackend = [speech] { return std::make_unique<FakeSpeech>(speech); };
    auto app = std::make_unique<CMudApp>(std::move(o));
    app->setRetryDelay([](int) { return std::chrono::milliseconds(0); });
    return app;
}
