/*
 * Covers the macro editor, the speedwalk list and the speedwalk settings and command stacking
 * dialogs, each built over a local model object and a RecordingUi. Dialogs that are shown are
 * driven directly. runSpeedWalkSettings and runCommandStacking open their dialog inside the call,
 * so the test first queues a ModalScript callback that fills and closes it, then checks what
 * reached the CMudDoc. Table-driven rows pair an action, and the answers fed to the prompts it
 * raises, with the prompts expected and the stored result.
 */
#include "WidgetTest.h"
#include "ModalHelper.h"
#include "RecordingUi.h"

#include "editors/CommandSettingsDlgs.h"
#include "editors/MacroEditDlg.h"
#include "editors/SpeedWalkDlgs.h"
#include "model/Rules.h"
#include "persistence/MudDoc.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

class MacroSpeedWalkDlgsTest : public QObject {
    Q_OBJECT
private slots:
    void macroEditor_data();
    void macroEditor();
    void macroBoxesInTwoColumnsAndTabOrder();
    void speedWalkList_data();
    void speedWalkList();
    void speedWalkListTabsDownTheScreen();
    void speedWalkSettings_data();
    void speedWalkSettings();
    void commandStacking_data();
    void commandStacking();
};

namespace {
// Texts in index order; after FillWithKeys index 0 is F1 and index 9 is F10.
QStringList macroTexts(const CMacroArray& set) {
    QStringList out;
    for (int i = 0; i < set.GetCount(); ++i)
        out << QString::fromStdString(set.GetMacro(i)->m_text);
    return out;
}
} // namespace

void MacroSpeedWalkDlgsTest::macroEditor_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("stored");
    QTest::newRow("ok button") << "OK" << true;
    QTest::newRow("alt+o") << "alt+o" << true;
    QTest::newRow("cancel button") << "Cancel" << false;
    QTest::newRow("escape") << "escape" << false;
}

void MacroSpeedWalkDlgsTest::macroEditor() {
    QFETCH(QString, end);
    QFETCH(bool, stored);

    CMacroArray set("Default");
    // FillWithKeys gives ten macros, F1 to F10, each starting with empty text.
    set.FillWithKeys();
    set.GetMacro(1)->m_text = "cast heal";
    RecordingUi ui;
    CMacroEditDlg dlg(nullptr, set, ui);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit Macro List"));
    auto* f1 = dlg.findChild<QPlainTextEdit*>("F1");
    auto* f2 = dlg.findChild<QPlainTextEdit*>("F2");
    auto* f10 = dlg.findChild<QPlainTextEdit*>("F10");
    QCOMPARE(f2->toPlainText(), QStringLiteral("cast heal"));
    QTest::keyClicks(f1, "say hi");
    QTest::keyClick(f1, Qt::Key_Return); // a new line, not OK
    QTest::keyClicks(f1, "bow");
    QTest::keyClicks(f10, "quit");
    QVERIFY(dlg.isVisible());

    // Four ways to close: the two that accept store the edits, Cancel and Escape drop them.
    if (end == "alt+o")
        QTest::keyClick(&dlg, Qt::Key_O, Qt::AltModifier);
    else if (end == "escape")
        QTest::keyClick(f10, Qt::Key_Escape);
    else
        clickButton(&dlg, end);
    // Retried because the dialog may hide only after events are processed.
    QTRY_VERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), stored ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // Only F2's preset text survives a rejected dialog; an accepted one also stores F1's two lines
    // joined by CRLF and F10's "quit".
    QStringList expected = {"", "cast heal", "", "", "", "", "", "", "", ""};
    if (stored) {
        expected[0] = "say hi\r\nbow";
        expected[9] = "quit";
    }
    QCOMPARE(macroTexts(set), expected);
    QCOMPARE(QString::fromStdString(set.GetMacro(9)->GetName()), QStringLiteral("F10"));
}

