#pragma once

#include "keychain/ConnectLogin.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QToolButton;

// A masked password field with a button that shows and hides what was typed.
// Used by the world list's "Password" field and by the question on connect.
class PasswordField : public QWidget {
    Q_OBJECT
public:
    explicit PasswordField(QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_edit; }
    QToolButton* showButton() const { return m_show; }
    // Empties the field, wiping what it can of the typed text.
    void wipe();

private:
    QLineEdit* m_edit;
    QToolButton* m_show;
};

// Takes the field's text as bytes (UTF-8, like the connect text it is filled
// into) and wipes the copy it made on the way.
SecretText TakeSecret(const QLineEdit* edit);

// "Password for NAME": asked on connect when the keychain has no password to
// give. "Remember in the keychain" is ticked, and can be, only when the
// keychain could keep it.
class PasswordDlg : public QDialog {
    Q_OBJECT
public:
    PasswordDlg(QWidget* parent, const QString& world, bool canRemember);
    ~PasswordDlg() override;
    PasswordField* field() const { return m_field; }
    QCheckBox* remember() const { return m_remember; }

private:
    PasswordField* m_field;
    QCheckBox* m_remember;
};

// Runs the dialog; null when cancelled.
std::optional<PasswordAsker::Answer> AskPassword(QWidget* parent, const std::string& world,
                                                 bool canRemember);
