/*
 * Runs the application from start-up to exit. The constructor picks the user interface (the one
 * passed in, or an owned desktop one) and the speech service. InitInstance then builds the frame,
 * shows the optional splash, loads the profile and bar state, and opens the world list; opening
 * the list creates the first world window. After that it handles the command line. The flags
 * m_saved, m_exiting, m_started and m_shutdownRequested coordinate every way of ending, so
 * settings and the list are written at most once and never from a half-finished start-up. The
 * commands copy settings into a dialog, copy them back only on Accept, and then notify each world
 * window.
 */
#include "shell/CMudApp.h"

#include "keychain/SecretServiceKeychain.h"

#include "connection/CMudSocket.h"
#include "display/CMudView.h"
#include "display/COutputWnd.h"
#include "display/DisplayFont.h"
#include "editors/WorldListDlg.h"
#include "persistence/File.h"
#include "persistence/FileError.h"
#include "persistence/MudDoc.h"
#include "shell/AboutDlg.h"
#include "shell/CMainFrame.h"
#include "shell/DialogHelpKey.h"
#include "shell/ExitQuestions.h"
#include "shell/FontChoice.h"
#include "shell/CommandLine.h"
#include "shell/HelpViewer.h"
#include "shell/Profile.h"
#include "shell/ProfileLocation.h"
#include "shell/QtUserInterface.h"
#include "shell/ShownText.h"
#include "shell/ShutdownSignals.h"
#include "shell/SoundSettingsDlg.h"
#include "shell/SpeechBackend.h"
#include "shell/SpeechService.h"
#include "shell/SpeechSettingsDlg.h"
#include "shell/TextColorDlg.h"
#include "shell/WindowWorld.h"
#include "shell/WorldListLocation.h"
#include "shell/WrapDlg.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QSessionManager>
#include <QTimer>

#include <cstdlib>

namespace {

// The world list dialog's line, kept from one run to the next.
constexpr const char* kWorldListSection = "World List";
constexpr const char* kWorldListSelected = "selected";
// Whether closing connected worlds is asked first.
constexpr const char* kQuestionsSection = "Questions";
constexpr const char* kAskBeforeDisconnecting = "DisconnectConnectedWorlds";

// With no startup directory the default-constructed settings are used, which the header describes
// as the working directory.
MudAppSettings MakeSettings(const CMudApp::Options& o) {
    return o.startupDirectory ? MudAppSettings(*o.startupDirectory) : MudAppSettings();
}

} // namespace

// m_options is declared before m_appSettings, so it is already moved in when MakeSettings reads
// it; reordering those members would read a moved-from object.
CMudApp::CMudApp(Options options)
    : m_options(std::move(options)), m_appSettings(MakeSettings(m_options)),
      m_retryDelay(RetryDelay) {
    // A passed-in interface is used but not owned. Otherwise the desktop one is owned by
    // m_desktopUi, so m_uiUsed is non-null either way and ui() can dereference it.
    if (m_options.ui) {
        m_uiUsed = m_options.ui;
    } else {
        m_desktopUi = std::make_unique<QtUserInterface>();
        m_desktopUi->setHelpHandler([](int topic) { showHelp(topic); });
        m_uiUsed = m_desktopUi.get();
    }
    // The help-key hook is created only when an application object exists, and it is given this as
    // its parent.
    if (qApp)
        new DialogHelpKey([this](int topic) { ui().showHelp(topic); }, this);
    m_speech = std::make_unique<SpeechService>(
        settings(), m_options.speechBackend ? m_options.speechBackend() : MakeSpeechdBackend());
}

// ExitInstance returns at once when m_saved is already set, for example after aboutToQuit or an
// aborted start-up, so the destructor never writes twice.
CMudApp::~CMudApp() {
    ExitInstance();
    // However start-up ended, the windows now go with the frame, and their
    // notices must not reach a frame half destroyed.
    m_exiting = true;
    // m_frame is a QPointer, so it is null here if the frame was already destroyed elsewhere.
    if (m_frame) {
        // Views tell the application when they go; let them go first.
        delete m_frame.data();
    }
    if (qApp)
        qApp->removeEventFilter(this);
}

