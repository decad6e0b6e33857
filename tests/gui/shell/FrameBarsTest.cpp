/*
 * Tests each bar of the main frame alone, on a bare window or on no window, instead of through the
 * whole app. It covers macro captions, clicks and focus; world list entries and clicks; status bar
 * panes, clock, lock keys and open menus; toolbar actions; menus for each state; and saving and
 * loading the dock and status bar layout to a profile file.
 */
#include "WidgetTest.h"
#include "shell/BarState.h"
#include "shell/FrameActions.h"
#include "shell/FrameStatusBar.h"
#include "shell/MacroBar.h"
#include "shell/Profile.h"
#include "shell/WorldBar.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

// The bars of the main frame, each on its own: captions, entries, panes,
// menus, toolbar and the kept layout.
class FrameBarsTest : public QObject {
    Q_OBJECT

    static QStringList menuTexts(QMenu* menu) {
        // A separator is listed as "-" so whole menus can be compared as one string list.
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

private slots:
    void macroButtonsShowTheCaptionsAndAskForTheirMacro() {
        CMacroBar bar;
        // Ten caption slots, and slots not set stay empty.
        std::array<std::string, 10> captions;
        captions[0] = "kill the big";
        captions[2] = "say R&D";
        captions[3] = "look\r\nscore";
        bar.SetCaptions(captions);
        // Buttons are numbered from 1, so captions[0] shows on button(1) and the empty captions[1]
        // leaves button(2) blank.
        QCOMPARE(bar.button(1)->text(), QString("kill the big"));
        QCOMPARE(bar.button(2)->text(), QString());
        // An ampersand is shown, not turned into a mnemonic.
        QCOMPARE(bar.button(3)->text(), QString("say R&&D"));
        QCOMPARE(bar.caption(3), QString("say R&D"));
        // "\r\n" is shown as two spaces.
        QCOMPARE(bar.button(4)->text(), QString("look  score"));

        QSignalSpy asked(&bar, &CMacroBar::macroRequested);
        bar.show();
        QTest::mouseClick(bar.button(1), Qt::LeftButton);
        QTest::mouseClick(bar.button(10), Qt::LeftButton);
        // macroRequested carries the 1-based button number, e.g. 10 for the last button.
        QCOMPARE(asked.count(), 2);
        QCOMPARE(asked[0][0].toInt(), 1);
        QCOMPARE(asked[1][0].toInt(), 10);

        bar.ClearCaptions();
        for (int n = 1; n <= 10; ++n)
            QVERIFY(bar.button(n)->text().isEmpty());
    }

    void macroButtonsLeaveTheFocusWhereItWas() {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        auto* bar = new CMacroBar(&window);
        bar->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        // Clicking a macro button leaves focus on the edit, and even giving the bar focus directly
        // ends with it back on the edit.
        QTest::mouseClick(bar->button(5), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), edit);
        bar->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
    }

