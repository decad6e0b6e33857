/*
 * Exercises the set manager dialog, which lists named alias or macro sets and creates, copies,
 * deletes, edits and picks them. Before each test function and each data row, init builds a fresh
 * set list with "Default" and "Combat" and four worlds that point at those sets, together with a
 * recording UI object. The tests then drive the dialog by clicks and keys. Message boxes and
 * prompts that open along the way are answered by a ModalScript that was queued before the action.
 * Afterwards the tests compare the list lines, the selection, the dialog's result and the sets
 * named by the worlds.
 */
#include "WidgetTest.h"
#include "ModalHelper.h"
#include "RecordingUi.h"

#include "editors/SetManagerDlg.h"
#include "model/Rules.h"
#include "model/SetList.h"
#include "model/World.h"

#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

class SetManagerDlgTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buttonsPerMode_data();
    void buttonsPerMode();
    void flows_data();
    void flows();
    void newMacroSetOpensWithTenKeys();
    void copyIsIndependentOfItsSource();

private:
    // These are rebuilt by init for every row, so a row that deletes or adds a set does not affect
    // the next one.
    std::unique_ptr<CSetList> m_sets;
    std::vector<std::shared_ptr<CWorld>> m_worlds;
    std::unique_ptr<RecordingUi> m_ui;
};

namespace {
// Builds a world that names an alias set by plain string. Case is kept, so "combat" and "Combat"
// stay distinct.
std::shared_ptr<CWorld> world(const char* name, const char* aliasSet) {
    auto w = std::make_shared<CWorld>();
    w->m_name = name;
    w->m_aliasSet = aliasSet;
    return w;
}
} // namespace

void SetManagerDlgTest::init() {
    m_sets = std::make_unique<CSetList>(CAliasArray::classCAliasArray);
    m_sets->Add(std::make_shared<CAliasArray>("Default"));
    auto combat = std::make_shared<CAliasArray>("Combat");
    // Combat gets one alias, "k" expanding to "kill", so that copy and edit tests have something
    // to change.
    combat->Add(std::make_unique<CAlias>("k", "kill"));
    m_sets->Add(combat);
    m_worlds = {world("Alpha", "Combat"), world("Beta", "Default"), world("Gamma", "Combat"),
                world("Delta", "combat")};
    m_ui = std::make_unique<RecordingUi>();
}

void SetManagerDlgTest::cleanup() {
    // The worlds are released before the set list they name. The recording UI lives on until the
    // next init replaces it.
    m_worlds.clear();
    m_sets.reset();
}

void SetManagerDlgTest::buttonsPerMode_data() {
    QTest::addColumn<bool>("choosing");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    // Managing mode shows every editing button and hides Cancel. Choosing mode shows only Ok and
    // Cancel.
    QTest::newRow("managing") << false << QStringList{"Ok", "Edit", "Copy", "New", "Delete"}
                              << QStringList{"Cancel"};
    QTest::newRow("choosing") << true << QStringList{"Ok", "Cancel"}
                              << QStringList{"Edit", "Copy", "New", "Delete"};
}