bool CMudApp::InitInstance() {
    m_frame = new CMainFrame(*this);
    if (m_desktopUi)
        m_desktopUi->setParentWidget(m_frame);

    // The splash factory receives the frame as owner and may return null, in which case no splash
    // is shown.
    if (m_options.splash) {
        m_splash = m_options.splash(m_frame);
        if (m_splash) {
            m_splash->show();
            m_splash->repaint();
        }
    }
    m_splashShownAt.start();
    // The filter and timer exist only while a splash does; dismissSplash removes the filter again,
    // whether the first key, the first click or the timer (default 5001 ms) comes first.
    if (m_splash) {
        qApp->installEventFilter(this);
        QTimer::singleShot(m_options.splashMs, this, [this] { dismissSplash(); });
    }

    // When folder creation fails, m_saved is set so the destructor does not write a profile that
    // was never read.
    if (m_options.createStartupDirectory && m_options.startupDirectory) {
        if (auto error = EnsureFolder(*m_options.startupDirectory)) {
            ui().message("Could not create the world list folder " + *m_options.startupDirectory +
                         ": " + *error + ", aborting program.");
            m_saved = true; // nothing was read, so nothing is written back
            return false;
        }
    }

    const std::string profilePath =
        m_options.profilePath ? *m_options.profilePath : ProfilePath("tarn32");
    m_profile = std::make_unique<Profile>(profilePath);
    // A load failure is only reported; start-up continues with whatever settings were read.
    if (auto error = m_appSettings.LoadSettings(*m_profile))
        ui().message(FileErrorMessage(error->m_cause, profilePath));
    // A shutdown requested while the message was up returns true, not false; the caller checks
    // ShutdownRequested and skips both the error path and the main loop.
    if (m_shutdownRequested)
        return true;
    m_frame->LoadBarState(*m_profile);
    m_worldListLine = m_profile->GetProfileInt(kWorldListSection, kWorldListSelected, 0);
    m_askBeforeDisconnecting =
        m_profile->GetProfileInt(kQuestionsSection, kAskBeforeDisconnecting, 1) != 0;

    const bool opened = openWorldList() && m_doc;
    if (m_shutdownRequested)
        return true;
    if (!opened) {
        ui().message(WorldListCreateError(m_worldListPath));
        m_saved = true; // nothing to save: the settings stay as they were
        return false;
    }
    // The first world window, the one openDocument just created, opens maximised.
    if (QMdiSubWindow* sub = m_frame->mdiArea()->activeSubWindow())
        sub->showMaximized();
    // The path is set after opening, so later saves go to m_worldListPath even when
    // choice.openPath was a legacy location.
    m_doc->SetPathName(m_worldListPath);
    m_frame->show();
    handleCommandLine();
    // A shutdown requested during a command-line message leaves m_started false, so Shutdown takes
    // the early path.
    m_started = !m_shutdownRequested;
    return true;
}

// Builds each document's environment. legacyMacro reads the profile's MACROS section and yields an
// empty string before the profile exists. resetOldColours writes fixed foreground and background
// values into the shared settings.
std::unique_ptr<CMudDoc> CMudApp::makeDocument() {
    CMudDoc::Environment env;
    env.ui = m_uiUsed;
    env.legacyMacro = [this](const std::string& key) {
        return m_profile ? m_profile->GetProfileString("MACROS", key, "") : std::string();
    };
    env.resetOldColours = [this] {
        settings().m_foreground = 0xC0C0C0;
        settings().m_background = 0;
    };
    return std::make_unique<CMudDoc>(std::move(env));
}

// home is null when the option is absent and HOMEPATH is unset. ChooseWorldList decides between
// creating a fresh list and opening a file. On failure the new document is discarded and m_doc is
// left unchanged.
bool CMudApp::openWorldList() {
    m_worldListPath = WorldListPath(m_appSettings.StartupDirectory());
    const char* home = nullptr;
    if (m_options.homePath)
        home = m_options.homePath->c_str();
    else
        home = std::getenv("HOMEPATH");
    const std::string legacy = LegacyWorldListPath(home, ProfileFolder());
    const WorldListChoice choice = ChooseWorldList(
        m_worldListPath, legacy, [](const std::string& p) { return FileExists(p); });
    if (!choice.message.empty())
        ui().notice(choice.message); // a move or a fresh list, not a failure

    auto doc = makeDocument();
    const bool ok = choice.source == WorldListSource::CreateNew
                        ? doc->OnNewDocument()
                        : doc->OnOpenDocument(choice.openPath);
    if (!ok)
        return false;
    openDocument(std::move(doc));
    return true;
}