    void worldBarListsEntriesWithoutSelection() {
        CWorldBar bar;
        // Entries are kept as given, including their leading marker character.
        bar.SetEntries({"*Dragon Realms", " Not Connected"});
        QCOMPARE(bar.entries(), QStringList({"*Dragon Realms", " Not Connected"}));
        bar.show();
        QSignalSpy chosen(&bar, &CWorldBar::entryChosen);
        const QRect second = bar.list()->visualItemRect(bar.list()->item(1));
        QTest::mouseClick(bar.list()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(chosen.count(), 1);
        // entryChosen carries the 0-based row, so the second entry gives 1.
        QCOMPARE(chosen[0][0].toInt(), 1);
        // A rebuild keeps no selection.
        bar.SetEntries({" One", " Two"});
        QVERIFY(bar.list()->selectedItems().isEmpty());
        bar.SetEntries({});
        QCOMPARE(bar.list()->count(), 0);
    }

    void statusPanesAreAsWideAsTheirTexts() {
        QMainWindow window;
        auto* status = new FrameStatusBar(&window);
        window.setStatusBar(status);
        window.show();
        QCOMPARE(status->messagePane()->text(), QString("Ready"));

        // The patterns below pin only the year digits and the minutes and seconds, leaving day,
        // month and hour as any two digits.
        status->UpdateClock(1781582121);
        for (QLabel* pane : {status->datePane(), status->timePane()}) {
            QVERIFY(!pane->text().isEmpty());
            // Each pane is exactly as wide as its text, with no padding.
            QCOMPARE(pane->contentsRect().width(),
                     pane->fontMetrics().horizontalAdvance(pane->text()));
            QVERIFY(pane->isEnabled());
        }
        QVERIFY(status->datePane()->text().contains(QRegularExpression("^\\d\\d/\\d\\d/26$")));
        QVERIFY(status->timePane()->text().contains(QRegularExpression("^\\d\\d:55:21$")));
        QVERIFY(status->clockTimer()->isActive());
        // The clock ticks every 1000 ms.
        QCOMPARE(status->clockTimer()->interval(), 1000);

        const QString before = status->timePane()->text();
        status->UpdateClock(1781582122);
        // One second later the time text must differ.
        QVERIFY(status->timePane()->text() != before);

        // First argument caps on, second num off: CAP is shown and the num pane is blank.
        status->SetLockStates(true, false, false);
        QCOMPARE(status->capsPane()->text(), QString("CAP"));
        QCOMPARE(status->numPane()->text(), QString());
        // A blank num pane keeps the width of "NUM", so the panes do not shift when lock keys
        // change.
        QCOMPARE(status->numPane()->contentsRect().width(),
                 status->numPane()->fontMetrics().horizontalAdvance("NUM"));
    }

    void openMenusGiveThePromptTheWholeWidth() {
        QMainWindow window;
        auto* status = new FrameStatusBar(&window);
        window.setStatusBar(status);
        window.resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Width before the menu opens, compared after it closes.
        const int paneWidth = status->timePane()->width();
        // An open menu hides all five panes so the prompt gets the whole width.
        status->SetMenuOpen(true);
        for (QLabel* pane : {status->capsPane(), status->numPane(), status->scrollPane(),
                             status->datePane(), status->timePane()})
            QVERIFY(!pane->isVisible());
        status->SetMenuOpen(false);
        QVERIFY(status->timePane()->isVisible());
        QCOMPARE(status->timePane()->width(), paneWidth);
    }

    void toolbarHasTheButtonsInOrderWithIconsAndTips() {
        QMainWindow window;
        FrameActions actions(&window);
        auto* toolbar = window.addToolBar(QStringLiteral("Toolbar"));
        actions.FillToolbar(toolbar);
        const auto list = toolbar->actions();
        // 21 entries with 7 separators leave 14 buttons, each needing an icon, a status tip and a
        // tool tip.
        QCOMPARE(list.size(), 21);
        int separators = 0;
        QStringList tips;
        for (QAction* a : list) {
            if (a->isSeparator()) {
                ++separators;
                continue;
            }
            QVERIFY(!a->icon().isNull());
            QVERIFY(!a->statusTip().isEmpty());
            tips << a->toolTip();
        }
        QCOMPARE(separators, 7);
        QCOMPARE(tips.first(), QString("Connect"));
        QCOMPARE(tips.last(), QString("About TARN"));
        QCOMPARE(actions.action(Command::Connect)->statusTip(), QString("Connect to a Mud server"));
    }

    void theTwoMenusAndTheirStates() {
        QMainWindow window;
        FrameActions actions(&window);
        // With false the bar gets four menus, the first ending in Exit. With true it gets seven,
        // with Window at index 5.
        actions.BuildMenus(window.menuBar(), false);
        auto menus = window.menuBar()->actions();
        QCOMPARE(menus.size(), 4);
        QCOMPARE(menuTexts(menus[0]->menu()),
                 QStringList({"Edit &Trigger List", "Edit &World list", "-", "E&xit"}));

        actions.BuildMenus(window.menuBar(), true);
        menus = window.menuBar()->actions();
        QCOMPARE(menus.size(), 7);
        QCOMPARE(menus[5]->text(), QString("&Window"));
        QCOMPARE(menuTexts(menus[5]->menu()),
                 QStringList({"&New Window", "&Cascade", "&Tile", "&Arrange Icons", "&Pause"}));

        int ran = 0;
        // Connect and Logging get handlers and Pause gets none.
        actions.setHandler(Command::Connect, [&] { ++ran; });
        actions.setHandler(Command::Logging, [] {});
        FrameState idle;
        idle.hasWorldWindow = true;
        // Idle: a world window but no current world.
        actions.Refresh(idle);
        QVERIFY(actions.action(Command::Connect)->isEnabled());
        // Nobody handles Pause here: disabled, whatever the rule says.
        QVERIFY(!actions.action(Command::Pause)->isEnabled());
        QVERIFY(!actions.action(Command::Logging)->isChecked());
        actions.action(Command::Connect)->trigger();
        QCOMPARE(ran, 1);

        FrameState connected = idle;
        connected.hasCurrentWorld = true;
        connected.logging = true;
        // With a current world and logging on, Connect is disabled and Logging is checked.
        actions.Refresh(connected);
        QVERIFY(!actions.action(Command::Connect)->isEnabled());
        QVERIFY(actions.action(Command::Logging)->isChecked());
    }

    void barLayoutIsKeptInTheProfile() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("tarn32.INI").toStdString();
        // Both calls build docks with the same object names, which QMainWindow uses to match saved
        // state to docks.
        auto makeWindow = [](QMainWindow& w) {
            auto* macros = new QDockWidget(QStringLiteral("Macros"), &w);
            macros->setObjectName(QStringLiteral("MacroBarDock"));
            auto* worlds = new QDockWidget(QStringLiteral("Worlds"), &w);
            worlds->setObjectName(QStringLiteral("WorldBarDock"));
            w.addDockWidget(Qt::LeftDockWidgetArea, worlds);
            w.addDockWidget(Qt::LeftDockWidgetArea, macros);
            w.setStatusBar(new QStatusBar);
            w.resize(800, 600);
            return std::pair{macros, worlds};
        };
        {
            QMainWindow w;
            auto [macros, worlds] = makeWindow(w);
            w.show();
            // The layout that must survive: macros moved to the right area, worlds and status bar
            // hidden.
            w.addDockWidget(Qt::RightDockWidgetArea, macros);
            worlds->hide();
            w.statusBar()->hide();
            Profile profile(path);
            // Loading from an empty profile reports false.
            QVERIFY(!LoadBarState(w, profile));
            SaveBarState(w, profile);
            // Written to the file so the second Profile on the same path reads it back.
            profile.Save();
        }
        QMainWindow w;
        auto [macros, worlds] = makeWindow(w);
        w.show();
        Profile profile(path);
        QVERIFY(LoadBarState(w, profile));
        QCOMPARE(w.dockWidgetArea(macros), Qt::RightDockWidgetArea);
        QVERIFY(worlds->isHidden());
        QVERIFY(w.statusBar()->isHidden());

        // Shown again, it is kept shown.
        w.statusBar()->show();
        // Saved while shown, then hidden, so a successful load must show it again.
        SaveBarState(w, profile);
        w.statusBar()->hide();
        QVERIFY(LoadBarState(w, profile));
        QVERIFY(!w.statusBar()->isHidden());

        // A damaged entry changes nothing.
        profile.WriteProfileString("Tarn32-Summary", "State1", "###not base64###");
        QVERIFY(!LoadBarState(w, profile));
        // The failed load leaves macros in the right area.
        QCOMPARE(w.dockWidgetArea(macros), Qt::RightDockWidgetArea);
    }
};

TARN_WIDGET_TEST(FrameBarsTest)
#include "FrameBarsTest.moc"
