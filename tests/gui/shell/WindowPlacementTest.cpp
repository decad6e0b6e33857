/*
 * Checks that window layout survives a restart: each test starts a CMudApp on its own temporary
 * folder, changes the main frame or its world windows, ends the app with ExitInstance and starts a
 * new one on the same folder to compare. Only the folder links one run to the next, since init
 * gives every test a fresh folder and a fresh FakeUserInterface.
 */
#include "WidgetTest.h"
#include "WorldTestSupport.h"
#include "TestApp.h"

#include "display/FindBar.h"
#include "display/ScrollbackSplit.h"
#include "shell/CMainFrame.h"
#include "shell/CMudApp.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The main window and its world windows come back between runs as the
// player left them: size, place, maximised, and each world window's split
// and find bar.
class WindowPlacementTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    FakeUserInterface ui;

    // Returns null when InitInstance fails or the frame is never exposed, so each caller's
    // QVERIFY(app) stops the test before the frame is touched.
    std::unique_ptr<CMudApp> start() {
        auto app = MakeTestApp(*dir, ui);
        if (!app->InitInstance())
            return nullptr;
        if (!QTest::qWaitForWindowExposed(app->frame()))
            return nullptr;
        return app;
    }
    // ExitInstance runs before the app is destroyed, so the next start sees whatever this run left
    // in the folder.
    static void end(std::unique_ptr<CMudApp>& app) {
        app->ExitInstance();
        app.reset();
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir->path()).mkpath("start"));
        ui = FakeUserInterface{};
    }

    void theMainWindowComesBackAsItWasLeft() {
        auto app = start();
        QVERIFY(app);
        // The window is made normal before the resize, and QTRY_COMPARE waits because the new size
        // may only show after events are processed.
        app->frame()->showNormal();
        app->frame()->resize(700, 500);
        QTRY_COMPARE(app->frame()->size(), QSize(700, 500));
        end(app);

        app = start();
        QVERIFY(app);
        QCOMPARE(app->frame()->size(), QSize(700, 500));
        QVERIFY(!app->frame()->isMaximized());
        // Maximising after a normal size is set lets the third run check both the maximised flag
        // and the size it returns to.
        app->frame()->showMaximized();
        QTRY_VERIFY(app->frame()->isMaximized());
        end(app);

        app = start();
        QVERIFY(app);
        QVERIFY(app->frame()->isMaximized());
        // Back from maximised, it takes the size it had before.
        app->frame()->showNormal();
        QTRY_COMPARE(app->frame()->size(), QSize(700, 500));
        end(app);
    }

    void eachWorldWindowKeepsItsSplitAndFindBar() {
        auto app = start();
        QVERIFY(app);
        CMudView* first = app->frame()->activeView();
        QVERIFY(first);
        CMudView* second = app->frame()->NewWorldWindow();
        // A live share of 0.4 is expected to read back as 400 in the layout's first field; the
        // second window is never split (0), and OnFind sets its find-bar flag.
        first->split()->SetLiveShare(0.4);
        second->OnFind();
        QVERIFY(first->Layout() == (WorldWindowLayout{400, false}));
        QVERIFY(second->Layout() == (WorldWindowLayout{0, true}));
        end(app);

        app = start();
        QVERIFY(app);
        first = app->frame()->activeView();
        // Windows are opened in the same order as the first run, and each is expected to take the
        // layout saved for its position.
        second = app->frame()->NewWorldWindow();
        QVERIFY(first->Layout() == (WorldWindowLayout{400, false}));
        QVERIFY(second->Layout() == (WorldWindowLayout{0, true}));
        // isVisibleTo checks the find bar against its own view, whatever the top-level window's
        // state.
        QVERIFY(!first->findBar()->isVisibleTo(first));
        QVERIFY(second->findBar()->isVisibleTo(second));
        // A third window has no layout of its own yet.
        QVERIFY(app->frame()->NewWorldWindow()->Layout() == WorldWindowLayout{});
        end(app);
    }
};

TARN_WIDGET_TEST(WindowPlacementTest)
#include "WindowPlacementTest.moc"