// m_doc is assigned before the window is made, so document() already returns the new list while
// that window is built.
void CMudApp::openDocument(std::unique_ptr<CMudDoc> doc) {
    m_doc = std::move(doc);
    // A document opens with its first world window.
    m_frame->NewWorldWindow();
}

// The arguments are joined with single spaces; a blank line does nothing. A resolved world is
// connected in the active view, which at start-up is the window just opened.
void CMudApp::handleCommandLine() {
    const std::string line = utf8Text(m_options.arguments.join(QLatin1Char(' ')));
    if (TrimCommandLine(line).empty())
        return;
    const CommandLineOutcome outcome = ResolveCommandLine(*m_doc, line, m_options.secure);
    if (!outcome.message.empty())
        ui().message(outcome.message);
    if (outcome.world) {
        if (CMudView* view = m_frame->activeView()) {
            RememberWindowWorld(*view, outcome.world, *m_doc);
            view->ConnectTo(outcome.world, outcome.secure);
        }
    }
}

// The event is passed on to the base class, so the key or click that dismisses the splash is not
// swallowed.
bool CMudApp::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // The key or click still does what it would have done.
        if (m_splash)
            dismissSplash();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// The null check makes a second call (timer after key, or key after timer) harmless.
void CMudApp::dismissSplash() {
    if (!m_splash)
        return;
    m_splash->close();
    m_splash = nullptr;
    qApp->removeEventFilter(this);
    if (m_frame) {
        m_frame->update();
        // The start-up screen had the focus; a window manager need not hand
        // it to the main window, and the keyboard would go nowhere.
        QPointer<CMainFrame> frame = m_frame;
        // The captured QPointer becomes null if the frame is destroyed within the 250 ms. Focus is
        // forced only when no application window is active yet.
        QTimer::singleShot(250, m_frame, [frame] {
            if (frame && frame->isVisible() && !QApplication::activeWindow())
                frame->activateWindow();
        });
    }
}

std::chrono::milliseconds CMudApp::retryDelay(int failedAttempts) {
    return m_retryDelay(failedAttempts);
}

bool CMudApp::isActiveView(const CMudView* view) const {
    return m_frame && m_frame->activeView() == view;
}

void CMudApp::RefreshWorldBar() {
    if (m_frame)
        m_frame->RefreshWorldBar();
}

void CMudApp::titleChanged(CMudView*) {
    if (m_frame)
        m_frame->UpdateTitles();
}

// During exit no questions are asked. Otherwise a connected window asks, and the answer may clear
// m_askBeforeDisconnecting; it then saves the document if there is one. A false result from either
// step keeps the window open.
bool CMudApp::canCloseWorldWindow(CMudView* view) {
    if (m_exiting)
        return true;
    if (view && view->socket()->IsConnected() && m_askBeforeDisconnecting &&
        !AskToDisconnect(m_frame, CloseConnectedQuestion(view->GetWorldTitle()),
                         QStringLiteral("&Close"), m_askBeforeDisconnecting))
        return false;
    return !m_doc || m_doc->DoSave();
}

// Asks a single question for all connected worlds, giving their count (for example 3). It then
// saves through SaveBeforeQuitting, which can retry, ask, or save elsewhere. Setting
// m_worldListSettled stops ExitInstance and any later QueryExit from saving again.
bool CMudApp::QueryExit() {
    // Already on the way out (a signal, the session's end): nothing to ask.
    if (m_exiting || !m_frame)
        return true;
    int connected = 0;
    for (CMudView* v : m_frame->worldViews())
        if (v->socket()->IsConnected())
            ++connected;
    if (connected > 0 && m_askBeforeDisconnecting &&
        !AskToDisconnect(m_frame, QuitWithConnectedQuestion(connected), QStringLiteral("&Quit"),
                         m_askBeforeDisconnecting))
        return false;
    if (!m_doc || m_worldListSettled)
        return true;
    ExitSaveSteps steps;
    steps.save = [this](const std::string& path) { return m_doc->SaveTo(path); };
    steps.ask = [this](const std::string& failure) {
        return AskAfterFailedSave(m_frame, failure);
    };
    steps.chooseElsewhere = [this] { return ChooseWorldListElsewhere(m_frame); };
    if (!SaveBeforeQuitting(m_doc->GetPathName(), steps))
        return false;
    m_worldListSettled = true;
    return true;
}

