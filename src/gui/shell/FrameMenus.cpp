#include "display/CMudView.h"
#include "persistence/MudDoc.h"
#include "shell/CMainFrame.h"
#include "shell/CMudApp.h"
#include "shell/FrameActions.h"
#include "shell/QtUserInterface.h"

#include <QInputDialog>

// Which part of the program answers each command. The menus and the toolbar
// themselves come from the command table; a command with no handler here
// shows disabled.

namespace {

// Picks a world to connect to by name.
CWorld* ChooseWorld(QWidget* parent, CMudDoc& doc) {
    QStringList names;
    for (const auto& w : doc.m_worlds)
        names << fromLatin1(w->m_name);
    if (names.isEmpty())
        return nullptr;
    bool ok = false;
    const QString name = QInputDialog::getItem(parent, QStringLiteral("Connect"),
                                               QStringLiteral("World:"), names, 0, false, &ok);
    if (!ok)
        return nullptr;
    const int index = static_cast<int>(names.indexOf(name));
    return index >= 0 ? doc.m_worlds[static_cast<std::size_t>(index)].get() : nullptr;
}

} // namespace

void InstallCommandHandlers(CMainFrame& frame, CMudApp& app) {
    FrameActions& a = *frame.actions();
    // The world window's commands go to the active one.
    auto onView = [&frame](void (CMudView::*command)()) {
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
        doc->SetModifiedFlag();
        if (CWorld* world = ChooseWorld(&frame, *doc))
            v->ConnectTo(world);
    });
    a.setHandler(Command::Disconnect, onView(&CMudView::OnDisconnect));
    a.setHandler(Command::Pause, onView(&CMudView::OnPause));
    a.setHandler(Command::Logging, onView(&CMudView::OnLogging));
    a.setHandler(Command::PasteFile, onView(&CMudView::OnPasteFile));

    // The application's.
    a.setHandler(Command::NewWindow, [&app] { app.OnNewWindow(); });
    a.setHandler(Command::Font, [&app] { app.OnFont(); });
    a.setHandler(Command::Color, [&app] { app.OnColor(); });
    a.setHandler(Command::SoundSettings, [&app] { app.OnSoundSettings(); });
    a.setHandler(Command::ScreenWrap, [&app] { app.OnScreenWrap(); });
    a.setHandler(Command::LocalEcho, [&app] { app.OnLocalEcho(); });
    a.setHandler(Command::Contents, [&app] { app.OnHelpContents(); });
    a.setHandler(Command::About, [&app] { app.OnAbout(); });
}
