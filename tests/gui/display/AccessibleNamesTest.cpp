/*
 * Checks what assistive technology reads through Qt's QAccessible interfaces from the program's
 * dialogs, bars, menus and status panes, and the order in which Tab visits controls. TabOrder
 * follows the focus chain, while Unnamed checks every descendant whether or not the chain reaches
 * it; both rely on NameOf and TakesTabFocus. init builds a CMudDoc on a RecordingUi, with one
 * world named Zork and one Default trigger, so editors open on real content. cleanup drops doc
 * before the ui it was built with.
 */
#include "WidgetTest.h"
#include "RecordingUi.h"

#include "editors/AliasEditDlg.h"
#include "editors/CommandSettingsDlgs.h"
#include "editors/MacroEditDlg.h"
#include "editors/NameDlg.h"
#include "editors/SetManagerDlg.h"
#include "editors/SpeedWalkDlgs.h"
#include "editors/TriggerEditDlg.h"
#include "editors/WorldListDlg.h"
#include "model/Rules.h"
#include "persistence/MudDoc.h"
#include "shell/AboutDlg.h"
#include "shell/FileExistsDlg.h"
#include "shell/FrameActions.h"
#include "shell/FrameStatusBar.h"
#include "shell/MacroBar.h"
#include "shell/SoundSettingsDlg.h"
#include "shell/SpeechSettingsDlg.h"
#include "shell/TextColorDlg.h"
#include "shell/WorldArea.h"
#include "shell/WorldBar.h"
#include "shell/WrapDlg.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Empty when no interface exists, so a missing interface counts as unnamed.
QString NameOf(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// isVisibleTo judges visibility relative to window; the TabFocus bit of the focus policy decides
// whether Tab stops there.
bool TakesTabFocus(const QWidget* w, const QWidget* window) {
    return w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The controls Tab visits in a window, in order, by their accessible names.
QStringList TabOrder(QWidget* window) {
    QStringList names;
    QWidget* w = window->nextInFocusChain();
    // Starts after window and stops on returning to it; the guard of 500 ends a chain that never
    // leads back. Widgets with a focus proxy are skipped, since Tab lands on the proxy, which is
    // listed in its own place.
    for (int guard = 0; w != window && guard < 500; ++guard, w = w->nextInFocusChain()) {
        if (TakesTabFocus(w, window) && !w->focusProxy())
            names << NameOf(w);
    }
    return names;
}

// Every control of a window that takes the focus and has no accessible name.
QStringList Unnamed(QWidget* window) {
    QStringList out;
    // Each entry gives the class and object name, so a failure shows which control lacks a name.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (TakesTabFocus(w, window) && !w->focusProxy() && NameOf(w).trimmed().isEmpty())
            out << QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                               w->objectName());
    }
    return out;
}

} // namespace

// What a screen reader says for the controls of each dialog and bar, and the
// order in which Tab reaches them.
class AccessibleNamesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordingUi> ui;
    std::unique_ptr<CMudDoc> doc;