void SetManagerDlgTest::buttonsPerMode() {
    QFETCH(bool, choosing);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    CSetManagerDlg dlg(nullptr, *m_sets, SetKind::Alias, &m_worlds, *m_ui);
    dlg.setCaption("Define / Select an Alias set.");
    // Preselecting in lower case still selects "Combat", so this lookup ignores case.
    dlg.setSelected("combat");
    dlg.setChoosingMode(choosing);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Define / Select an Alias set."));
    auto* list = dlg.findChild<QListWidget*>();
    // The list is sorted by name, whatever order the sets were added in.
    QCOMPARE(lines(list), (QStringList{"Combat", "Default"}));
    QCOMPARE(selectedText(list), QStringLiteral("Combat"));
    for (const auto& b : shown)
        QVERIFY2(findButton(&dlg, b)->isVisible(), qPrintable(b));
    for (const auto& b : hidden)
        QVERIFY2(!findButton(&dlg, b)->isVisible(), qPrintable(b));
    // Ok is the default button in both modes.
    QVERIFY(findButton(&dlg, "Ok")->isDefault());
    // Escape ends it as Cancel in both modes.
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    // Escape leaves a rejected result even in managing mode, where no Cancel button is visible.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void SetManagerDlgTest::flows_data() {
    QTest::addColumn<bool>("choosing");
    QTest::addColumn<QString>("select"); // line clicked first ("" none)
    QTest::addColumn<QStringList>("actions");
    // Each answer is one script step for one modal window. "type:X" enters X, while "enter" and
    // "escape" press that key, as the rows pair them with prompts and message boxes.
    QTest::addColumn<QStringList>("answers");
    // Each entry joins a window title and its text with ": ", for example "Tarn32: " before a
    // message.
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("result"); // -1 still open
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("worldSets");

    const QStringList start = {"Combat", "Default"};
    const QStringList worlds = {"Combat", "Default", "Combat", "combat"};
    const QString taken =
        "Tarn32: A set with that name already exists, please choose another name.";
    const QString empty = "Tarn32: You must give a name to a set. Operation aborted.";
    const QString newPrompt = "New: Enter a name for the new Alias set";
    const QString copyPrompt = "New: Enter a name for the set you are copying to.";
    const int open = -1, ok = QDialog::Accepted, cancel = QDialog::Rejected;

    QTest::newRow("new") << false << "" << QStringList{"New"} << QStringList{"type:Fresh"}
                         << QStringList{newPrompt} << QStringList{"Combat", "Default", "Fresh"}
                         << open << "Fresh" << worlds;
    // The taken-name check ignores case: "COMBAT" is refused against "Combat", and "enter" then
    // dismisses the message.
    QTest::newRow("new taken in any case")
        << false << "" << QStringList{"New"} << QStringList{"type:COMBAT", "enter"}
        << QStringList{newPrompt, taken} << start << open << "" << worlds;
    // An empty name gets its own message, and nothing is added.
    QTest::newRow("new empty") << false << "" << QStringList{"New"} << QStringList{"type:", "enter"}
                               << QStringList{newPrompt, empty} << start << open << "" << worlds;
    // A successful copy adds the new set in sorted position and selects it.
    QTest::newRow("copy") << false << "Combat" << QStringList{"Copy"} << QStringList{"type:Combat2"}
                          << QStringList{copyPrompt} << QStringList{"Combat", "Combat2", "Default"}
                          << open << "Combat2" << worlds;
    QTest::newRow("copy nothing selected")
        << false << "" << QStringList{"Copy"} << QStringList{"enter"}
        << QStringList{"Tarn32: Please select a set to copy first."} << start << open << ""
        << worlds;
    QTest::newRow("copy to taken name")
        << false << "Combat" << QStringList{"Copy"} << QStringList{"type:default", "enter"}
        << QStringList{copyPrompt, taken} << start << open << "Combat" << worlds;
    // Worked case: Alpha and Gamma name "Combat" and are listed, then reset to "Default". Delta's
    // "combat" does not match and stays as it is.
    QTest::newRow("delete used set")
        << false << "Combat" << QStringList{"Delete"} << QStringList{"enter"}
        << QStringList{"Tarn32: The following worlds are using this list, and will be set to "
                       "\n'default' if you delete this list.\n\nAlpha\nGamma\n\nDelete set Combat "
                       "?"}
        << QStringList{"Default"} << open << "Default"
        << QStringList{"Default", "Default", "Default", "combat"};
    // Escape on the confirmation leaves both the sets and the worlds unchanged.
    QTest::newRow("delete cancelled")
        << false << "Combat" << QStringList{"Delete"} << QStringList{"escape"}
        << QStringList{"Tarn32: The following worlds are using this list, and will be set to "
                       "\n'default' if you delete this list.\n\nAlpha\nGamma\n\nDelete set Combat "
                       "?"}
        << start << open << "Combat" << worlds;
    // Default cannot be deleted, whether worlds use it or not.
    QTest::newRow("delete default")
        << false << "Default" << QStringList{"Delete"} << QStringList{"enter"}
        << QStringList{"Tarn32: You cannot delete the default set."} << start << open << "Default"
        << worlds;
    QTest::newRow("delete nothing selected")
        << false << "" << QStringList{"Delete"} << QStringList{"enter"}
        << QStringList{"Tarn32: Please select a set to delete first."} << start << open << ""
        << worlds;
    // Edit opens the alias editor for the selected set, and the script only escapes it.
    QTest::newRow("edit opens the alias editor")
        << false << "Combat" << QStringList{"Edit"} << QStringList{"escape"}
        << QStringList{"Edit Aliases: Aliases | Alias Translation"} << start << open << "Combat" << worlds;
    QTest::newRow("edit nothing selected")
        << false << "" << QStringList{"Edit"} << QStringList{"enter"}
        << QStringList{"Tarn32: Select An Alias set, then select edit."} << start << open << ""
        << worlds;
    // With a set selected, Ok closes at once with no message and reports that set.
    QTest::newRow("ok") << false << "Combat" << QStringList{"Ok"} << QStringList{} << QStringList{}
                        << start << ok << "Combat" << worlds;
    QTest::newRow("ok nothing selected")
        << false << "" << QStringList{"Ok"} << QStringList{"enter"}
        << QStringList{"Tarn32: You must select a set before exiting this dialog."} << start << open
        << "" << worlds;
    // A double click on a line accepts the dialog with that line, with no Ok press.
    QTest::newRow("double click") << false << "" << QStringList{"dclick:Default"} << QStringList{}
                                  << QStringList{} << start << ok << "Default" << worlds;
    // After a copy, Escape still leaves the copy's name as the dialog's selection.
    QTest::newRow("escape after copy keeps the copy's name")
        << false << "Combat" << QStringList{"Copy", "key:escape"} << QStringList{"type:Spare"}
        << QStringList{copyPrompt} << QStringList{"Combat", "Default", "Spare"} << cancel << "Spare"
        << worlds;
    // In choosing mode Cancel returns the preselected "Default" even though "Combat" was clicked
    // since then.
    QTest::newRow("choosing: cancel keeps the preselection")
        << true << "Combat" << QStringList{"Cancel"} << QStringList{} << QStringList{} << start
        << cancel << "Default" << worlds;
    // "none" means Ctrl-clicking the preselected Default, so that nothing at all is selected.
    QTest::newRow("choosing: ok nothing selected")
        << true << "none" << QStringList{"Ok"} << QStringList{"enter"}
        << QStringList{"Tarn32: You must select a set before exiting this dialog."} << start << open
        << "" << worlds;
    // Return on the list accepts with the clicked line in choosing mode.
    QTest::newRow("choosing: enter takes the line")
        << true << "Combat" << QStringList{"key:enter"} << QStringList{} << QStringList{} << start
        << ok << "Combat" << worlds;
}

