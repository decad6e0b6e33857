/*
 * Starts the application in a fresh temporary directory holding empty start and old folders, with
 * a fake user interface that records every message. It checks what start-up makes of the command
 * line, where it finds or moves the world list, what the world list dialog remembers between runs,
 * and how the start-up screen goes away. The last tests raise termination signals. They check that
 * the world list and settings are saved once, that signals arriving mid-save change nothing, and
 * that a signal after the end is ignored. cleanup() removes the save fault hook and gives the
 * three signals back their default handling, so no test inherits another's.
 */
#include "WidgetTest.h"
#include "WorldTestSupport.h"
#include "ModalHelper.h"
#include "TestApp.h"

#include "display/CInputEdit.h"
#include "persistence/File.h"
#include "shell/CMainFrame.h"
#include "shell/CMudApp.h"
#include "shell/FrameActions.h"
#include "shell/Profile.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <csignal>
#include <fstream>
#include <string_view>

namespace {

// Counts the files put in place and raises two more termination signals in
// the middle of the first write, as an impatient user or session would.
int g_filesSaved = 0;
bool g_raisedDuringSave = false;
// Fault hook for the atomic writer, called with the name of each step. On the first write step it
// raises SIGINT and SIGTERM, once only, guarded by g_raisedDuringSave. Each rename step counts one
// file put in place.
void RaiseDuringSave(const char* step) {
    if (std::string_view(step) == "write" && !g_raisedDuringSave) {
        g_raisedDuringSave = true;
        ::raise(SIGINT);
        ::raise(SIGTERM);
    }
    if (std::string_view(step) == "rename")
        ++g_filesSaved;
}

// Restores the default action for the signals the shutdown handlers take over, since an ended
// application leaves SIGTERM ignored.
void DefaultSignalHandling() {
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::signal(number, SIG_DFL);
}

} // namespace

