/*
 * Connects each frame command to the code that runs it, calling setHandler on the frame's actions
 * once per command. Commands for a world window act on the active view and do nothing without one.
 * Editor commands also need a loaded document and the view's current world, and application
 * commands go to CMudApp. Settings dialogs are filled from the application settings, write back
 * only on OK, then tell every world view to apply the change. The handlers capture frame and app
 * by reference, so both must outlive the actions.
 */
#include "display/CMudView.h"
#include "editors/AliasEditDlg.h"
#include "editors/CommandSettingsDlgs.h"
#include "editors/MacroEditDlg.h"
#include "editors/TimerDlgs.h"
#include "editors/VariablesDlg.h"
#include "editors/TriggerEditDlg.h"
#include "editors/TriggerPackCommands.h"
#include "editors/WorldListDlg.h"
#include "persistence/MudDoc.h"
#include "shell/CMainFrame.h"
#include "shell/CMudApp.h"
#include "shell/CharacterSetDlg.h"
#include "shell/FrameActions.h"
#include "shell/WindowWorld.h"
#include "shell/QtUserInterface.h"
#include "shell/ScrollbackDlg.h"
#include "shell/ServerInfoDlg.h"
#include "shell/ShownText.h"

// Which part of the program answers each command. The menus and the toolbar
// themselves come from the command table; a command with no handler here
// shows disabled.

