#pragma once

#include "connection/Certificate.h"
#include "connection/CertificateDlg.h"
#include "connection/ConnectionText.h"
#include "keychain/ConnectLogin.h"
#include "keychain/PasswordDlg.h"

#include <QHostInfo>

#include <chrono>
#include <functional>
#include <set>
#include <string>

class CMudDoc;
class CMudView;
class SoundSink;
class SpeechService;
class UserInterface;
struct AppSettings;

// What a world window needs from the application around it. The application
// gives its settings, document and main frame through this; widget tests give
// a small stand-in.
class WorldHost {
public:
    virtual ~WorldHost() = default;

    virtual AppSettings& settings() = 0;
    virtual UserInterface& ui() = 0;
    // The one world list document, or null while none is open.
    virtual CMudDoc* document() = 0;

    // The wait before connecting again after a failed attempt.
    virtual std::chrono::milliseconds retryDelay(int failedAttempts) {
        return RetryDelay(failedAttempts);
    }
    // Looks a host name up without blocking; `done` runs later on this
    // thread unless `context` is gone by then.
    virtual void lookupHost(const QString& name, QObject* context,
                            std::function<void(const QHostInfo&)> done) {
        QHostInfo::lookupHost(name, context, std::move(done));
    }
    // The active world window of the main frame.
    virtual bool isActiveView(const CMudView*) const { return false; }
    // The connected-world list and the macro captions may have changed.
    virtual void RefreshWorldBar() {}
    // A world window's title may have changed.
    virtual void titleChanged(CMudView*) {}
    // A world window is going away (the document saves itself then).
    virtual void viewClosing(CMudView*) {}
    // The voice that speaks the game, or null where there is none.
    virtual SpeechService* speech() { return nullptr; }
    // The folder under which each world keeps the sounds its server sends
    // (empty: server sounds are not played), and where they are played
    // (null: each world window plays them with Qt Multimedia).
    virtual std::string soundsFolder() { return {}; }
    virtual SoundSink* soundSink() { return nullptr; }

    // The player judges a certificate the connection could not accept by
    // itself; the desktop asks with a dialog.
    virtual CertificateChoice judgeCertificate(QWidget* parent, const CertificateQuestion& question) {
        return AskCertificateChoice(parent, question);
    }
    // The desktop's keychain, or null where there is none to ask.
    virtual Keychain* keychain() { return nullptr; }
    // Asks for a password the keychain could not give.
    virtual std::optional<PasswordAsker::Answer> askPassword(QWidget* parent,
                                                             const std::string& world,
                                                             bool canRemember) {
        return AskPassword(parent, world, canRemember);
    }
    // Why the keychain could not help is told once a run, whichever window
    // connects.
    KeychainNotices& keychainNotices() { return m_keychainNotices; }
    // How long a TLS handshake may take.
    virtual int tlsHandshakeTimeoutMs() { return 15000; }
    // True the first time a key is asked for in this run: what is said once
    // per world (by name) is said once whichever window says it.
    bool firstTime(const std::string& key) { return m_said.insert(key).second; }

private:
    std::set<std::string> m_said;
    KeychainNotices m_keychainNotices;
};
