#pragma once

#include "display/WorldHost.h"
#include "shell/CMainFrame.h"
#include "shell/MudAppSettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CMudDoc;
class CWorld;
class Profile;
class QtUserInterface;
class QWidget;
class SpeechBackend;
class SpeechService;

// The application: reads the settings, finds and opens the world list,
// builds the main frame, handles the command line, answers the application
// commands, and at the end saves the world list and the settings once.
class CMudApp : public QObject, public WorldHost {
    Q_OBJECT
public:
    struct Options {
        // The words after the program name.
        QStringList arguments;
        // --tls: the world of the command line is connected with TLS.
        bool secure = false;
        // Where the world list lives; the working directory when empty.
        std::optional<std::string> startupDirectory;
        // Create startupDirectory first when it is missing (a folder given
        // on the command line rather than the one the program started in).
        bool createStartupDirectory = false;
        // The profile file; the user's configuration folder when empty.
        std::optional<std::string> profilePath;
        // HOMEPATH as start-up sees it (read from the environment by default).
        std::optional<std::string> homePath;
        // Who shows messages, plays sounds and beeps; the desktop's when null.
        UserInterface* ui = nullptr;
        // The start-up screen; none when null.
        std::function<QWidget*(QWidget* owner)> splash;
        int splashMs = 5001;
        // The speech server the game is spoken through; the desktop's
        // speech-dispatcher when null.
        std::function<std::unique_ptr<SpeechBackend>()> speechBackend;
        // Where worlds' passwords are kept; the desktop's Secret Service
        // when null.
        Keychain* keychain = nullptr;
    };

    explicit CMudApp(Options options);
    ~CMudApp() override;

    // Start-up; false when the program must end. A shutdown asked for during
    // start-up (while one of its messages is up) ends it early: see
    // ShutdownRequested.
    bool InitInstance();
    // The program was asked to end before its main loop ran.
    bool ShutdownRequested() const { return m_shutdownRequested; }
    // Saves the world list and the settings, once, however the end came.
    void ExitInstance();
    // SIGTERM, SIGINT, SIGHUP and the session's end close the client the
    // same orderly way as its Exit command.
    void installShutdownHandlers();

    CMainFrame* frame() const { return m_frame; }
    MudAppSettings& appSettings() { return m_appSettings; }
    const std::string& worldListPath() const { return m_worldListPath; }

    // WorldHost
    AppSettings& settings() override { return m_appSettings.settings(); }
    UserInterface& ui() override { return *m_uiUsed; }
    Keychain* keychain() override;
    CMudDoc* document() override { return m_doc.get(); }
    std::chrono::milliseconds retryDelay(int failedAttempts) override;
    bool isActiveView(const CMudView* view) const override;
    void RefreshWorldBar() override;
    void titleChanged(CMudView* view) override;
    void viewClosing(CMudView* view) override;
    SpeechService* speech() override { return m_speech.get(); }
    std::string soundsFolder() override { return appSettings().SoundsDirectory(); }
    // Before a world window closes: a connected one asks first, then the
    // document is saved; false keeps the window open.
    bool canCloseWorldWindow(CMudView* view);
    // Before the main window closes on the player's word (Exit, its close
    // button): asks when worlds are connected, then saves the world list,
    // asking what to do when that fails. False keeps the program running.
    bool QueryExit();
    // Whether dropping live connections is asked first ("Do not ask again"
    // clears it; kept in the profile).
    bool asksBeforeDisconnecting() const { return m_askBeforeDisconnecting; }

    // The wait between connect attempts, replaceable by tests.
    void setRetryDelay(std::function<std::chrono::milliseconds(int)> delay) {
        m_retryDelay = std::move(delay);
    }

    // Application commands.
    void OnNewWindow();
    void OnEditWorldList();
    // The world list dialog's remembered line, kept between its runs.
    int& worldListLine() { return m_worldListLine; }
    void OnFont();
    void OnColor();
    void OnSoundSettings();
    void OnScreenWrap();
    void OnLocalEcho();
    void OnShowTelnet();
    void OnScreenReader();
    void OnSpeechSettings();
    void OnAbout();
    void OnHelpContents();
    // The font and colour changes reach every world window.
    void OnFontChanged() { broadcastFontChanged(); }
    void OnColorsChanged() { broadcastColorsChanged(); }
    // Closes the frame and ends the event loop; used by signals and the
    // session's end.
    void Shutdown();

    void dismissSplash();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool openWorldList();
    void openDocument(std::unique_ptr<CMudDoc> doc);
    std::unique_ptr<CMudDoc> makeDocument();
    void handleCommandLine();
    void broadcastFontChanged();
    void broadcastColorsChanged();

    Options m_options;
    MudAppSettings m_appSettings;
    std::unique_ptr<Profile> m_profile;
    std::unique_ptr<QtUserInterface> m_desktopUi;
    UserInterface* m_uiUsed = nullptr;
    std::unique_ptr<CMudDoc> m_doc;
    std::unique_ptr<SpeechService> m_speech;
    QPointer<CMainFrame> m_frame;
    // Made when first needed: most runs never touch the keychain.
    std::unique_ptr<Keychain> m_ownKeychain;
    QPointer<QWidget> m_splash;
    QElapsedTimer m_splashShownAt;
    std::string m_worldListPath;
    std::function<std::chrono::milliseconds(int)> m_retryDelay;
    int m_worldListLine = 0;
    bool m_askBeforeDisconnecting = true;
    // The world list was saved, or the player chose to discard it, on the
    // way out: the end does not write it again.
    bool m_worldListSettled = false;
    bool m_saved = false;
    bool m_exiting = false;
    bool m_started = false;
    bool m_shutdownRequested = false;
};
