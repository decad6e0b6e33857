#pragma once

#include "editors/AliasEditor.h"
#include "editors/NameDlg.h"

#include <QDialog>

class CAliasArray;
class QListWidget;
class QPlainTextEdit;
class UserInterface;

// Edits one alias set in place. OK, Enter and a double click store the
// translation box; Escape and the close box leave without storing it.
class CAliasEditDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 9;

    CAliasEditDlg(QWidget* parent, CAliasArray& set, UserInterface& ui);

    void accept() override;

private:
    void showMembers();
    void selectionChanged();
    void run(bool (AliasEditor::*action)());

    UserInterface& m_ui;
    QtNamePrompts m_prompts;
    AliasEditor m_editor;
    QListWidget* m_list;
    QPlainTextEdit* m_translation;
};
