#pragma once

#include "persistence/PackDialogs.h"

class QWidget;
class UserInterface;

// The trigger pack commands' questions as the desktop's dialogs: a message
// box with OK, Cancel and Help, the set manager in its choosing mode, file
// dialogs, and "File already exists" without Append.
class QtPackDialogs : public PackDialogs {
public:
    QtPackDialogs(QWidget* parent, UserInterface& ui) : m_parent(parent), m_ui(ui) {}

    bool showIntroduction(const PackIntroduction& intro) override;
    std::optional<std::string> chooseSet(std::string_view caption, const CSetList& sets,
                                         int preselected) override;
    std::optional<std::string> chooseSaveFile(const PackFileRequest& request) override;
    std::optional<std::string> chooseOpenFile(const PackFileRequest& request) override;
    bool confirmOverwrite(const std::string& path) override;

private:
    QWidget* m_parent;
    UserInterface& m_ui;
};