void MacroSpeedWalkDlgsTest::macroBoxesInTwoColumnsAndTabOrder() {
    CMacroArray set("Default");
    set.FillWithKeys();
    RecordingUi ui;
    CMacroEditDlg dlg(nullptr, set, ui);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto box = [&](int n) { return dlg.findChild<QPlainTextEdit*>(QStringLiteral("F%1").arg(n)); };
    // F1 to F5 share the left edge, and box n+5 sits on the same row further right, forming two
    // columns.
    for (int n = 1; n <= 5; ++n) {
        QCOMPARE(box(n)->x(), box(1)->x());
        QCOMPARE(box(n + 5)->y(), box(n)->y());
        QVERIFY(box(n + 5)->x() > box(n)->x());
    }
    box(1)->setFocus();
    // Tab walks F1 to F5 down the left column, then F6 to F10 down the right.
    for (int n = 2; n <= 10; ++n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box(n)));
    }
    clickButton(&dlg, "Help");
    // Help asks the UI for topic 10.
    QCOMPARE(ui.helpTopics, std::vector<int>{10});
}

void MacroSpeedWalkDlgsTest::speedWalkList_data() {
    QTest::addColumn<QString>("select"); // line to click first, "" for none
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("selected"); // line still selected afterwards

    // Each line shows the key, a tab and the text, sorted by key.
    const QStringList start = {"n\tnorth", "s\tsouth"};
    const QString editTitle = "Edit SpeedWalk String: Speed Walk Key: | Speed Walk Text:";
    const QString taken = "Tarn32: Error: That key is already defined";

    // The new "e" line sorts first and nothing is left selected.
    QTest::newRow("add") << ""
                         << "Add" << QStringList{"fill:e|east"} << QStringList{editTitle}
                         << QStringList{"e\teast", "n\tnorth", "s\tsouth"} << "";
    // Keys clash regardless of case, so "N" is refused beside "n" and the list is unchanged.
    QTest::newRow("add N beside n") << ""
                                    << "Add" << QStringList{"fill:N|North", "enter"}
                                    << QStringList{editTitle, taken} << start << "";
    // Only the first character of the key is kept: "ue" is stored as "u".
    QTest::newRow("add two characters keeps one")
        << ""
        << "Add" << QStringList{"fill:ue|up"} << QStringList{editTitle}
        << QStringList{"n\tnorth", "s\tsouth", "u\tup"} << "";
    QTest::newRow("add with empty key")
        << ""
        << "Add" << QStringList{"fill:|east", "enter"}
        << QStringList{editTitle, "Tarn32: Error: A speedwalk needs a key"} << start << "";
    QTest::newRow("add cancelled")
        << ""
        << "Add" << QStringList{"escape"} << QStringList{editTitle} << start << "";
    // Changing "n" to "N" matches only its own entry, so it is allowed; the list is refilled and
    // the selection cleared.
    QTest::newRow("edit own key case")
        << "n\tnorth"
        << "Edit" << QStringList{"fill:N|North"} << QStringList{editTitle}
        << QStringList{"N\tNorth", "s\tsouth"} << "";
    // A refused edit leaves the list unrefilled, so "n" stays as it was and stays selected.
    QTest::newRow("edit to another key, no refill")
        << "n\tnorth"
        << "Edit" << QStringList{"fill:S|south", "enter"} << QStringList{editTitle, taken} << start
        << "n\tnorth";
    QTest::newRow("edit to empty key, no refill")
        << "n\tnorth"
        << "Edit" << QStringList{"fill:|north", "enter"}
        << QStringList{editTitle, "Tarn32: Error: A speedwalk needs a key"} << start << "n\tnorth";
    QTest::newRow("double click edits")
        << "s\tsouth"
        << "dclick" << QStringList{"fill:d|down"} << QStringList{editTitle}
        << QStringList{"d\tdown", "n\tnorth"} << "";
    // With nothing selected, Edit opens no prompt at all.
    QTest::newRow("edit nothing selected")
        << ""
        << "Edit" << QStringList{} << QStringList{} << start << "";
    QTest::newRow("delete") << "s\tsouth"
                            << "Delete" << QStringList{"enter"}
                            << QStringList{"Tarn32: Delete SpeedWalk s=south ?"}
                            << QStringList{"n\tnorth"} << "";
    QTest::newRow("delete cancelled")
        << "s\tsouth"
        << "Delete" << QStringList{"escape"} << QStringList{"Tarn32: Delete SpeedWalk s=south ?"}
        << start << "";
    QTest::newRow("delete nothing selected")
        << ""
        << "Delete" << QStringList{} << QStringList{} << start << "";
}