void SetManagerDlgTest::flows() {
    QFETCH(bool, choosing);
    QFETCH(QString, select);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, list);
    QFETCH(int, result);
    QFETCH(QString, selected);
    QFETCH(QStringList, worldSets);

    CSetManagerDlg dlg(nullptr, *m_sets, SetKind::Alias, &m_worlds, *m_ui);
    // Only choosing mode starts with a preselection. Managing mode starts with none.
    dlg.setSelected(choosing ? "Default" : "");
    dlg.setChoosingMode(choosing);
    dlg.show();
    auto* listWidget = dlg.findChild<QListWidget*>();
    if (select == "none")
        clickLine(listWidget, "Default", Qt::ControlModifier); // deselect the preselection
    else if (!select.isEmpty())
        clickLine(listWidget, select);

    ModalScript script;
    // The answers are queued before the actions, because the buttons open modal windows that block
    // until the script ends them.
    script.then(answers);
    for (const auto& action : actions) {
        if (action.startsWith("dclick:"))
            doubleClickLine(listWidget, action.mid(7));
        else if (action == "key:escape")
            QTest::keyClick(listWidget, Qt::Key_Escape);
        else if (action == "key:enter")
            QTest::keyClick(listWidget, Qt::Key_Return);
        else
            clickButton(&dlg, action);
    }
    VERIFY_SCRIPT(script);
    QCOMPARE(script.seen, seen);
    QCOMPARE(lines(listWidget), list);
    // -1 marks a dialog that is still open. In that case the list's selection is checked instead
    // of dlg.selected().
    if (result == -1) {
        QVERIFY(dlg.isVisible());
        QCOMPARE(selectedText(listWidget), selected);
    } else {
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), result);
        QCOMPARE(QString::fromStdString(dlg.selected()), selected);
    }
    // The world sets are compared on every row, so rows that must not touch worlds also prove that
    // they did not.
    QStringList names;
    for (const auto& w : m_worlds)
        names << QString::fromStdString(w->m_aliasSet);
    QCOMPARE(names, worldSets);
}