// The check is queued so it runs from the event loop after this notice returns, and it re-checks
// m_exiting and the window list at that point.
void CMudApp::viewClosing(CMudView*) {
    if (m_exiting || !m_frame)
        return;
    // The last world window closes the world list document; the next New
    // Window reads it from the file again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_frame && m_frame->worldViews().isEmpty() && !m_exiting)
                m_doc.reset();
        },
        Qt::QueuedConnection);
}

// m_exiting is set before saving, so windows that close during or after this step skip their
// questions. Only a CFileException from SaveSettings is caught and reported; the writes before it
// are not guarded.
void CMudApp::ExitInstance() {
    if (m_saved)
        return;
    m_saved = true;
    m_exiting = true;
    if (m_doc && !m_worldListSettled)
        m_doc->DoSave();
    if (m_profile) {
        if (m_frame)
            m_frame->SaveBarState(*m_profile);
        m_profile->WriteProfileInt(kWorldListSection, kWorldListSelected, m_worldListLine);
        m_profile->WriteProfileInt(kQuestionsSection, kAskBeforeDisconnecting,
                                   m_askBeforeDisconnecting ? 1 : 0);
        try {
            m_appSettings.SaveSettings(*m_profile);
        } catch (const CFileException& e) {
            ui().message(FileErrorMessage(e.m_cause, m_profile->path()));
        }
    }
}

// Before start-up finishes, saving is disabled and up to 16 modal widgets are rejected or closed,
// one per pass; the bound ends the loop even if a widget stays modal. Afterwards the normal route
// saves first, then closes the frame while m_exiting is already set.
void CMudApp::Shutdown() {
    if (!m_started) {
        // Start-up has not finished, and its messages run event loops of
        // their own, where the main loop's end would not reach: close them,
        // and let start-up stop there. Nothing is the user's yet, and what
        // is half loaded (bars, settings) must not be written back.
        m_shutdownRequested = true;
        m_saved = true;
        m_exiting = true;
        for (int i = 0; i < 16; ++i) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                break;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
        return;
    }
    ExitInstance();
    if (m_frame)
        m_frame->close();
    QCoreApplication::quit();
}

// The signals and the session's end both go through Shutdown; aboutToQuit also covers any other
// way the loop ends, and ExitInstance's m_saved guard keeps that from saving twice.
void CMudApp::installShutdownHandlers() {
    auto* unixSignals = new ShutdownSignals(this);
    connect(unixSignals, &ShutdownSignals::shutdownRequested, this, [this] { Shutdown(); });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { Shutdown(); });
    }
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { ExitInstance(); });
}

// After the last window dropped the document, the list is re-read from m_worldListPath rather than
// created new; a read failure does nothing visible.
void CMudApp::OnNewWindow() {
    if (!m_doc) {
        auto doc = makeDocument();
        if (!doc->OnOpenDocument(m_worldListPath))
            return;
        doc->SetPathName(m_worldListPath);
        openDocument(std::move(doc));
        return;
    }
    m_frame->NewWorldWindow();
}

// A document read here without a window lives in own and is discarded when the method returns,
// after it has been saved.
void CMudApp::OnEditWorldList() {
    // The open document, or else one of its own, without a window, read from
    // the file.
    CMudDoc* doc = m_doc.get();
    std::unique_ptr<CMudDoc> own;
    if (!doc) {
        own = makeDocument();
        if (own->OnOpenDocument(m_worldListPath))
            doc = own.get();
    }
    if (!doc) {
        ui().message("Error opening World List, Cannot edit.");
        return;
    }
    // The document is marked modified before the dialog runs, so it counts as changed whatever the
    // dialog returns.
    doc->SetModifiedFlag();
    // The active window's world first: that is the world the player has in
    // front of them.
    const CMudView* active = m_frame ? m_frame->activeView() : nullptr;
    runWorldList(m_frame, *doc, ui(), m_worldListLine, false, nullptr,
                 active ? WindowWorld(*active, *doc) : nullptr, keychain());
    // Saved whatever the dialog returned: the editors change in place.
    doc->OnSaveDocument(m_worldListPath);
    // A world may run another timer set now, or its set may have changed.
    if (m_frame)
        for (CMudView* v : m_frame->worldViews())
            v->ReloadTimers();
}

