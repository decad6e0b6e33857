#pragma once

#include "connection/LogFile.h"
#include "connection/PasteFile.h"

#include <QString>

#include <functional>

class QWidget;
class UserInterface;

// The file choices the world window's Logging and Paste File commands ask
// of the user. The desktop's are file dialogs and the "File already exists"
// dialog; tests give answers of their own.
struct WorldFileDialogs {
    // An empty path: the user cancelled.
    std::function<QString(QWidget* parent)> chooseLogFile;
    std::function<ExistingLogChoice(QWidget* parent, const QString& path)> askExisting;
    std::function<QString(QWidget* parent)> choosePasteFile;

    static WorldFileDialogs Desktop();
};

// The Logging command: switches logging off (saying "Log file closed."), or
// asks for a file and switches it on.
void RunLoggingCommand(QWidget* parent, WorldLog& log, UserInterface& ui,
                       const WorldFileDialogs& dialogs);

// The Paste File command: asks for a file and pastes it through send (the
// connection) and show (the world window's ShowText). A paste of more than
// a moment shows a progress dialog whose Cancel stops it after the current
// piece.
PasteResult RunPasteFileCommand(QWidget* parent, UserInterface& ui, const WorldFileDialogs& dialogs,
                                std::function<void(std::string_view)> send,
                                std::function<void(std::string_view)> show);
