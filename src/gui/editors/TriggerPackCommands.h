#pragma once

#include "persistence/PackDialogs.h"

#include <QString>

class CMudDoc;
class QWidget;
class UserInterface;

// The pack commands' dialogs as real modal windows: the introduction, the set
// manager in its choosing mode, the file dialogs and "File already exists"
// without Append.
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

// "&Export Sound Pack" and "&Import Sound Pack" of a world window's File menu.
// A long copy shows its progress and can be cancelled.
void ExportSoundPack(QWidget* parent, CMudDoc& doc, UserInterface& ui);
void ImportSoundPack(QWidget* parent, CMudDoc& doc, UserInterface& ui,
                     const std::string& soundsDirectory);