void MacroSpeedWalkDlgsTest::speedWalkList() {
    QFETCH(QString, select);
    QFETCH(QString, action);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, entries);
    QFETCH(QString, selected);

    CSpeedWalkArray set("Default");
    // Added as s then n, yet shown n first because the list sorts by key.
    set.Add(std::make_unique<CSpeedWalk>('s', "south"));
    set.Add(std::make_unique<CSpeedWalk>('n', "north"));
    RecordingUi ui;
    CSpeedWalkListDlg dlg(nullptr, set, ui);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit Speedwalk List"));
    auto* list = dlg.findChild<QListWidget*>();
    // No line starts selected, so rows with an empty select act on nothing.
    QVERIFY(list->selectedItems().isEmpty());
    if (!select.isEmpty())
        clickLine(list, select);

    ModalScript script;
    script.then(answers);
    if (action == "dclick")
        doubleClickLine(list, select);
    else
        clickButton(&dlg, action);
    VERIFY_SCRIPT(script);
    QCOMPARE(script.seen, seen);
    QCOMPARE(lines(list), entries);
    QCOMPARE(selectedText(list), selected);
    QVERIFY(dlg.isVisible());
    // The list edits in place: Cancel keeps what was done.
    QTest::keyClick(list, Qt::Key_Escape);
    // The set's count matches the rows shown after Escape, so the changes were applied as they
    // were made.
    QCOMPARE(int(set.GetCount()), int(entries.size()));
}

void MacroSpeedWalkDlgsTest::speedWalkListTabsDownTheScreen() {
    CSpeedWalkArray set("Default");
    RecordingUi ui;
    CSpeedWalkListDlg dlg(nullptr, set, ui);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto* list = dlg.findChild<QListWidget*>();
    list->setFocus();
    QVERIFY(list->hasFocus());
    QStringList order;
    // Only button positions count toward goesDown; reaching the list again ends the cycle.
    int lastY = -1;
    bool goesDown = true;
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (!b) {
            order << QStringLiteral("list");
            continue;
        }
        order << b->text().remove(QLatin1Char('&'));
        goesDown = goesDown && b->y() > lastY;
        lastY = b->y();
    }
    QCOMPARE(order, (QStringList{"Add", "Edit", "Delete", "Help", "OK", "Cancel", "list"}));
    QVERIFY(goesDown);
}

void MacroSpeedWalkDlgsTest::speedWalkSettings_data() {
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<bool>("check"); // toggle the box with Alt+E
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("docOn");
    QTest::addColumn<QString>("docPrefix");

    // Rows show that the doc starts off with the prefix "/w": enabling with an empty prefix is
    // refused and leaves both, disabling stores the empty prefix, and Cancel or Escape keep the
    // starting values.
    QTest::newRow("enable with prefix") << false << true << "#"
                                        << "OK" << false << 1 << "#";
    QTest::newRow("enable with empty prefix refused") << false << true << ""
                                                      << "OK" << true << 0 << "/w";
    QTest::newRow("disable with empty prefix") << true << true << ""
                                               << "OK" << false << 0 << "";
    QTest::newRow("letters accepted") << true << false << "W"
                                      << "OK" << false << 1 << "W";
    QTest::newRow("cancel changes nothing") << false << true << "#"
                                            << "Cancel" << false << 0 << "/w";
    QTest::newRow("escape changes nothing") << false << true << "#"
                                            << "escape" << false << 0 << "/w";
}

