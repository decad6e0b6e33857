/*
 * Tests for leaving the program with Exit or a window's close button. Each test gets a fresh
 * temporary folder from init and builds the app there with start(), which adds one world named
 * "Realm". Answers to the modal questions are queued in a ModalScript before the command runs, and
 * the texts the script met are read back from script.seen. Tests with connected worlds use a
 * LoopbackServer through connectWindows. A saved world list is checked by reading it into a
 * separate document with worldsIn, and cleanup shuts down any app whose frame is still shown.
 */
#include "WidgetTest.h"
#include "FlowTestSupport.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CMudView.h"
#include "persistence/MudDoc.h"
#include "shell/Profile.h"

#include <QCheckBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

// Leaving the client as a player does, with File > Exit or a window's close
// button: nothing the player had is lost without being asked, connected
// worlds are not dropped without a word, and "Do not ask again" is kept.
class ExitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Replaced by a fresh value in init and before the restart in doNotAskAgainIsKeptInTheProfile,
    // so ui.messages counts only the current run.
    FakeUserInterface ui;
    std::unique_ptr<CMudApp> app;

    // Resolves a name inside the temporary folder, subfolders included, e.g. "start/WorldLis.mud".
    QString path(const char* name) const { return dir->filePath(name); }
    CMainFrame* frame() const { return app->frame(); }

    // Needs dir from init. The world gets a host but no port here, and connectWindows sets the
    // port later.
    void start() {
        app = MakeTestApp(*dir, ui);
        QVERIFY(app->InitInstance());
        auto world = std::make_shared<CWorld>();
        world->m_name = "Realm";
        world->m_host = "127.0.0.1";
        app->document()->AddWorld(world);
    }
    // The worlds a saved world list holds; "unreadable" when it cannot be read.
    QStringList worldsIn(const QString& file) {
        // A separate, silent interface keeps the read from adding to ui.messages, which
        // failedSaveAtExitAsksWhatToDo counts.
        FakeUserInterface quiet;
        CMudDoc doc(CMudDoc::Environment{&quiet, {}, {}});
        // A read that fails gives the single name "unreadable", so comparing with {"Realm"} fails
        // instead of matching an empty list.
        if (!doc.OnOpenDocument(file.toStdString()))
            return {"unreadable"};
        QStringList names;
        for (const auto& w : doc.m_worlds)
            names << QString::fromStdString(w->m_name);
        return names;
    }
    // Connects `count` world windows to a local server.
    void connectWindows(LoopbackServer& server, int count) {
        // Every window connects to world 0, the one start() added, and its port is pointed at the
        // loopback server.
        CWorld* world = app->document()->GetWorld(0);
        world->m_port = server.serverPort();
        for (int i = 0; i < count; ++i) {
            // The first window reuses the view already active after start-up, and each later one
            // is a new world window, so a count of 3 gives three connected windows on the same
            // world.
            CMudView* view = i == 0 ? frame()->activeView() : frame()->NewWorldWindow();
            view->ConnectTo(world);
            // Each window gets up to 5 seconds to connect before the test fails.
            QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
        }
    }
    // Names a file in the Save As dialog.
    static ModalScript::Action saveAs(const QString& file) {
        // A modal widget without a line edit named fileNameEdit is closed with Escape instead of
        // being typed into.
        return [file](QWidget* w) {
            auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                QTest::keyClick(w, Qt::Key_Escape);
                return;
            }
            // Cleared first so the typed name replaces whatever the dialog put in the field.
            name->clear();
            QTest::keyClicks(name, file);
            QTest::keyClick(name, Qt::Key_Return);
        };
    }
    // Ticks the message box's check box when it has one, then clicks the named button. A widget
    // that is not a QMessageBox only gets the click.
    static ModalScript::Action tickAndClick(const QString& button) {
        return [button](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->checkBox())
                box->checkBox()->setChecked(true);
            ModalScript::click(button)(w);
        };
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        // The world list is saved under "start", so the folder must exist before the app starts.
        QVERIFY(QDir(dir->path()).mkpath("start"));
        ui = FakeUserInterface{};
    }
    void cleanup() {
        // Shutdown runs only while the frame is still shown, because rows that quit have already
        // closed it.
        if (app && frame() && frame()->isVisible())
            app->Shutdown();
        app.reset();
    }

    // The world list cannot be written at exit (a folder has taken its
    // name). The player is asked, and the program ends only after a save or
    // an explicit Discard.
    void failedSaveAtExitAsksWhatToDo_data() {
        // Each entry answers one modal window in turn: "click:X", "escape", or "saveas:name". A
        // "fix;" prefix removes the blocking folder just before the rest of the entry is carried
        // out.
        QTest::addColumn<QStringList>("answers"); // one window each; "fix" frees the name first
        QTest::addColumn<bool>("quits");
        // Relative to the temporary folder.
        QTest::addColumn<QString>("savedTo"); // where the world list went; "" nowhere

        QTest::newRow("cancel keeps the program running") << QStringList{"click:Cancel"} << false << "";
        QTest::newRow("escape is cancel") << QStringList{"escape"} << false << "";
        QTest::newRow("discard ends without saving") << QStringList{"click:Discard"} << true << "";
        // With the folder still in place, Retry fails again and the same question returns, and
        // Discard then answers it.
        QTest::newRow("retry fails again, then discard")
            << QStringList{"click:Retry", "click:Discard"} << true << "";
        QTest::newRow("retry once the cause is gone")
            << QStringList{"fix;click:Retry"} << true << "start/WorldLis.mud";
        QTest::newRow("save elsewhere")
            << QStringList{"click:Save As...", "saveas:elsewhere.mud"} << true << "elsewhere.mud";
        // Escaping the Save As dialog chooses no file, so the failure question is asked again and
        // Cancel keeps the program running.
        QTest::newRow("no file chosen asks again")
            << QStringList{"click:Save As...", "escape", "click:Cancel"} << false << "";
    }
    void failedSaveAtExitAsksWhatToDo() {
        QFETCH(QStringList, answers);
        QFETCH(bool, quits);
        QFETCH(QString, savedTo);
        start();
        // A folder with the world list's own name makes writing the list fail.
        QVERIFY(QDir(path("start")).mkdir("WorldLis.mud"));
        // The expected reason, which must open the first question's text after the program's name.
        const QString failure = "Access to " + path("start/WorldLis.mud") + " was denied.";

        ModalScript script;
        for (const QString& answer : answers) {
            if (answer.startsWith("saveas:")) {
                // mid(7) drops "saveas:", so "saveas:elsewhere.mud" names elsewhere.mud in the
                // temporary folder.
                script.then(saveAs(path(qPrintable(answer.mid(7)))));
            } else if (answer.startsWith("fix;")) {
                // mid(4) drops "fix;", leaving e.g. "click:Retry".
                const QString rest = answer.mid(4);
                // The folder is removed only when this window appears, after the first save has
                // failed, so the Retry answered here is the attempt that succeeds.
                script.then([this, rest](QWidget* w) {
                    QDir(path("start")).rmdir("WorldLis.mud");
                    ModalScript::fromWords(rest)(w);
                });
            } else {
                script.then(ModalScript::fromWords(answer));
            }
        }
        // The answers were queued before this point because the questions come up while Exit is
        // still running.
        runCommand(frame(), Command::Exit);
        VERIFY_SCRIPT(script);
        // Only the first question is checked here, since the later ones differ from row to row.
        QVERIFY(script.seen.first().startsWith("Tarn32: " + failure));
        QCOMPARE(frame()->isVisible(), !quits);
        // Only the start-up's notice: the failure is told in the question.
        QCOMPARE(ui.messages.size(), std::size_t(1));
        if (!savedTo.isEmpty())
            QCOMPARE(worldsIn(path(qPrintable(savedTo))), QStringList{"Realm"});
        if (quits)
            return;
        // Nothing was lost: once the name is free, Exit saves and ends.
        QVERIFY(QDir(path("start")).rmdir("WorldLis.mud"));
        // An empty script: any question shown by this second Exit counts as unexpected.
        ModalScript none;
        runCommand(frame(), Command::Exit);
        VERIFY_SCRIPT(none);
        QVERIFY(!frame()->isVisible());
        QCOMPARE(worldsIn(path("start/WorldLis.mud")), QStringList{"Realm"});
    }

    // The question must give the number of connected windows and switch between "world is" and
    // "worlds are".
    void quittingWithConnectedWorldsAsksFirst_data() {
        QTest::addColumn<int>("windows");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<QString>("question");

        QTest::newRow("stay") << 2 << "click:Cancel" << false
                              << "Tarn32: 2 worlds are connected. Disconnect and quit?";
        // Pressing Enter on the question must not quit.
        QTest::newRow("a stray Enter stays") << 1 << "enter" << false
                                             << "Tarn32: 1 world is connected. Disconnect and quit?";
        QTest::newRow("quit") << 3 << "click:Quit" << true
                              << "Tarn32: 3 worlds are connected. Disconnect and quit?";
    }
    void quittingWithConnectedWorldsAsksFirst() {
        QFETCH(int, windows);
        QFETCH(QString, answer);
        QFETCH(bool, quits);
        QFETCH(QString, question);
        LoopbackServer server;
        start();
        connectWindows(server, windows);
        ModalScript script;
        script.then(ModalScript::fromWords(answer));
        runCommand(frame(), Command::Exit);
        VERIFY_SCRIPT(script);
        QCOMPARE(script.seen, QStringList{question});
        QCOMPARE(frame()->isVisible(), !quits);
        if (!quits) {
            // After Cancel every world window must still be connected.
            for (CMudView* v : frame()->worldViews())
                QVERIFY(v->socket()->IsConnected());
        } else {
            // Quitting with connected worlds still saves the world list.
            QCOMPARE(worldsIn(path("start/WorldLis.mud")), QStringList{"Realm"});
        }
    }

    // "Do not ask again" holds for the rest of the run and for the next one.
    void doNotAskAgainIsKeptInTheProfile() {
        LoopbackServer server;
        start();
        connectWindows(server, 1);
        ModalScript script;
        script.then(tickAndClick("Quit"));
        runCommand(frame(), Command::Exit);
        VERIFY_SCRIPT(script);
        QVERIFY(!frame()->isVisible());
        // The app is destroyed before its profile file is read back.
        app.reset();
        // The default of -1 makes a missing entry fail the comparison, and 0 is what the ticked
        // box must leave.
        QCOMPARE(Profile(path("cfg/tarn32.INI").toStdString())
                     .GetProfileInt("Questions", "DisconnectConnectedWorlds", -1),
                 0);

        // A new interface and app on the same folder act as the next run, reading the same
        // profile.
        ui = FakeUserInterface{};
        app = MakeTestApp(*dir, ui);
        QVERIFY(app->InitInstance());
        QVERIFY(!app->asksBeforeDisconnecting());
        connectWindows(server, 2);
        ModalScript none;
        // With two connected windows, closing one asks nothing, and QTRY waits until the frame
        // lists one world view.
        frame()->mdiArea()->subWindowList().first()->close();
        QTRY_COMPARE(frame()->worldViews().size(), 1);
        // Exit with a world still connected must also ask nothing.
        runCommand(frame(), Command::Exit);
        VERIFY_SCRIPT(none);
        QVERIFY(!frame()->isVisible());
    }

    // A world window's close button asks about its world only.
    void closingAConnectedWindowAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel") << "click:Cancel" << false;
        QTest::newRow("close") << "click:Close" << true;
    }
    void closingAConnectedWindowAsksFirst() {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        LoopbackServer server;
        start();
        connectWindows(server, 1);
        // A second window that never connects, used at the end to show that an idle window closes
        // silently.
        CMudView* idle = frame()->NewWorldWindow();
        ModalScript script;
        script.then(ModalScript::fromWords(answer));
        // The first subwindow is the connected view from connectWindows, and its question names
        // the world rather than a count.
        frame()->mdiArea()->subWindowList().first()->close();
        VERIFY_SCRIPT(script);
        QCOMPARE(script.seen,
                 QStringList{"Tarn32: Realm is connected. Disconnect and close this window?"});
        // Close leaves only the idle window, while Cancel keeps both.
        QTRY_COMPARE(frame()->worldViews().size(), closes ? 1 : 2);
        // A window without a connection closes without a word.
        ModalScript none;
        // The last subwindow is the idle one made above.
        frame()->mdiArea()->subWindowList().last()->close();
        VERIFY_SCRIPT(none);
        QTRY_VERIFY(!frame()->worldViews().contains(idle));
    }
};

TARN_WIDGET_TEST(ExitTest)
#include "ExitTest.moc"
