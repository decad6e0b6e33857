#include "display/CMudView.h"
#include "persistence/MudDoc.h"
#include "shell/CMainFrame.h"
#include "shell/CMudApp.h"
#include "shell/QtUserInterface.h"

#include <QAction>
#include <QInputDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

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

QAction* addCommand(QMenu* menu, const QString& text, const QString& prompt,
                    std::function<void()> run) {
    QAction* a = menu->addAction(text);
    a->setStatusTip(prompt);
    QObject::connect(a, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return a;
}

} // namespace

void BuildDefaultMenus(CMainFrame& frame, CMudApp& app) {
    QMenuBar* bar = frame.menuBar();
    auto view = [&frame] { return frame.activeView(); };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    QAction* connectAct = addCommand(file, QStringLiteral("&Connect..."),
                                     QStringLiteral("Connect to a Mud server"), [&frame, &app, view] {
        CMudView* v = view();
        CMudDoc* doc = app.document();
        if (!v || !doc)
            return;
        doc->SetModifiedFlag();
        if (CWorld* world = ChooseWorld(&frame, *doc))
            v->ConnectTo(world);
    });
    QAction* disconnectAct =
        addCommand(file, QStringLiteral("&Disconnect"),
                   QStringLiteral("Disconnect from the currently active Mud server."), [view] {
                       if (CMudView* v = view())
                           v->OnDisconnect();
                   });
    file->addSeparator();
    QAction* exitAct = addCommand(file, QStringLiteral("E&xit"),
                                  QStringLiteral("Quit the application"), [&frame] { frame.close(); });
    exitAct->setMenuRole(QAction::QuitRole);

    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    addCommand(options, QStringLiteral("Co&lor..."),
               QStringLiteral("Change the foreground/background color and toggle ANSI support"),
               [&app] { app.OnColor(); });
    addCommand(options, QStringLiteral("&Font..."), QStringLiteral("Change the font for all windows"),
               [&app] { app.OnFont(); });
    addCommand(options, QStringLiteral("Screen &Wrap..."),
               QStringLiteral("Change wrapping options for all windows"), [&app] { app.OnScreenWrap(); });
    addCommand(options, QStringLiteral("&Sound settings..."),
               QStringLiteral("Options for controlling when TARN makes sounds"),
               [&app] { app.OnSoundSettings(); });
    options->addSeparator();
    QAction* echoAct = addCommand(
        options, QStringLiteral("Local &Echo"),
        QStringLiteral("If this option is checked, all text sent to the mud will be echoed to the "
                       "output window."),
        [&app] { app.OnLocalEcho(); });
    echoAct->setCheckable(true);

    QMenu* window = bar->addMenu(QStringLiteral("&Window"));
    addCommand(window, QStringLiteral("&New Window"), QStringLiteral("Opens a new window"),
               [&app] { app.OnNewWindow(); });
    addCommand(window, QStringLiteral("&Cascade"), QStringLiteral("Arrange windows so they overlap"),
               [&frame] { frame.mdiArea()->cascadeSubWindows(); });
    addCommand(window, QStringLiteral("&Tile"),
               QStringLiteral("Arrange windows as non-overlapping tiles"),
               [&frame] { frame.mdiArea()->tileSubWindows(); });
    QAction* pauseAct =
        addCommand(window, QStringLiteral("&Pause"),
                   QStringLiteral("Pause the window, stopping receiving from the mud server"), [view] {
                       if (CMudView* v = view())
                           v->OnPause();
                   });
    pauseAct->setCheckable(true);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    addCommand(help, QStringLiteral("&Contents"),
               QStringLiteral("Open Winhelp, and display the contents of the TARN help file."),
               [&app] { app.OnHelpContents(); });
    addCommand(help, QStringLiteral("&About Tarn32..."),
               QStringLiteral("Display program information, version number and copyright"),
               [&app] { app.OnAbout(); });

    // Enabled states and check marks follow the active world window.
    auto refresh = [view, &app, connectAct, disconnectAct, pauseAct, echoAct] {
        CMudView* v = view();
        connectAct->setEnabled(v && !v->currentWorld() && app.document());
        disconnectAct->setEnabled(v && v->currentWorld());
        pauseAct->setEnabled(v != nullptr);
        pauseAct->setChecked(v && v->IsPaused());
        echoAct->setChecked(app.settings().m_localEcho != 0);
    };
    for (QMenu* m : {file, options, window})
        QObject::connect(m, &QMenu::aboutToShow, m, refresh);
    refresh();
}