private slots:
    void init() {
        ui = std::make_unique<RecordingUi>();
        doc = std::make_unique<CMudDoc>(CMudDoc::Environment{ui.get(), {}, {}});
        doc->OnNewDocument();
        // The world and the trigger give the world list and the trigger editor an entry to show.
        auto world = std::make_shared<CWorld>();
        world->m_name = "Zork";
        world->m_host = "zork.example";
        world->m_port = 4000;
        doc->AddWorld(world);
        doc->FindTriggerSet("Default")->Add(std::make_shared<CTrigger>("* hits you", "flee"));
    }
    void cleanup() {
        doc.reset();
        ui.reset();
    }

    void everyFocusableControlOfEveryDialogHasAName_data() {
        // Each row carries a factory, so the dialog is built inside the test after init has made
        // doc and ui; the lambdas capture this to reach them.
        QTest::addColumn<std::function<QDialog*()>>("make");
        QTest::newRow("world list") << std::function<QDialog*()>(
            [this] { return new CWorldListDlg(nullptr, *doc, *ui, true, 0); });
        QTest::newRow("trigger editor") << std::function<QDialog*()>([this] {
            return new CTriggerEditDlg(nullptr, *doc->FindTriggerSet("Default"), *ui);
        });
        QTest::newRow("alias editor") << std::function<QDialog*()>([this] {
            return new CAliasEditDlg(nullptr, *doc->FindAliasSet("Default"), *ui);
        });
        QTest::newRow("macro editor") << std::function<QDialog*()>([this] {
            return new CMacroEditDlg(nullptr, *doc->FindMacroSet("Default"), *ui);
        });
        QTest::newRow("set manager") << std::function<QDialog*()>([this] {
            return new CSetManagerDlg(nullptr, doc->m_triggerSets, SetKind::Trigger,
                                      &doc->m_worlds, *ui);
        });
        QTest::newRow("speedwalk list") << std::function<QDialog*()>([this] {
            return new CSpeedWalkListDlg(nullptr, *doc->FindSpeedWalkSet("Default"), *ui);
        });
        QTest::newRow("speedwalk string")
            << std::function<QDialog*()>([] { return new CSpeedWalkEditDlg(nullptr); });
        QTest::newRow("speedwalk settings") << std::function<QDialog*()>(
            [this] { return new CSpeedWalkSettingsDlg(nullptr, *ui); });
        QTest::newRow("command stacking")
            << std::function<QDialog*()>([this] { return new CCmdStackDlg(nullptr, *ui); });
        QTest::newRow("name prompt") << std::function<QDialog*()>([] { return new CNameDlg; });
        QTest::newRow("rename prompt")
            << std::function<QDialog*()>([] { return new CRenameDlg; });
        QTest::newRow("colours") << std::function<QDialog*()>([] { return new CTextColorDlg; });
        QTest::newRow("wrap") << std::function<QDialog*()>([] { return new CWrapDlg; });
        QTest::newRow("sounds")
            << std::function<QDialog*()>([] { return new CSoundSettingsDlg; });
        QTest::newRow("speech")
            << std::function<QDialog*()>([] { return new CSpeechSettingsDlg; });
        QTest::newRow("about") << std::function<QDialog*()>([] { return new CAboutDlg; });
        QTest::newRow("file exists")
            << std::function<QDialog*()>([] { return new CFileExistsDlg; });
    }
    void everyFocusableControlOfEveryDialogHasAName() {
        QFETCH(std::function<QDialog*()>, make);
        // The unique_ptr owns the parentless dialog. Waiting for exposure lets visibility settle
        // before any checks.
        std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // A non-empty tab order keeps the name check from passing on a dialog with no focusable
        // controls.
        QVERIFY(!TabOrder(dialog.get()).isEmpty());
        QCOMPARE(Unnamed(dialog.get()), QStringList());
    }

    void tabFollowsTheScreen_data() {
        QTest::addColumn<bool>("worldList");
        QTest::addColumn<QStringList>("order");
        // Accessible names in the order Tab must visit them.
        QTest::newRow("world list")
            << true
            << QStringList{"MUD Name", "Host Name:", "Port:", "Secure connection (TLS)",
                           "Game data (GMCP, MSDP)", "Let the server play sounds",
                           "Change Trigger set", "Change Macro set", "Change Alias set",
                           "Change Speedwalk", "Change Timer set", "Description",
                           "Text to output upon connect", "Move the last word to the keychain",
                           "Connect", "Add", "Copy", "Delete", "Rename", "Help", "Exit"};
        // 'None' appears twice because two controls share that name, and both positions are
        // checked.
        QTest::newRow("trigger editor")
            << false
            << QStringList{"Trigger Text", "Output Text to MUD when triggered.",
                           "Play sound file when triggered", "Browse", "Test", "Words",
                           "Case sensitive", "Gag", "None", "None", "Whole line", "Substitute",
                           "Substitute text", "Stop", "Set variable", "Variable value", "Delete",
                           "Add", "Help", "OK"};
    }
    void tabFollowsTheScreen() {
        QFETCH(bool, worldList);
        QFETCH(QStringList, order);
        std::unique_ptr<QDialog> dialog;
        if (worldList)
            dialog = std::make_unique<CWorldListDlg>(nullptr, *doc, *ui, true, 0);
        else
            dialog = std::make_unique<CTriggerEditDlg>(nullptr, *doc->FindTriggerSet("Default"),
                                                       *ui);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Exact comparison, so an extra, missing or reordered control fails.
        QCOMPARE(TabOrder(dialog.get()), order);
    }

    void worldListChangeButtonsTellTheSetInUse() {
        // Finds the button by its text, mnemonic '&' included. Its description names the set in
        // use, here Default. The dialog is never shown.
        CWorldListDlg dialog(nullptr, *doc, *ui, true, 0);
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("Change &Macro set")) {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
                QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Macro Set: Default"));
                return;
            }
        }
        QFAIL("no Change Macro set button");
    }

    void macroButtonsAreNamedByKeyAndCaption() {
        CMacroBar bar;
        // Buttons count from 1, and button n shows captions[n - 1]. An empty caption leaves only
        // the key, and a CR LF inside a caption becomes a space.
        std::array<std::string, 10> captions;
        captions[0] = "look";
        captions[2] = "say hi\r\nbow";
        bar.SetCaptions(captions);
        QCOMPARE(NameOf(bar.button(1)), QStringLiteral("F1: look"));
        QCOMPARE(NameOf(bar.button(2)), QStringLiteral("F2"));
        QCOMPARE(NameOf(bar.button(3)), QStringLiteral("F3: say hi bow"));
        bar.ClearCaptions();
        QCOMPARE(NameOf(bar.button(1)), QStringLiteral("F1"));
    }

    void worldBarNamesEachWorldAndItsNews() {
        CWorldBar bar;
        // A leading '*' marks new text and is spoken as ', new text'; the other entry's leading
        // space is not spoken.
        bar.SetEntries({QStringLiteral("*Zork"), QStringLiteral(" Not Connected")});
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar.list());
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Connected Worlds"));
        QStringList names;
        // Only list items are counted, since the list's interface may have other children.
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* child = list->child(i);
            if (child->role() == QAccessible::ListItem)
                names << child->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{"Zork, new text", "Not Connected"}));
        // What the bar shows is unchanged.
        QCOMPARE(bar.entries(), (QStringList{"*Zork", " Not Connected"}));
    }

    void toolbarButtonsAreNamedByTheirTooltips() {
        QMainWindow window;
        FrameActions actions(&window);
        QToolBar toolbar;
        actions.FillToolbar(&toolbar);
        QStringList names;
        // Separators have no button; each button's name must equal its action's tooltip.
        for (QAction* a : toolbar.actions()) {
            if (a->isSeparator())
                continue;
            QWidget* button = toolbar.widgetForAction(a);
            QVERIFY(button);
            QCOMPARE(NameOf(button), a->toolTip());
            names << NameOf(button);
        }
        QCOMPARE(names.size(), 14);
        QVERIFY(names.contains(QStringLiteral("Edit world list")));
        QVERIFY(names.contains(QStringLiteral("Toggle Logging to Disk")));
        // The toolbar's own button for what does not fit, shown in a narrow
        // window, is named too: every button of the bar is.
        for (QAbstractButton* b : toolbar.findChildren<QAbstractButton*>())
            QVERIFY2(!NameOf(b).isEmpty(), qPrintable(b->objectName()));
        // qt_toolbar_ext_button is Qt's object name for the toolbar's extension button; it is
        // found here although the toolbar is never shown.
        auto* more = toolbar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(more);
        QCOMPARE(NameOf(more), QStringLiteral("More tools"));
    }

    void menusAreNamedByTheirTitles() {
        QMainWindow window;
        FrameActions actions(&window);
        QMenuBar* bar = window.menuBar();
        actions.BuildMenus(bar, true);
        QStringList names;
        for (QAction* a : bar->actions())
            names << NameOf(a->menu());
        QCOMPARE(names, (QStringList{"File", "Edit", "View", "World", "Options", "Window", "Help"}));
    }

    void theWorldAreaIsLeftOutOfTheWayToTheCommandLine() {
        WorldArea area;
        auto* line = new QLineEdit;
        line->setAccessibleName(QStringLiteral("Command line"));
        QMdiSubWindow* sub = area.addSubWindow(line);
        sub->setWindowTitle(QStringLiteral("Zork"));
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&area);
        // A plain container that a reader does not announce, not a layered pane.
        QCOMPARE(iface->role(), QAccessible::Client);
        QVERIFY(iface->text(QAccessible::Name).isEmpty());
        // The world window and its command line are still found inside it.
        std::function<bool(QAccessibleInterface*, int)> holds = [&](QAccessibleInterface* i,
                                                                    int depth) {
            if (i->object() == line)
                return true;
            for (int c = 0; depth < 10 && c < i->childCount(); ++c)
                if (QAccessibleInterface* child = i->child(c); child && holds(child, depth + 1))
                    return true;
            return false;
        };
        QVERIFY(holds(iface, 0));
        // Going up from the command line, the first named container is the
        // world window.
        QAccessibleInterface* up = QAccessible::queryAccessibleInterface(line)->parent();
        // Climbs parents until one has a name, stopping at the area itself.
        while (up && up->text(QAccessible::Name).isEmpty() && up->object() != &area)
            up = up->parent();
        QVERIFY(up);
        QCOMPARE(up->text(QAccessible::Name), QStringLiteral("Zork"));
    }

    void statusPanesAreNamed() {
        QMainWindow window;
        auto* bar = new FrameStatusBar(&window);
        window.setStatusBar(bar);
        auto pane = [bar](const char* name) {
            return bar->findChild<QLabel*>(QString::fromLatin1(name));
        };
        // Each lock pane is named by key and state; passing true first to SetLockStates turns the
        // caps pane on while the scroll pane stays off.
        QCOMPARE(NameOf(pane("capsPane")), QStringLiteral("Caps Lock off"));
        QCOMPARE(NameOf(pane("numPane")), QStringLiteral("Num Lock off"));
        bar->SetLockStates(true, false, false);
        QCOMPARE(NameOf(pane("capsPane")), QStringLiteral("Caps Lock on"));
        QCOMPARE(NameOf(pane("scrollPane")), QStringLiteral("Scroll Lock off"));
        // The clock panes say their text; what the text is goes with it.
        QAccessibleInterface* time = QAccessible::queryAccessibleInterface(pane("timePane"));
        QCOMPARE(time->text(QAccessible::Name), pane("timePane")->text());
        QCOMPARE(time->text(QAccessible::Description), QStringLiteral("Time"));
        QCOMPARE(QAccessible::queryAccessibleInterface(pane("datePane"))
                     ->text(QAccessible::Description),
                 QStringLiteral("Date"));
        QCOMPARE(NameOf(pane("messagePane")), QStringLiteral("Ready"));
        // The bar itself, and everything in it.
        QCOMPARE(NameOf(bar), QStringLiteral("Status bar"));
        // Every child widget of the bar must have a name unless it is hidden.
        for (QWidget* w : bar->findChildren<QWidget*>())
            QVERIFY2(!NameOf(w).isEmpty() || w->isHidden(),
                     w->metaObject()->className());
    }
};

TARN_WIDGET_TEST(AccessibleNamesTest)
#include "AccessibleNamesTest.moc"