// Start-up, command line, world list location and the orderly end.
class AppTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    FakeUserInterface ui;

    // Path of a name inside the temporary directory, as a std::string for the file helpers.
    std::string path(const char* name) const { return toStd(dir->filePath(name)); }
    static std::string toStd(const QString& s) { return s.toStdString(); }

    // Builds an application on the temporary directory and the shared fake interface, with the
    // given command-line arguments and home path.
    std::unique_ptr<CMudApp> makeApp(QStringList args, std::string home = {}) {
        return MakeTestApp(*dir, ui, std::move(args), std::move(home));
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir->path()).mkpath("start"));
        QVERIFY(QDir(dir->path()).mkpath("old"));
        // A fresh recorder for each test, so message counts start from zero.
        ui = FakeUserInterface{};
    }
    void cleanup() {
        AtomicFileWriter::s_faultHook = nullptr;
        DefaultSignalHandling();
    }

    void hostAndPortOnTheCommandLineAddsAWorldAndConnects() {
        LoopbackServer server;
        const QString port = QString::number(server.serverPort());
        {
            auto app = makeApp({"127.0.0.1", port});
            QVERIFY(app->InitInstance());
            // With no world list in start, the only message is the notice that a new one is made.
            QCOMPARE(ui.messages, std::vector<std::string>{
                                      "Could not find World List, Creating new world list"});
            CMudView* view = app->frame()->activeView();
            QVERIFY(view);
            QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 1, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(view->GetWorldTitle(), std::string("127.0.0.1"), 5000);
            QCOMPARE(app->frame()->mdiArea()->activeSubWindow()->windowTitle(), QString("127.0.0.1"));
            QCOMPARE(app->document()->GetWorldCount(), 1);
            // A second window numbers both.
            app->OnNewWindow();
            QCOMPARE(app->frame()->worldViews().size(), 2);
            const auto subs = app->frame()->mdiArea()->subWindowList();
            QCOMPARE(subs[0]->windowTitle(), QString("127.0.0.1:1"));
            QCOMPARE(subs[1]->windowTitle(), QString("Not Connected:2"));
            app->Shutdown();
        }
        // The added world was saved, and the next start finds it by name.
        QVERIFY(FileExists(path("start/WorldLis.mud")));
        QVERIFY(FileExists(path("cfg/tarn32.INI")));
        ui = FakeUserInterface{};
        // Only the host is given now. The saved world carries it as its title, so it is found
        // without a port and no message appears.
        auto again = makeApp({"127.0.0.1"});
        QVERIFY(again->InitInstance());
        QVERIFY(ui.messages.empty());
        QCOMPARE(again->document()->GetWorldCount(), 1);
        // The server counts this start's connection as its second client.
        QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 2, 5000);
    }

    void unknownWorldShowsTheUsageAndKeepsRunning() {
        auto app = makeApp({"nowhere"});
        QVERIFY(app->InitInstance());
        // A second message, after the start-up notice, gives the usage; the frame still opens a
        // view with no world.
        QCOMPARE(ui.messages.size(), std::size_t(2));
        QCOMPARE(ui.messages[1], std::string("Could not find world 'nowhere'\nUsage: TARN32 "
                                             "worldname\n   or: TARN32 hostname port"));
        QVERIFY(app->frame()->activeView());
        QVERIFY(!app->frame()->activeView()->currentWorld());
    }

    void worldListUnderHomePathIsMovedOnce() {
        // Make a world list in the old place.
        {
            auto first = makeApp({});
            QVERIFY(first->InitInstance());
            // Saving under old puts the list where the next run, given old as its home, looks for
            // it; the copy in start is then removed.
            first->document()->SetPathName(path("old/WorldLis.mud"));
            first->Shutdown();
        }
        QFile::remove(dir->filePath("start/WorldLis.mud"));
        QVERIFY(FileExists(path("old/WorldLis.mud")));
        ui = FakeUserInterface{};
        {
            auto app = makeApp({}, path("old"));
            QVERIFY(app->InitInstance());
            // The list is reported as moved from old to start. After the run both copies exist,
            // because the old one is left where it was.
            QCOMPARE(ui.messages, std::vector<std::string>{
                                      "Moving world list data file from " + path("old/WorldLis.mud") +
                                      " to " + path("start/WorldLis.mud")});
            app->Shutdown();
        }
        QVERIFY(FileExists(path("start/WorldLis.mud")));
        QVERIFY(FileExists(path("old/WorldLis.mud")));
        ui = FakeUserInterface{};
        // The third run finds the list in start and says nothing, so the move happens only once.
        auto next = makeApp({}, path("old"));
        QVERIFY(next->InitInstance());
        QVERIFY(ui.messages.empty());
    }

    // The world list dialog opens, in the next run, on the line last chosen,
    // or with none when the player cleared the selection (Ctrl+click).
    void worldListLineIsKeptBetweenRuns_data() {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("opened");
        QTest::newRow("a line chosen") << false << 1 << "Midgaard";
        QTest::newRow("selection cleared") << true << -1 << "";
    }
    void worldListLineIsKeptBetweenRuns() {
        QFETCH(bool, clear);
        QFETCH(int, stored);
        QFETCH(QString, opened);
        {
            auto app = makeApp({});
            QVERIFY(app->InitInstance());
            for (const char* name : {"Zork", "Aardwolf", "Midgaard"}) {
                auto world = std::make_shared<CWorld>();
                world->m_name = name;
                world->m_host = "mud.example";
                world->m_port = 4000;
                app->document()->AddWorld(world);
            }
            ModalScript script;
            // Escape closes the dialog, yet the line picked is still kept.
            script.then(QStringList{"line:Midgaard;escape"}); // line 1 of the sorted list
            if (clear) {
                // The second dialog opens on Midgaard, and Ctrl+click removes the selection before
                // Escape.
                script.then([](QWidget* w) {
                    auto* list = w->findChild<QListWidget*>();
                    if (list)
                        clickLine(list, "Midgaard", Qt::ControlModifier);
                    QTest::keyClick(w, Qt::Key_Escape);
                });
            }
            // Run twice when clearing: the second run opens on Midgaard.
            for (int run = 0; run < (clear ? 2 : 1); ++run)
                app->frame()->actions()->action(Command::Connect)->trigger();
            VERIFY_SCRIPT(script);
            app->Shutdown();
        }
        // The default of 7 matches neither expected value, so a missing key fails.
        QCOMPARE(Profile(path("cfg/tarn32.INI")).GetProfileInt("World List", "selected", 7), stored);

        auto app = makeApp({});
        QVERIFY(app->InitInstance());
        // The ? stays if no dialog with a list appears, and it cannot match either expected value.
        QString shown = "?";
        ModalScript script;
        script.then([&shown](QWidget* w) {
            if (auto* list = w->findChild<QListWidget*>())
                shown = selectedText(list);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        app->frame()->actions()->action(Command::Connect)->trigger();
        VERIFY_SCRIPT(script);
        QCOMPARE(shown, opened);
    }

    void unreadableWorldListEndsStartUp() {
        // The current version word, then the file ends where the first count should be.
        const std::string damaged("\x09\x00\x01", 3);
        std::ofstream(path("start/WorldLis.mud"), std::ios::binary) << damaged;
        auto app = makeApp({});
        // Start-up fails and names the file in its last message.
        QVERIFY(!app->InitInstance());
        QVERIFY(!ui.messages.empty());
        QCOMPARE(ui.messages.back(), "Error creating world list data file " +
                                         path("start/WorldLis.mud") + ", aborting program.");
        // The damaged file is left for the user, not overwritten.
        app.reset();
        // The application was destroyed above, so any save it makes on the way out has happened
        // before the file is read back byte for byte.
        std::ifstream in(path("start/WorldLis.mud"));
        std::string text((std::istreambuf_iterator<char>(in)), {});
        QCOMPARE(text, damaged);
    }

    void startUpScreenGoesOnTheFirstKeyAndTheKeyStillCounts() {
        CMudApp::Options o;
        o.startupDirectory = path("start");
        o.profilePath = path("cfg/tarn32.INI");
        o.ui = &ui;
        QPointer<QWidget> splash;
        // The factory keeps the splash in a QPointer, which turns null if the label is deleted;
        // the checks accept the splash either deleted or hidden.
        o.splash = [&splash](QWidget* owner) { return splash = new QLabel("Tarn32", owner, Qt::SplashScreen); };
        // So long that only the key press can end the splash within the wait below.
        o.splashMs = 60000;
        CMudApp app(std::move(o));
        QVERIFY(app.InitInstance());
        QVERIFY(splash && splash->isVisible());
        CInputEdit* input = app.frame()->activeView()->input();
        QTest::keyClick(input, Qt::Key_A);
        QTRY_VERIFY_WITH_TIMEOUT(!splash || !splash->isVisible(), 2000);
        // The key that closes the splash still reaches the input line, so its text is a.
        QCOMPARE(input->text(), QString("a"));
    }

    void startUpScreenGoesByItselfAfterItsTime() {
        CMudApp::Options o;
        o.startupDirectory = path("start");
        o.profilePath = path("cfg/tarn32.INI");
        o.ui = &ui;
        QPointer<QWidget> splash;
        o.splash = [&splash](QWidget* owner) { return splash = new QLabel("Tarn32", owner, Qt::SplashScreen); };
        // Short enough for the splash to go on its own well within the wait below.
        o.splashMs = 50;
        CMudApp app(std::move(o));
        QVERIFY(app.InitInstance());
        QTRY_VERIFY_WITH_TIMEOUT(!splash || !splash->isVisible(), 2000);
    }

    void terminationSignalSavesOnceAndCloses() {
        auto app = makeApp({});
        // The handlers go in before start-up, so the signal below is handled by the application
        // rather than by default termination.
        app->installShutdownHandlers();
        QVERIFY(app->InitInstance());
        QVERIFY(!FileExists(path("start/WorldLis.mud")));
        ::raise(SIGTERM);
        // The handler saves the world list, which did not exist before, and closes the frame; the
        // frame may be gone or only hidden.
        QTRY_VERIFY_WITH_TIMEOUT(FileExists(path("start/WorldLis.mud")), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!app->frame() || !app->frame()->isVisible(), 3000);
        // Nothing is asked or reported on the way out: only the start-up's
        // notice of a new world list was shown.
        QCOMPARE(ui.messages.size(), std::size_t(1));
        QVERIFY(FileExists(path("cfg/tarn32.INI")));
    }

    void signalsDuringTheExitSaveChangeNothing() {
        auto app = makeApp({});
        app->installShutdownHandlers();
        QVERIFY(app->InitInstance());
        g_filesSaved = 0;
        g_raisedDuringSave = false;
        // From here on each save step calls RaiseDuringSave.
        AtomicFileWriter::s_faultHook = RaiseDuringSave;
        ::raise(SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!app->frame() || !app->frame()->isVisible(), 3000);
        // The two signals raised inside the save are read after it.
        QTest::qWait(100);
        AtomicFileWriter::s_faultHook = nullptr;
        QVERIFY(g_raisedDuringSave);
        // The world list and the settings, each once.
        QCOMPARE(g_filesSaved, 2);
        // A fresh document opens the saved list without adding a message, so the file was written
        // whole.
        CMudDoc::Environment env;
        env.ui = &ui;
        CMudDoc doc(env);
        QVERIFY(doc.OnOpenDocument(path("start/WorldLis.mud")));
        QCOMPARE(ui.messages.size(), std::size_t(1));
    }

    void aSignalAfterTheOrderlyEndIsIgnored() {
        {
            auto app = makeApp({});
            app->installShutdownHandlers();
            QVERIFY(app->InitInstance());
            ::raise(SIGTERM);
            QTRY_VERIFY_WITH_TIMEOUT(!app->frame() || !app->frame()->isVisible(), 3000);
        }
        // The application is gone, the process is not yet: a repeated signal
        // now must not kill what is ending cleanly.
        struct sigaction now {};
        // After the end, SIGTERM's disposition is ignore, so the raise below leaves the test
        // process running; cleanup() restores the default.
        QCOMPARE(::sigaction(SIGTERM, nullptr, &now), 0);
        QVERIFY(now.sa_handler == SIG_IGN);
        ::raise(SIGTERM);
    }
};

TARN_WIDGET_TEST(AppTest)
#include "AppTest.moc"
