/*
 * Tests Ctrl+F on a world view of a fully started app. Text is put in the output, focus is set on
 * the command line, and Ctrl+F must open the find bar with keyboard focus in it. Typing, Enter and
 * Escape then go to whichever widget has focus, so focus is followed rather than assumed.
 */
#include "WidgetTest.h"
#include "WorldTestSupport.h"
#include "TestApp.h"

#include "display/CInputEdit.h"
#include "display/COutputWnd.h"
#include "display/FindBar.h"
#include "shell/CMainFrame.h"
#include "shell/CMudApp.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// Edit -> Find from the keyboard of the main window: the find bar opens
// with the keyboard, though every menu command gives it back to the command
// line when it ends.
class FindCommandTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    FakeUserInterface ui;
    std::unique_ptr<CMudApp> app;

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir->path()).mkpath("start"));
        ui = FakeUserInterface{};
        app = MakeTestApp(*dir, ui);
        QVERIFY(app->InitInstance());
        QVERIFY(QTest::qWaitForWindowExposed(app->frame()));
    }
    void cleanup() {
        if (app)
            app->Shutdown();
        app.reset();
    }

    void ctrlFOpensTheFindBarWithTheKeyboard() {
        CMudView* view = app->frame()->activeView();
        QVERIFY(view);
        // Two lines are written and flushed to the screen before searching.
        view->output()->AddText("a lamp\nno\n");
        view->output()->FlushScreen();
        view->input()->setFocus();
        QTRY_VERIFY(view->input()->hasFocus());
        QVERIFY(!view->findBar()->isVisible());

        QTest::keyClick(view->input(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(view->findBar()->isVisible());
        QTRY_VERIFY(view->findBar()->textField()->hasFocus());
        // Typing into the focused widget lands in the find field only if the focus really moved,
        // and the command line must stay empty.
        QTest::keyClicks(QApplication::focusWidget(), "lamp");
        QCOMPARE(view->findBar()->textField()->text(), QStringLiteral("lamp"));
        QCOMPARE(view->input()->text(), QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // "lamp" occurs once in "a lamp\nno\n", so the bar reports 1 of 1.
        QCOMPARE(view->findBar()->Status(), QStringLiteral("1 of 1"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!view->findBar()->isVisible());
        // After Escape, focus must return to the command line.
        QTRY_VERIFY(view->input()->hasFocus());
    }
};

TARN_WIDGET_TEST(FindCommandTest)
#include "FindCommandTest.moc"