void SetManagerDlgTest::newMacroSetOpensWithTenKeys() {
    // This macro set list stands alone and does not use the alias fixture. The dialog gets no
    // worlds, so nothing names a macro set.
    CSetList macros(CMacroArray::classCMacroArray);
    auto def = std::make_shared<CMacroArray>("Default");
    // Default is filled with key macros first. The test then checks that a new set gets ten keys
    // of its own.
    def->FillWithKeys();
    macros.Add(def);
    CSetManagerDlg dlg(nullptr, macros, SetKind::Macro, nullptr, *m_ui);
    dlg.show();

    QStringList boxes;
    ModalScript script;
    // The first step answers the New prompt with "Raid". The second runs inside the macro editor
    // that Edit opens.
    script.then(ModalScript::type("Raid")).then([&](QWidget* w) {
        // The boxes are found by object names F1 to F10. A missing box is skipped, so the full
        // list compare catches it.
        for (int n = 1; n <= 10; ++n)
            if (auto* box = w->findChild<QPlainTextEdit*>(QStringLiteral("F%1").arg(n)))
                boxes << QStringLiteral("F%1=%2").arg(n).arg(box->toPlainText());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    clickButton(&dlg, "New");
    QCOMPARE(selectedText(dlg.findChild<QListWidget*>()), QStringLiteral("Raid"));
    clickButton(&dlg, "Edit");
    VERIFY_SCRIPT(script);
    // 16 is the length of "Edit Macro List:", so only the title part of the last record is
    // compared.
    QCOMPARE(script.seen.last().left(16), QStringLiteral("Edit Macro List:"));
    QCOMPARE(boxes,
             (QStringList{"F1=", "F2=", "F3=", "F4=", "F5=", "F6=", "F7=", "F8=", "F9=", "F10="}));
    auto* raid = static_cast<CMacroArray*>(macros.FindSet("Raid"));
    QCOMPARE(raid->GetCount(), 10);
    // Index 9 is the tenth macro, the one named F10.
    QCOMPARE(QString::fromStdString(raid->GetMacro(9)->GetName()), QStringLiteral("F10"));
}

void SetManagerDlgTest::copyIsIndependentOfItsSource() {
    CSetManagerDlg dlg(nullptr, *m_sets, SetKind::Alias, &m_worlds, *m_ui);
    dlg.show();
    auto* list = dlg.findChild<QListWidget*>();
    clickLine(list, "Combat");
    ModalScript script;
    // Copy, then edit the copy's only alias in the alias editor and press OK.
    script.then(ModalScript::type("Mine")).then([](QWidget* w) {
        auto* box = w->findChild<QPlainTextEdit*>();
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, " everything");
        ModalScript::click("OK")(w);
    });
    clickButton(&dlg, "Copy");
    clickButton(&dlg, "Edit");
    VERIFY_SCRIPT(script);
    auto* copy = static_cast<CAliasArray*>(m_sets->FindSet("Mine"));
    auto* source = static_cast<CAliasArray*>(m_sets->FindSet("Combat"));
    // The copy's alias became "kill everything" while Combat's stayed "kill", so the copy does not
    // share its aliases with Combat.
    QCOMPARE(QString::fromStdString(copy->GetAlias(0)->m_text), QStringLiteral("kill everything"));
    QCOMPARE(QString::fromStdString(source->GetAlias(0)->m_text), QStringLiteral("kill"));
}

TARN_WIDGET_TEST(SetManagerDlgTest)
#include "SetManagerDlgTest.moc"
