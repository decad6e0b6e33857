#pragma once

#include "editors/NameDlg.h"
#include "editors/WorldListEditor.h"

#include <QDialog>

#include <memory>

class CMudDoc;
class CWorld;
class Keychain;
class PasswordField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TrustedCertificateRow;
class UserInterface;

// The list of worlds: add, copy, delete, rename, edit each world's fields and
// choose its sets. Works on the document's records directly. In connect mode OK
// hands back the chosen world; in edit mode the Connect button is hidden.
class CWorldListDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 4;

    // Opens on `preferred` when the document holds it (the world of the
    // window the dialog was asked from), else on the stored line.
    // Without a keychain the "Password" field is off: passwords are then
    // asked for when connecting.
    CWorldListDlg(QWidget* parent, CMudDoc& doc, UserInterface& ui, bool connectMode = true,
                  int storedIndex = 0, const CWorld* preferred = nullptr,
                  Keychain* keychain = nullptr);
    ~CWorldListDlg() override;

    // The list line to remember for the next opening ("World List"/"selected"
    // in the profile; the caller loads and saves it).
    int storedIndex() const { return m_storedIndex; }
    // The world chosen when the dialog closed, or null.
    std::shared_ptr<CWorld> chosenWorld() const { return m_result; }

    void accept() override;
    void reject() override;

private:
    bool takeFields();
    void refuseOnPort();
    void showFields();
    void refill();
    void selectionChanged();
    void add();
    void remove();
    void rename();
    void copy();
    void changeSet(SetKind kind);
    void showPassword();
    void moveWordToKeychain();
    void finish();

    CMudDoc& m_doc;
    UserInterface& m_ui;
    QtNamePrompts m_prompts;
    WorldListEditor m_editor;
    bool m_connectMode;
    int m_storedIndex;
    std::shared_ptr<CWorld> m_result;

    QListWidget* m_list;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QCheckBox* m_secure;
    QCheckBox* m_gameData;
    QCheckBox* m_serverSounds;
    TrustedCertificateRow* m_trust;
    QLabel* m_setNames[5];
    QString m_setCaptions[5];
    QPushButton* m_changeButtons[5] = {};
    QPlainTextEdit* m_description;
    QPlainTextEdit* m_connectText;
    PasswordField* m_password;
    QPushButton* m_moveWord;
    bool m_hasKeychain;
    QPushButton* m_connect;
};

// The Connect and Edit World List commands' entry point. `selected` carries
// the remembered list line in and out; `preferred` (the active window's
// world, or null) wins over it. In connect mode, after OK, *chosen (when
// given) receives the world to connect; in edit mode it is left empty.
// Returns QDialog::Accepted or QDialog::Rejected.
int runWorldList(QWidget* parent, CMudDoc& doc, UserInterface& ui, int& selected, bool connectMode,
                 std::shared_ptr<CWorld>* chosen, const CWorld* preferred = nullptr,
                 Keychain* keychain = nullptr);
