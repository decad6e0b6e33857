#pragma once

#include <QDialog>

#include <string>

class CMudDoc;
class QCheckBox;
class QLineEdit;
class UserInterface;

// Switches speedwalking and sets its prefix; refuses to enable it without one.
class CSpeedWalkSettingsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 16;

    CSpeedWalkSettingsDlg(QWidget* parent, UserInterface& ui);

    void setValues(bool enabled, const std::string& prefix);
    bool enabled() const { return m_enabled; }
    std::string prefix() const { return m_prefix; }

    void accept() override;

private:
    UserInterface& m_ui;
    bool m_enabled = false;
    std::string m_prefix;
    QCheckBox* m_check;
    QLineEdit* m_prefixBox;
};

// Switches command stacking and sets its one character.
class CCmdStackDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 15;

    CCmdStackDlg(QWidget* parent, UserInterface& ui);

    void setValues(bool enabled, const std::string& character);
    bool enabled() const { return m_enabled; }
    std::string character() const { return m_character; }

    void accept() override;

private:
    bool m_enabled = false;
    std::string m_character;
    QCheckBox* m_check;
    QLineEdit* m_charBox;
};

// The document's two commands: run the dialog on the document's settings and
// copy them back after OK only. Return the dialog's result.
int runSpeedWalkSettings(QWidget* parent, CMudDoc& doc, UserInterface& ui);
int runCommandStacking(QWidget* parent, CMudDoc& doc, UserInterface& ui);