void InstallCommandHandlers(CMainFrame& frame, CMudApp& app) {
    FrameActions& a = *frame.actions();
    // The world window's commands go to the active one.
    auto onView = [&frame](void (CMudView::*command)()) {
        // Binds a member-function pointer to whichever view is active when the command runs, not
        // when the handler is set.
        return [&frame, command] {
            if (CMudView* v = frame.activeView())
                (v->*command)();
        };
    };
    a.setHandler(Command::Connect, [&frame, &app] {
        CMudView* v = frame.activeView();
        CMudDoc* doc = app.document();
        if (!v || !doc)
            return;
        // The document is marked modified before the list opens, whether or not a world is then
        // chosen.
        doc->SetModifiedFlag();
        std::shared_ptr<CWorld> chosen;
        // Opens on the world this window is on, or was on last.
        if (runWorldList(&frame, *doc, app.ui(), app.worldListLine(), true, &chosen,
                         WindowWorld(*v, *doc), app.keychain()) == QDialog::Accepted &&
            chosen) {
            RememberWindowWorld(*v, chosen.get(), *doc);
            v->ConnectTo(chosen.get());
        }
    });
    a.setHandler(Command::Disconnect, onView(&CMudView::OnDisconnect));
    // The dialog gets the world title and server lines from the active view, and nothing opens
    // without one.
    a.setHandler(Command::ServerInfo, [&frame] {
        if (CMudView* v = frame.activeView()) {
            CServerInfoDlg dialog(&frame, shownText(v->GetWorldTitle()), v->ServerInfoLines());
            dialog.exec();
        }
    });
    a.setHandler(Command::Pause, onView(&CMudView::OnPause));
    a.setHandler(Command::GameData, onView(&CMudView::OnGameData));
    a.setHandler(Command::Map, onView(&CMudView::OnMap));
    a.setHandler(Command::GameDataBar, [&frame, &app] {
        // Flips between 0 and 1; any nonzero value counts as on and becomes 0.
        app.settings().m_gameDataBar = app.settings().m_gameDataBar == 0 ? 1 : 0;
        for (CMudView* v : frame.worldViews())
            v->ApplyGameDataBar();
    });
    a.setHandler(Command::Logging, onView(&CMudView::OnLogging));
    a.setHandler(Command::PasteFile, onView(&CMudView::OnPasteFile));
    a.setHandler(Command::SaveScrollback, onView(&CMudView::OnSaveScrollback));
    a.setHandler(Command::Find, onView(&CMudView::OnFind));
    // The editors of the current world's sets.
    a.setHandler(Command::Triggers, [&frame, &app] {
        CMudView* v = frame.activeView();
        CMudDoc* doc = app.document();
        if (!v || !doc || !v->currentWorld())
            return;
        // No editor opens when the document gives no trigger set for this world.
        if (CTriggerArray* set = doc->TriggerSetForEditing(*v->currentWorld())) {
            CTriggerEditDlg dialog(&frame, *set, app.ui());
            dialog.exec();
        }
    });
    a.setHandler(Command::Aliases, [&frame, &app] {
        CMudView* v = frame.activeView();
        CMudDoc* doc = app.document();
        if (!v || !doc || !v->currentWorld())
            return;
        // Looked up by the world's alias set name; a missing set opens nothing.
        if (CAliasArray* set = doc->FindAliasSet(v->currentWorld()->m_aliasSet)) {
            CAliasEditDlg dialog(&frame, *set, app.ui());
            dialog.exec();
        }
    });
    a.setHandler(Command::Timers, [&frame, &app] {
        CMudView* v = frame.activeView();
        CMudDoc* doc = app.document();
        if (!v || !doc || !v->currentWorld())
            return;
        // A world whose set is gone runs none; its editor opens on "Default".
        CTimerArray* set = doc->FindTimerSet(v->currentWorld()->m_settings.timerSet);
        if (!set)
            set = doc->FindTimerSet("Default");
        if (!set)
            return;
        CTimerListDlg dialog(&frame, *set, app.ui());
        dialog.exec();
        // Done whatever the dialog returned, and every world view reloads its timers, not only the
        // active one.
        doc->SetModifiedFlag();
        for (CMudView* view : frame.worldViews())
            view->ReloadTimers();
    });
    a.setHandler(Command::TimersRunning, [&frame, &app] {
        // Same 0/1 toggle as the game data bar, applied to every world view.
        app.settings().m_timers = app.settings().m_timers == 0 ? 1 : 0;
        for (CMudView* v : frame.worldViews())
            v->ApplyTimersSetting();
    });
    a.setHandler(Command::Variables, [&frame, &app] {
        CMudView* v = frame.activeView();
        CMudDoc* doc = app.document();
        if (!v || !doc || !v->currentWorld())
            return;
        CWorld& world = *v->currentWorld();
        // The variables come from the world's settings, and the document is marked modified after
        // any close.
        CVariablesDlg dialog(&frame, shownText(world.m_name), world.m_settings.variables,
                             app.ui());
        dialog.exec();
        doc->SetModifiedFlag();
    });
    // Macros are edited from the frame itself, which calls this with its own parent and set and
    // learns whether the user pressed OK.
    frame.setMacroEditor([&app](QWidget* parent, CMacroArray& set) {
        CMacroEditDlg dialog(parent, set, app.ui());
        return dialog.exec() == QDialog::Accepted;
    });

    // The document's.
    auto onDoc = [&app](std::function<void(CMudDoc&)> command) {
        // The command is moved into the returned lambda and runs only while a document is loaded.
        return [&app, command = std::move(command)] {
            if (CMudDoc* doc = app.document())
                command(*doc);
        };
    };
    a.setHandler(Command::SpeedWalk, onDoc([&frame, &app](CMudDoc& doc) {
                     runSpeedWalkSettings(&frame, doc, app.ui());
                 }));
    a.setHandler(Command::CommandStacking, onDoc([&frame, &app](CMudDoc& doc) {
                     runCommandStacking(&frame, doc, app.ui());
                 }));
    a.setHandler(Command::ImportPack, onDoc([&frame, &app](CMudDoc& doc) {
                     // The sounds directory from the application settings is passed to the import.
                     ImportSoundPack(&frame, doc, app.ui(), app.appSettings().SoundsDirectory());
                 }));
    a.setHandler(Command::ExportPack,
                 onDoc([&frame, &app](CMudDoc& doc) { ExportSoundPack(&frame, doc, app.ui()); }));

    // The application's.
    a.setHandler(Command::NewWindow, [&app] { app.OnNewWindow(); });
    a.setHandler(Command::WorldList, [&app] { app.OnEditWorldList(); });
    a.setHandler(Command::Font, [&app] { app.OnFont(); });
    a.setHandler(Command::Color, [&app] { app.OnColor(); });
    a.setHandler(Command::SoundSettings, [&app] { app.OnSoundSettings(); });
    a.setHandler(Command::ScreenWrap, [&app] { app.OnScreenWrap(); });
    a.setHandler(Command::Scrollback, [&frame, &app] {
        ScrollbackDlg dlg(&frame);
        // The fields are filled before exec and copied back only on OK, so Cancel leaves the
        // settings untouched and the views are told only after a change is stored.
        dlg.m_lines = app.settings().m_scrollbackLines;
        dlg.m_split = app.settings().m_splitOnScroll;
        dlg.m_logGagged = app.settings().m_logGagged;
        if (dlg.exec() != QDialog::Accepted)
            return;
        app.settings().m_scrollbackLines = dlg.m_lines;
        app.settings().m_splitOnScroll = dlg.m_split;
        app.settings().m_logGagged = dlg.m_logGagged;
        for (CMudView* v : frame.worldViews())
            v->OnScrollbackSettingsChanged();
    });
    a.setHandler(Command::LocalEcho, [&app] { app.OnLocalEcho(); });
    a.setHandler(Command::CharacterSet, [&frame, &app] {
        CCharacterSetDlg dlg(&frame);
        // The current set is preselected by the dialog's showEvent; after OK, every world view is
        // told of the new set.
        dlg.m_characterSet = app.settings().m_characterSet;
        if (dlg.exec() != QDialog::Accepted)
            return;
        app.settings().m_characterSet = dlg.m_characterSet;
        for (CMudView* v : frame.worldViews())
            v->OnCharacterSetChanged();
    });
    a.setHandler(Command::TelnetNegotiation, [&app] { app.OnShowTelnet(); });
    a.setHandler(Command::ScreenReader, [&app] { app.OnScreenReader(); });
    a.setHandler(Command::SpeechSettings, [&app] { app.OnSpeechSettings(); });
    a.setHandler(Command::Contents, [&app] { app.OnHelpContents(); });
    a.setHandler(Command::About, [&app] { app.OnAbout(); });
}
