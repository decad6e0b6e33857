#pragma once

#include "editors/NamePrompts.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

// Asks for a new name under a prompt set by the caller.
class CNameDlg : public QDialog {
    Q_OBJECT
public:
    explicit CNameDlg(QWidget* parent = nullptr);

    void setPrompt(const std::string& prompt);
    // The field's text after OK, unchanged (no trimming).
    std::string name() const { return m_name; }

    void accept() override;

private:
    std::string m_name;
    QLabel* m_promptLabel;
    QLineEdit* m_field;
};

// Shows an old name and asks for the new one.
class CRenameDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRenameDlg(QWidget* parent = nullptr);

    void setOldName(const std::string& oldName);
    std::string newName() const { return m_newName; }

    void accept() override;

private:
    std::string m_newName;
    QLabel* m_oldName;
    QLineEdit* m_field;
};

// The editors' name prompts as the two dialogs above, parented to the editor
// that asks.
class QtNamePrompts : public NamePrompts {
public:
    explicit QtNamePrompts(QWidget* parent) : m_parent(parent) {}
    std::optional<std::string> askName(const std::string& prompt) override;
    std::optional<std::string> askRename(const std::string& oldName) override;

private:
    QWidget* m_parent;
};
