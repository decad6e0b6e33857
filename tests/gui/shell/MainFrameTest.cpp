/*
 * Each test runs against a fresh application built by init: a temporary directory with a "start"
 * folder, a reset FakeUserInterface, a LoopbackServer and a CMudApp from MakeTestApp, whose
 * InitInstance must succeed and whose main frame must be exposed before the test begins. Tests
 * reach the frame, its actions and bars through small helpers, and connect a world window to the
 * loopback server with connect, which waits on both ends of the link. The shown helper turns a
 * window's output buffer back into text, so tests can check what was displayed and what was
 * logged. cleanup shuts the application down before dropping it and the server.
 */
#include "WidgetTest.h"
#include "WorldTestSupport.h"
#include "ModalHelper.h"
#include "TestApp.h"

#include "connection/CMudSocket.h"
#include "display/CInputEdit.h"
#include "model/Rules.h"
#include "shell/CChildFrame.h"
#include "shell/CMainFrame.h"
#include "shell/CMudApp.h"
#include "shell/FrameActions.h"
#include "shell/FrameStatusBar.h"
#include "shell/MacroBar.h"
#include "shell/Profile.h"
#include "shell/WorldBar.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>

// The whole main window over a real application object: the macro keys and
// bar, the connected-world list, the menus' states, logging and paste in a
// world window, the font and colour fan-out and the kept bar layout.
class MainFrameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Stands in for the game server: tests push text with send and check what arrived with
    // received and clientCount.
    std::unique_ptr<LoopbackServer> server;
    // Passed by reference to every app made from this fixture; its messages collect the notices
    // the application reports.
    FakeUserInterface ui;
    // Rebuilt by init for each test; barLayoutIsKeptBetweenRuns replaces it mid-test to simulate a
    // second run.
    std::unique_ptr<CMudApp> app;

    std::string path(const char* name) const { return dir->filePath(name).toStdString(); }
    CMainFrame* frame() const { return app->frame(); }
    // The document's "Default" macro set; setMacro assumes the named key exists in it and
    // overwrites that macro's text in place.
    CMacroArray* macros() const { return app->document()->FindMacroSet("Default"); }
    void setMacro(const char* key, const char* text) {
        static_cast<CMacro*>(macros()->FindByName(key))->m_text = text;
    }

    // Uses the same directory and ui every time, so a second app reads the profile the first one
    // wrote.
    std::unique_ptr<CMudApp> makeApp() { return MakeTestApp(*dir, ui); }

    // A world on the loopback server, connected in the given window.
    CWorld* connect(CMudView* view, const char* name) {
        auto world = std::make_shared<CWorld>();
        world->m_name = name;
        world->m_host = "127.0.0.1";
        world->m_port = server->serverPort();
        app->document()->AddWorld(world);
        // Counting first makes the later wait demand exactly one new client, not merely a nonzero
        // count.
        const int before = server->clientCount();
        view->ConnectTo(world.get());
        // QTRY macros return from the enclosing function on failure, which needs a void return;
        // wrapping them in immediately invoked lambdas lets them be used in a function returning
        // CWorld*, and a failure is still recorded by QTest.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000); }();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), before + 1, 5000); }();
        return world.get();
    }

    // Walks the buffer from index LineCount()-1 down to 0 and strips escapes from each line. Every
    // line gets a trailing newline except index 0 when the newest line is incomplete; for example,
    // lines "a" then an unfinished "b" give "a\nb".
    static std::string shown(CMudView* view) {
        std::string text;
        const OutputBuffer& b = view->output()->buffer();
        for (int i = b.LineCount() - 1; i >= 0; --i)
            text += StripEscapes(b.Line(i)) + (i > 0 || b.IsNewestLineComplete() ? "\n" : "");
        return text;
    }

    // Keeps the mnemonic ampersands, so comparisons use titles such as "Wo&rld" exactly as set.
    static QStringList menuTitles(QMenuBar* bar) {
        QStringList out;
        for (QAction* a : bar->actions())
            out << a->text();
        return out;
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir->path()).mkpath("start"));
        // Resetting the fake clears messages left over from the previous test.
        ui = FakeUserInterface{};
        server = std::make_unique<LoopbackServer>();
        app = makeApp();
        QVERIFY(app->InitInstance());
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
        ui.messages.clear(); // the new world list's notice
    }
    // The application is shut down and destroyed while the server it may be connected to still
    // exists; the server goes last.
    void cleanup() {
        if (app)
            app->Shutdown();
        app.reset();
        server.reset();
    }

    void macroKeysSendTheActiveWorldsMacros() {
        CMudView* view = frame()->activeView();
        setMacro("F1", "kill the big dragon now");
        setMacro("F2", "look\\nscore");
        // Not connected: no captions, and a key sends nothing.
        frame()->RefreshWorldBar();
        // Macro-bar captions are numbered by function key, so caption(1) belongs to F1.
        QCOMPARE(frame()->macroBar()->caption(1), QString());
        QTest::keyClick(view->input(), Qt::Key_F3);
        QCOMPARE(server->clientCount(), 0);

        connect(view, "Realm");
        frame()->RefreshWorldBar();
        // Captions are cut to 12 characters: "kill the big dragon now" becomes "kill the big"
        // (4+1+3+1+3). The 11-character "look\\nscore" fits and shows its backslash as typed.
        QCOMPARE(frame()->macroBar()->caption(1), QString("kill the big"));
        QCOMPARE(frame()->macroBar()->caption(2), QString("look\\nscore"));

        QTest::keyClick(view->input(), Qt::Key_F1);
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), std::string("kill the big dragon now\n"),
                                  5000);
        // The typed "\n" becomes a line break in the macro itself.
        QTest::keyClick(view->input(), Qt::Key_F2);
        // Sending F2 turned the typed backslash-n into CR LF, so the server sees "look\r\nscore"
        // followed by the usual line end.
        QTRY_COMPARE_WITH_TIMEOUT(server->received(),
                                  std::string("kill the big dragon now\nlook\r\nscore\n"), 5000);
        QCOMPARE(static_cast<CMacro*>(macros()->FindByName("F2"))->m_text,
                 std::string("look\r\nscore"));
        // An empty macro sends an empty line.
        QTest::keyClick(view->input(), Qt::Key_F3);
        // An empty F3 macro adds a single "\n", so the received text grows by exactly one byte.
        QTRY_VERIFY_WITH_TIMEOUT(
            server->received().size() ==
                std::string("kill the big dragon now\nlook\r\nscore\n\n").size(),
            5000);
    }

    void connectingTheActiveWindowRelabelsTheBars() {
        CMudView* view = frame()->activeView();
        setMacro("F4", "wield sword");
        QCOMPARE(frame()->macroBar()->caption(4), QString());
        // The leading space is the column where the activity mark "*" appears, as
        // worldBarListsWindowsWithTheirActivity shows.
        QCOMPARE(frame()->worldBar()->entries(), QStringList({" Not Connected"}));
        // No explicit refresh: the connection itself must relabel the bars.
        connect(view, "Realm");
        // Polled, because the relabelling follows the connection rather than an explicit
        // RefreshWorldBar call.
        QTRY_COMPARE(frame()->macroBar()->caption(4), QString("wield sword"));
        QCOMPARE(frame()->worldBar()->entries(), QStringList({" Realm"}));
    }

    void macroButtonSendsAndHandsTheFocusToTheWorldWindow() {
        CMudView* view = frame()->activeView();
        setMacro("F10", "quit");
        connect(view, "Realm");
        frame()->RefreshWorldBar();
        // button(10) is the F10 button; clicking it must send the macro and then give the keyboard
        // back to the view's input line.
        frame()->macroBar()->button(10)->click();
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), std::string("quit\n"), 5000);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view->input()));
    }

    void editMacrosRelabelsTheBarAfterOk() {
        CMudView* view = frame()->activeView();
        connect(view, "Realm");
        frame()->RefreshWorldBar();
        // trigger runs the macro dialog modally and does not return until it closes, so a
        // zero-delay timer fills in the first of its ten boxes and accepts it from inside that
        // modal loop.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto boxes = dialog->findChildren<QPlainTextEdit*>();
            QCOMPARE(boxes.size(), 10);
            boxes[0]->setPlainText("cast fireball at the dragon");
            dialog->accept();
        });
        frame()->actions()->action(Command::Macros)->trigger();
        // "cast fireball at the dragon" is cut to its first 12 characters, "cast firebal".
        QCOMPARE(frame()->macroBar()->caption(1), QString("cast firebal"));
    }

    void worldBarListsWindowsWithTheirActivity() {
        CMudView* first = frame()->activeView();
        connect(first, "Realm");
        // The new window becomes the active one, leaving the connected first window in the
        // background.
        CMudView* second = frame()->NewWorldWindow();
        QCOMPARE(frame()->activeView(), second);
        QCOMPARE(frame()->worldBar()->entries(), QStringList({" Realm", " Not Connected"}));

        // Text for the window in the background marks it.
        server->send("a goblin arrives\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(frame()->worldBar()->entries(),
                                  QStringList({"*Realm", " Not Connected"}), 5000);

        // Choosing the entry brings that window up and clears its mark.
        frame()->ActivateWorldAt(0);
        QCOMPARE(frame()->activeView(), first);
        QCOMPARE(frame()->worldBar()->entries(), QStringList({" Realm", " Not Connected"}));

        // A closed window leaves the list once the posted rebuild has run.
        frame()->mdiArea()->subWindowList()[1]->close();
        QTRY_COMPARE(frame()->worldBar()->entries(), QStringList({" Realm"}));
    }

    void menusFollowTheWorldWindows() {
        QCOMPARE(menuTitles(frame()->menuBar()),
                 QStringList({"&File", "&Edit", "&View", "Wo&rld", "&Options", "&Window", "&Help"}));
        FrameActions* a = frame()->actions();
        CMudView* view = frame()->activeView();
        frame()->RefreshCommands();
        QVERIFY(a->action(Command::Connect)->isEnabled());
        QVERIFY(!a->action(Command::Disconnect)->isEnabled());
        QVERIFY(a->action(Command::MacroWindow)->isChecked());

        // Macros stays disabled until a world is connected in the active window.
        QVERIFY(!a->action(Command::Macros)->isEnabled());
        connect(view, "Realm");
        frame()->RefreshCommands();
        QVERIFY(!a->action(Command::Connect)->isEnabled());
        QVERIFY(a->action(Command::Disconnect)->isEnabled());
        for (Command c : {Command::Triggers, Command::Aliases, Command::Macros, Command::WorldList,
                          Command::SpeedWalk, Command::CommandStacking, Command::ImportPack,
                          Command::ExportPack})
            QVERIFY2(a->action(c)->isEnabled(), qPrintable(a->action(c)->text()));
        a->action(Command::Pause)->trigger();
        QVERIFY(view->IsPaused());
        QVERIFY(a->action(Command::Pause)->isChecked());
        // The echo setting toggles between 0 and 1 from whatever it started as, and the action's
        // check follows the new value.
        const int echo = app->settings().m_localEcho;
        a->action(Command::LocalEcho)->trigger();
        QCOMPARE(app->settings().m_localEcho, echo == 0 ? 1 : 0);
        QCOMPARE(a->action(Command::LocalEcho)->isChecked(), echo == 0);
        a->action(Command::MacroWindow)->trigger();
        QVERIFY(frame()->macroDock()->isHidden());
        QVERIFY(!a->action(Command::MacroWindow)->isChecked());

        // Without world windows: the short menus, and no world commands.
        // (Closing the connected window asks first.)
        ModalScript close;
        close.then(ModalScript::click("Close"));
        frame()->mdiArea()->closeAllSubWindows();
        VERIFY_SCRIPT(close);
        // With no world windows left, Edit, World and Options drop out of the menu bar, NewWindow
        // reads "&New" and both bars empty.
        QTRY_COMPARE(menuTitles(frame()->menuBar()),
                     QStringList({"&File", "&View", "&Window", "&Help"}));
        QVERIFY(!a->action(Command::Triggers)->isEnabled());
        QVERIFY(a->action(Command::NewWindow)->isEnabled());
        QCOMPARE(a->action(Command::NewWindow)->text(), QString("&New"));
        QVERIFY(frame()->worldBar()->entries().isEmpty());
        QCOMPARE(frame()->macroBar()->caption(1), QString());
    }

    void cascadeOverlapsWindowsAtAUsefulSize_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("own sizes") << "sizes";
        QTest::newRow("tiled") << "tile";
        QTest::newRow("maximised") << "maximise";
    }
    void cascadeOverlapsWindowsAtAUsefulSize() {
        QFETCH(QString, before);
        // The two new windows and the one opened at start-up make three.
        frame()->NewWorldWindow();
        frame()->NewWorldWindow();
        QMdiArea* area = frame()->mdiArea();
        const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(subs.size(), 3);
        const QList<QSize> own{{430, 260}, {380, 300}, {460, 240}};
        // Start-up maximises the first window; these are the user's own sizes.
        for (int i = 0; i < subs.size(); ++i) {
            subs[i]->showNormal();
            // Each window is offset 10 pixels right and 40 down from the previous one, at its own
            // size.
            subs[i]->setGeometry(QRect(QPoint(10 * i, 40 * i), own[i]));
        }
        if (before == "tile")
            frame()->actions()->action(Command::Tile)->trigger();
        else if (before == "maximise")
            area->activeSubWindow()->showMaximized();
        // Waiting briefly lets tiling or maximising finish before cascading.
        QTest::qWait(50);

        frame()->actions()->action(Command::Cascade)->trigger();
        QTest::qWait(50);
        const QSize client = area->viewport()->size();
        for (int i = 0; i < subs.size(); ++i) {
            const QRect g = subs[i]->geometry();
            QVERIFY(!subs[i]->isMaximized());
            // Cascading from the users' own sizes keeps them. From tiled or maximised windows each
            // becomes about two thirds of the viewport, within a twentieth: for a 900x600
            // viewport, 600x400 give or take 45 and 30.
            if (before == "sizes") {
                QCOMPARE(g.size(), own[i]);
            } else {
                // About two thirds of the client area either way.
                QVERIFY2(qAbs(g.width() - client.width() * 2 / 3) <= client.width() / 20 &&
                             qAbs(g.height() - client.height() * 2 / 3) <= client.height() / 20,
                         qPrintable(QString("%1x%2 in %3x%4")
                                        .arg(g.width())
                                        .arg(g.height())
                                        .arg(client.width())
                                        .arg(client.height())));
            }
            QVERIFY(QRect(QPoint(0, 0), client).contains(g));
        }
        // Stepped down and right by one caption each, so every caption shows.
        const int caption = subs[0]->widget()->geometry().top();
        QVERIFY(caption >= 10);
        for (int i = 1; i < subs.size(); ++i) {
            const QPoint step = subs[i]->pos() - subs[i - 1]->pos();
            QCOMPARE(step.x(), step.y());
            QVERIFY2(step.y() >= caption - 8 && step.y() <= caption + 8,
                     qPrintable(QString("step %1, caption %2").arg(step.y()).arg(caption)));
        }
    }

    void openMenusWidenTheMessagePane() {
        FrameStatusBar* status = frame()->frameStatusBar();
        QMenu* file = frame()->menuBar()->actions().first()->menu();
        file->popup(frame()->mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(status->isMenuOpen());
        // While a menu is open, the time pane is hidden so the message pane can use its width.
        QVERIFY(!status->timePane()->isVisible());
        file->close();
        QTRY_VERIFY(!status->isMenuOpen());
        QVERIFY(status->timePane()->isVisible());
    }

    void loggingWritesWhatTheWindowShows() {
        CMudView* view = frame()->activeView();
        const QString log = QString::fromStdString(path("session.log"));
        WorldFileDialogs dialogs;
        // Replacing the file dialogs with lambdas picks the log path and answers Append without
        // showing any dialog.
        dialogs.chooseLogFile = [log](QWidget*) { return log; };
        dialogs.askExisting = [](QWidget*, const QString&) { return ExistingLogChoice::Append; };
        view->setFileDialogs(dialogs);

        frame()->actions()->action(Command::Logging)->trigger();
        QVERIFY(view->IsLogging());
        QVERIFY(frame()->actions()->action(Command::Logging)->isChecked());
        connect(view, "Realm");
        // The colour escapes must not reach the log; the expected text holds only "green grass".
        server->send("\x1b[1;32mgreen grass\x1b[0m\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(shown(view).find("green grass") != std::string::npos, 5000);
        view->OnDisconnect();
        // The buffer reaches the file within a second, without switching off.
        const std::string port = std::to_string(server->serverPort());
        // One kind of line end: the window's own lines end as the server's do.
        const std::string expected = "%%% Connecting to 127.0.0.1 on port " + port + ".\r\n" +
                                     "%%% Connected to 127.0.0.1 on port " + port + ".\r\n" +
                                     "green grass\r\n%%% Disconnected from server.\r\n";
        // Polling the file size checks that buffered output is flushed within the timeout while
        // logging stays on.
        QTRY_COMPARE_WITH_TIMEOUT(QFile(log).size(), qint64(expected.size()), 3000);

        frame()->actions()->action(Command::Logging)->trigger();
        QVERIFY(!view->IsLogging());
        // Switching logging off reports through the fake UI, and the file then holds exactly the
        // expected bytes.
        QCOMPARE(ui.messages.back(), std::string("Log file closed."));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().toStdString(), expected);

        // Appending keeps what was there.
        frame()->actions()->action(Command::Logging)->trigger();
        view->ShowText("more\n");
        frame()->actions()->action(Command::Logging)->trigger();
        f.seek(0);
        QCOMPARE(f.readAll().toStdString(), expected + "more\r\n");
    }

    void pasteSendsTheFileInPiecesToTheServer() {
        CMudView* view = frame()->activeView();
        const std::string file = path("paste.txt");
        std::ofstream(file, std::ios::binary) << std::string(5000, 'p') << "\nnorth\n";
        WorldFileDialogs dialogs;
        dialogs.choosePasteFile = [file](QWidget*) { return QString::fromStdString(file); };
        view->setFileDialogs(dialogs);

        // Not connected: echoed, nothing sent.
        frame()->actions()->action(Command::PasteFile)->trigger();
        // Unconnected, the file's lines are echoed into the window instead of being sent, so the
        // server gets no client.
        QVERIFY(shown(view).find("north\n\n") != std::string::npos);

        connect(view, "Realm");
        frame()->actions()->action(Command::PasteFile)->trigger();
        const std::string expected = std::string(5000, 'p') + "\nnorth\n";
        // Once connected, the server must receive the whole file, 5000 bytes of "p" followed by
        // "\nnorth\n", and no message may be reported.
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), expected, 5000);
        QVERIFY(ui.messages.empty());
    }

    void fontAndColourChangesReachEveryWorldWindow() {
        CMudView* first = frame()->activeView();
        CMudView* second = frame()->NewWorldWindow();
        first->ShowText("line one\nline two\n");
        const std::string before = shown(first);

        LogFont big;
        big.height = 30;
        big.faceName = "Monospace";
        app->settings().m_font = big;
        app->OnFontChanged();
        // Both windows must pick up the 30-high font: line height at least 28, and an input line
        // of exactly one line height plus 2.
        for (CMudView* v : {first, second}) {
            const int h = v->output()->GetLineHeight();
            QVERIFY(h >= 28);
            // The input line is laid out one line high again.
            QCOMPARE(v->input()->height(), h + 2);
        }
        // Changing the font must keep the displayed lines as they were, with nothing re-wrapped or
        // lost.
        QCOMPARE(shown(first), before); // no rewrap, nothing lost

        // The values are in 0x00BBGGRR order, so 0x00FF0000 is blue 255 and 0x0000FFFF is red and
        // green 255, which checks as QColor(255, 255, 0).
        app->settings().m_background = 0x00FF0000; // blue
        app->settings().m_foreground = 0x0000FFFF; // yellow
        app->OnColorsChanged();
        for (CMudView* v : {first, second}) {
            QCOMPARE(v->input()->palette().color(QPalette::Base), QColor(0, 0, 255));
            QCOMPARE(v->input()->palette().color(QPalette::Text), QColor(255, 255, 0));
        }
    }

    void barLayoutIsKeptBetweenRuns() {
        frame()->macroDock()->hide();
        frame()->addDockWidget(Qt::RightDockWidgetArea, frame()->worldDock());
        // Shutdown writes the layout to cfg/tarn32.INI, and the next check confirms a nonzero
        // "Parts" entry under "Tarn32-Summary".
        app->Shutdown();
        app.reset();
        QVERIFY(Profile(path("cfg/tarn32.INI")).GetProfileInt("Tarn32-Summary", "Parts", 0) > 0);

        // The second app reads that profile; it must restore the hidden macro dock, the world dock
        // on the right and the unchecked MacroWindow action. cleanup then shuts down this second
        // app.
        app = makeApp();
        QVERIFY(app->InitInstance());
        QVERIFY(frame()->macroDock()->isHidden());
        QCOMPARE(frame()->dockWidgetArea(frame()->worldDock()), Qt::RightDockWidgetArea);
        QVERIFY(!frame()->actions()->action(Command::MacroWindow)->isChecked());
    }
};

TARN_WIDGET_TEST(MainFrameTest)
#include "MainFrameTest.moc"