void MacroSpeedWalkDlgsTest::speedWalkSettings() {
    QFETCH(bool, startOn);
    QFETCH(bool, check);
    QFETCH(QString, prefix);
    QFETCH(QString, end);
    QFETCH(bool, refused);
    QFETCH(int, docOn);
    QFETCH(QString, docPrefix);

    RecordingUi ui;
    CMudDoc doc{CMudDoc::Environment{&ui, {}, {}}};
    doc.m_speedWalkEnabled = startOn ? 1 : 0;
    QStringList seen;
    ModalScript script;
    // Runs when the settings dialog appears: Alt+E toggles the enable box, whose state must then
    // be startOn flipped by check, then the prefix is typed and the dialog ended.
    script.then([&](QWidget* w) {
        seen << w->windowTitle();
        if (check)
            QTest::keyClick(w, Qt::Key_E, Qt::AltModifier);
        auto* box = w->findChild<QLineEdit*>();
        QTRY_COMPARE(w->findChild<QCheckBox*>()->isChecked(), startOn != check);
        box->clear();
        QTest::keyClicks(box, prefix);
        if (end == "escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            ModalScript::click(end)(w);
        if (refused) // still open after the message: give up with Cancel
            QTimer::singleShot(0, w, [w] { ModalScript::click("Cancel")(w); });
    });
    // The warning raised by a refused OK is answered by this second step; the Cancel queued in the
    // first step then closes the still-open settings dialog.
    if (refused)
        script.then(ModalScript::enter());
    runSpeedWalkSettings(nullptr, doc, ui);
    VERIFY_SCRIPT(script);
    QCOMPARE(seen, QStringList{"Speed Walk Settings"});
    if (refused)
        QCOMPARE(script.seen.last(),
                 QStringLiteral("Tarn32: To enable speedwalking, you must select a speed walking "
                                "prefix.\nIt is NOT reccomended to use alpha-only prefixes. (e.g. "
                                "'/W' is OK, 'W' is not"));
    QCOMPARE(int(doc.m_speedWalkEnabled), docOn);
    QCOMPARE(QString::fromStdString(doc.m_speedWalkPrefix), docPrefix);
}

void MacroSpeedWalkDlgsTest::commandStacking_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("docOn");
    QTest::addColumn<QString>("docChar");

    QTest::newRow("enable with |") << "|"
                                   << "OK" << 1 << "|";
    // Only the first typed character is stored: "|;" becomes "|".
    QTest::newRow("one character only") << "|;"
                                        << "OK" << 1 << "|";
    QTest::newRow("empty accepted when enabled") << ""
                                                 << "OK" << 1 << "";
    // Cancel and Escape leave the doc as it started: stacking off with ";".
    QTest::newRow("cancel") << "|"
                            << "Cancel" << 0 << ";";
    QTest::newRow("escape") << "|"
                            << "escape" << 0 << ";";
}

void MacroSpeedWalkDlgsTest::commandStacking() {
    QFETCH(QString, typed);
    QFETCH(QString, end);
    QFETCH(int, docOn);
    QFETCH(QString, docChar);

    RecordingUi ui;
    CMudDoc doc{CMudDoc::Environment{&ui, {}, {}}};
    ModalScript script;
    script.then([&](QWidget* w) {
        // The dialog opens showing the doc's current character, ";".
        QCOMPARE(w->findChild<QLineEdit*>()->text(), QStringLiteral(";"));
        QTest::keyClick(w, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(w->findChild<QCheckBox*>()->isChecked());
        auto* box = w->findChild<QLineEdit*>();
        box->clear();
        QTest::keyClicks(box, typed);
        // Return in the box accepts like OK.
        if (end == "escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (end == "OK")
            QTest::keyClick(box, Qt::Key_Return);
        else
            ModalScript::click(end)(w);
    });
    runCommandStacking(nullptr, doc, ui);
    VERIFY_SCRIPT(script);
    // Only the start of the title is checked.
    QVERIFY(script.seen.front().startsWith(QStringLiteral("Command Stacking: ")));
    QCOMPARE(int(doc.m_stackingEnabled), docOn);
    QCOMPARE(QString::fromStdString(doc.m_stackingChar), docChar);
}

TARN_WIDGET_TEST(MacroSpeedWalkDlgsTest)
#include "MacroSpeedWalkDlgsTest.moc"
