#pragma once

#include "editors/NameDlg.h"
#include "editors/TriggerEditor.h"

#include <QDialog>

class CTriggerArray;
class QCheckBox;
class QComboBox;
class QLineEdit;
class RuleColourBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class UserInterface;

// Edits one trigger set in place: there is no Cancel that undoes anything.
// Escape and the close box leave without storing the fields shown.
class CTriggerEditDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 5;

    CTriggerEditDlg(QWidget* parent, CTriggerArray& set, UserInterface& ui);

    void accept() override;

private:
    void takeFields();
    void showFields();
    void refill();
    void selectionChanged();
    void add();
    void remove();
    void browse();

    UserInterface& m_ui;
    QtNamePrompts m_prompts;
    TriggerEditor m_editor;
    QListWidget* m_list;
    QPlainTextEdit* m_output;
    QLineEdit* m_sound;
    QPushButton* m_browse;
    QPushButton* m_test;
    QComboBox* m_match;
    QCheckBox* m_caseSensitive;
    QCheckBox* m_gag;
    RuleColourBox* m_foreground;
    RuleColourBox* m_background;
    QCheckBox* m_wholeLine;
    QCheckBox* m_substitute;
    QLineEdit* m_substitution;
    QCheckBox* m_stop;
    QLineEdit* m_variable;
    QLineEdit* m_variableValue;
};