// An injected keychain is never owned; the Secret Service one is created on first use and kept for
// the app's lifetime.
Keychain* CMudApp::keychain() {
    if (m_options.keychain)
        return m_options.keychain;
    if (!m_ownKeychain)
        m_ownKeychain = std::make_unique<SecretServiceKeychain>();
    return m_ownKeychain.get();
}

void CMudApp::OnFont() {
    bool ok = false;
    // The stored font converts to a QFont and back; a cancelled dialog leaves settings untouched.
    const QFont chosen = ChooseDisplayFont(m_frame, FontFromLogFont(settings().m_font), &ok);
    if (!ok)
        return;
    settings().m_font = LogFontFromFont(chosen);
    broadcastFontChanged();
}

void CMudApp::broadcastFontChanged() {
    if (!m_frame)
        return;
    for (CMudView* v : m_frame->worldViews())
        v->OnFontChanged();
}

void CMudApp::OnColor() {
    CTextColorDlg dlg(m_frame);
    dlg.m_foreground = settings().m_foreground;
    dlg.m_background = settings().m_background;
    if (dlg.exec() != QDialog::Accepted)
        return;
    settings().m_foreground = dlg.m_foreground;
    settings().m_background = dlg.m_background;
    broadcastColorsChanged();
}

void CMudApp::broadcastColorsChanged() {
    if (!m_frame)
        return;
    for (CMudView* v : m_frame->worldViews())
        v->OnColorsChanged();
}

// Unlike font and colours, sound changes are not sent to the windows.
void CMudApp::OnSoundSettings() {
    CSoundSettingsDlg dlg(m_frame);
    dlg.m_bellSound = settings().m_bellSound;
    dlg.m_triggerSounds = settings().m_triggerSounds;
    dlg.m_connectSound = settings().m_connectSound;
    if (dlg.exec() != QDialog::Accepted)
        return;
    settings().m_bellSound = dlg.m_bellSound;
    settings().m_triggerSounds = dlg.m_triggerSounds;
    settings().m_connectSound = dlg.m_connectSound;
}

void CMudApp::OnScreenWrap() {
    CWrapDlg dlg(m_frame);
    dlg.m_wrapToScreen = settings().m_wrapToScreen;
    dlg.m_wordWrap = settings().m_wordWrap;
    dlg.m_indentWrapped = settings().m_indentWrapped;
    if (dlg.exec() != QDialog::Accepted)
        return;
    settings().m_wrapToScreen = dlg.m_wrapToScreen;
    settings().m_wordWrap = dlg.m_wordWrap;
    settings().m_indentWrapped = dlg.m_indentWrapped;
    // Wrapping is read as text comes in; only the width the windows scroll
    // over follows at once.
    if (m_frame)
        for (CMudView* v : m_frame->worldViews())
            v->output()->UpdateTextWidth();
}

// These toggles map 0 to 1 and any nonzero value to 0.
void CMudApp::OnLocalEcho() {
    settings().m_localEcho = settings().m_localEcho == 0 ? 1 : 0;
}

void CMudApp::OnShowTelnet() {
    settings().m_showTelnet = settings().m_showTelnet == 0 ? 1 : 0;
}

// The speech service is told after the flag flips, so it reads the new value.
void CMudApp::OnScreenReader() {
    settings().m_screenReader = settings().m_screenReader == 0 ? 1 : 0;
    m_speech->SettingsChanged();
}

void CMudApp::OnSpeechSettings() {
    CSpeechSettingsDlg dlg(m_frame);
    dlg.m_rate = settings().m_speechRate;
    dlg.m_volume = settings().m_speechVolume;
    dlg.m_speakInactive = settings().m_speakInactive;
    dlg.m_speakBackground = settings().m_speakBackground;
    if (dlg.exec() != QDialog::Accepted)
        return;
    settings().m_speechRate = dlg.m_rate;
    settings().m_speechVolume = dlg.m_volume;
    settings().m_speakInactive = dlg.m_speakInactive;
    settings().m_speakBackground = dlg.m_speakBackground;
    m_speech->SettingsChanged();
}

void CMudApp::OnAbout() {
    CAboutDlg dlg(m_frame, fromLatin1(m_appSettings.StartupDirectory()));
    dlg.exec();
}

// Help opens at topic 0.
void CMudApp::OnHelpContents() {
    ui().showHelp(0);
}
