/*
 * Tests the world-list dialog against a document rebuilt for every test with two worlds and an
 * extra alias set named Combat. Each test opens CWorldListDlg in connect or edit mode and drives
 * it with clicks and keys. A ModalScript, filled before the action that raises a box, answers each
 * modal box in the order it appears. The test then compares the document's worlds, the list's
 * selection, the fields, the set labels and the dialog's result. flows reads its steps from a
 * small text language, and runWorldListContract goes through runWorldList to check the stored line
 * index and the world pointer it hands back.
 */
#include "WidgetTest.h"
#include "ModalHelper.h"
#include "RecordingUi.h"

#include "editors/WorldListDlg.h"
#include "model/Rules.h"
#include "persistence/MudDoc.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

// The fixture owns a recording UI and a document, and init and cleanup recreate both for every
// test and every data row, so no row sees another row's edits.
class WorldListDlgTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opening_data();
    void opening();
    void flows_data();
    void flows();
    void runWorldListContract_data();
    void runWorldListContract();
    void recordHeldByAWindowOutlivesDeleteAndSeesRename();
    void keyboard();
    void refusedPortKeepsTheDialogOnThePortField_data();
    void refusedPortKeepsTheDialogOnThePortField();
    void fieldsAreOffWhileNoWorldIsSelected();
    void refusedPortKeepsTheSelectionWhenAnotherWorldIsClicked();
    void worldsOfOneNameAreEditedByTheirLine();

private:
    QStringList worlds() const;
    // host and port rely on child order: the first QLineEdit found is the host field and the
    // second is the port field.
    QLineEdit* host(QWidget* dlg) const { return dlg->findChildren<QLineEdit*>().at(0); }
    QLineEdit* port(QWidget* dlg) const { return dlg->findChildren<QLineEdit*>().at(1); }
    QString setLabel(QWidget* dlg, int i) const;

    std::unique_ptr<RecordingUi> m_ui;
    std::unique_ptr<CMudDoc> m_doc;
};

void WorldListDlgTest::init() {
    m_ui = std::make_unique<RecordingUi>();
    // The document is handed a raw pointer to the recording UI, which is why cleanup destroys the
    // document before the UI.
    m_doc = std::make_unique<CMudDoc>(CMudDoc::Environment{m_ui.get(), {}, {}});
    m_doc->OnNewDocument();
    // A second alias set gives the Change Alias set dialog a real choice, and it is what Zork
    // refers to below.
    m_doc->m_aliasSets.Add(std::make_shared<CAliasArray>("Combat"));
    auto add = [&](const char* name, const char* host, std::uint16_t port, const char* aliases) {
        auto w = std::make_shared<CWorld>();
        w->m_name = name;
        w->m_host = host;
        w->m_port = port;
        w->m_aliasSet = aliases;
        // The description uses \r\n breaks; keyboard() checks that the box shows them as \n and
        // that typed lines go back into the record with \r\n.
        w->m_description = "about\r\n" + w->m_name;
        m_doc->AddWorld(w);
    };
    // Zork is added first, so m_worlds holds Zork at index 0, while the dialog lists Aardwolf
    // first; a stored index of 0 therefore opens on Aardwolf and 1 opens on Zork.
    add("Zork", "zork.example", 4000, "Combat");
    add("Aardwolf", "aard.example", 23, "Default");
}

// The document goes first because it still points at the UI.
void WorldListDlgTest::cleanup() {
    m_doc.reset();
    m_ui.reset();
}

// Gives one string per world in document order, for example "Zork|zork.example|4000|Combat"; a new
// world with no host reads "Discworld||0|Default".
QStringList WorldListDlgTest::worlds() const {
    QStringList out;
    for (const auto& w : m_doc->m_worlds)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(QString::fromStdString(w->m_name), QString::fromStdString(w->m_host))
                   .arg(w->m_port)
                   .arg(QString::fromStdString(w->m_aliasSet));
    return out;
}

QString WorldListDlgTest::setLabel(QWidget* dlg, int i) const {
    // The labels beside the Change buttons, in the order trigger, macro,
    // alias, speedwalk: each follows its caption label.
    const auto labels = dlg->findChildren<QLabel*>();
    const QString captions[4] = {"Trigger Set:", "Macro Set:", "Alias Set:", "SpeedWalk Set:"};
    // Stopping at k + 1 < size keeps a caption found last from reading past the list; if the
    // caption is missing the result is "?", so a check on it fails visibly.
    for (int k = 0; k + 1 < labels.size(); ++k)
        if (labels[k]->text() == captions[i])
            return labels[k + 1]->text();
    return "?";
}

// The stored index picks a line by its display order; 2 is past the two lines, so nothing is
// selected, the host is empty and the alias label falls back to Default.
void WorldListDlgTest::opening_data() {
    QTest::addColumn<bool>("connectMode");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("hostText");
    QTest::addColumn<QString>("aliasLabel");

    QTest::newRow("connect, first line") << true << 0 << "Aardwolf"
                                         << "aard.example"
                                         << "Default";
    QTest::newRow("connect, second line") << true << 1 << "Zork"
                                          << "zork.example"
                                          << "Combat";
    QTest::newRow("index beyond the list") << true << 2 << ""
                                           << ""
                                           << "Default";
    QTest::newRow("edit mode") << false << 1 << "Zork"
                               << "zork.example"
                               << "Combat";
}

// Connect is the default button in both modes, even in edit mode where it is hidden; every other
// button shows in both modes.
void WorldListDlgTest::opening() {
    QFETCH(bool, connectMode);
    QFETCH(int, stored);
    QFETCH(QString, selected);
    QFETCH(QString, hostText);
    QFETCH(QString, aliasLabel);

    CWorldListDlg dlg(nullptr, *m_doc, *m_ui, connectMode, stored);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), connectMode ? QStringLiteral("Connect to a Mud Server")
                                            : QStringLiteral("Edit World List"));
    auto* list = dlg.findChild<QListWidget*>();
    QCOMPARE(lines(list), (QStringList{"Aardwolf", "Zork"}));
    QCOMPARE(selectedText(list), selected);
    QCOMPARE(host(&dlg)->text(), hostText);
    QCOMPARE(setLabel(&dlg, 2), aliasLabel);
    QCOMPARE(findButton(&dlg, "Connect")->isVisible(), connectMode);
    QVERIFY(findButton(&dlg, "Connect")->isDefault());
    for (const char* b : {"Add", "Delete", "Rename", "Help", "Exit", "Change Trigger set",
                          "Change Macro set", "Change Alias set", "Change Speedwalk"})
        QVERIFY2(findButton(&dlg, b) && findButton(&dlg, b)->isVisible(), b);
    clickButton(&dlg, "Help");
    // Help asks the UI for topic 4 and nothing else.
    QCOMPARE(m_ui->helpTopics, std::vector<int>{4});
}

// Each row opens in connect mode on "Aardwolf" (line 0) and performs steps:
// "host:TEXT", "port:TEXT", "click:LINE", "ctrlclick:LINE", "dclick:LINE", "button:NAME",
// "key:escape".
void WorldListDlgTest::flows_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QStringList>("worlds");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("hostText");
    QTest::addColumn<QString>("aliasLabel");
    // -1 is a sentinel meaning the dialog must still be open; flows() tests for it before it reads
    // the result.
    QTest::addColumn<int>("result"); // -1 still open

    // The starting worlds in document order, matching what worlds() returns.
    const QStringList start = {"Zork|zork.example|4000|Combat", "Aardwolf|aard.example|23|Default"};
    const QString addPrompt = "New: Enter a Name for the new world";
    const QString taken = "Tarn32: That world name already exists, choose another name.";
    const QString range = "Tarn32: Please enter an integer between 1 and 65535.";
    const QString rename = "Rename World: Rename | Aardwolf | To";
    // open matches the -1 sentinel, and cancel is what Escape or Exit leaves as the result.
    const int open = -1, cancel = QDialog::Rejected;

    QTest::newRow("typed host kept when moving")
        << QStringList{"host:new.host", "click:Zork"} << QStringList{} << QStringList{}
        << QStringList{start[0], "Aardwolf|new.host|23|Default"} << "Zork"
        << "zork.example"
        << "Combat" << open;
    // The typed host is saved to Aardwolf before Add runs; the new world has an empty host, port 0
    // and the Default alias set, and it becomes the selection.
    QTest::newRow("add keeps edits")
        << QStringList{"host:new.host", "button:Add"} << QStringList{"type:Discworld"}
        << QStringList{addPrompt}
        << QStringList{start[0], "Aardwolf|new.host|23|Default", "Discworld||0|Default"}
        << "Discworld"
        << ""
        << "Default" << open;
    // Names are compared without regard to case, so ZORK is refused; Enter dismisses the warning
    // and no world is added.
    QTest::newRow("add taken in any case")
        << QStringList{"button:Add"} << QStringList{"type:ZORK", "enter"}
        << QStringList{addPrompt, taken} << start << "Aardwolf"
        << "aard.example"
        << "Default" << open;
    // An empty name shows only the prompt, with no warning, and adds nothing.
    QTest::newRow("add empty") << QStringList{"button:Add"} << QStringList{"type:"}
                               << QStringList{addPrompt} << start << "Aardwolf"
                               << "aard.example"
                               << "Default" << open;
    // A refused port keeps the selection where it was: the world whose port
    // it is.
    QTest::newRow("new world's port 0 refused at the next action")
        << QStringList{"button:Add", "click:Zork"} << QStringList{"type:Fresh", "enter"}
        << QStringList{addPrompt, range} << (start + QStringList{"Fresh||0|Default"}) << "Fresh"
        << ""
        << "Default" << open;
    // A port that is not a number gets its own message, different from the range message for 0 or
    // 70000.
    QTest::newRow("port not a number")
        << QStringList{"port:abc", "click:Zork"} << QStringList{"enter"}
        << QStringList{"Tarn32: Please enter a positive integer."} << start << "Aardwolf"
        << "aard.example"
        << "Default" << open;
    // ...and nothing else happens: no name prompt takes the next keys, no
    // world is deleted, renamed or given a set.
    QTest::newRow("port 0 stops Add before its prompt")
        << QStringList{"port:0", "button:Add"} << QStringList{"enter"} << QStringList{range}
        << start << "Aardwolf"
        << "aard.example"
        << "Default" << open;
    QTest::newRow("bad port stops Delete")
        << QStringList{"port:x", "button:Delete"} << QStringList{"enter"}
        << QStringList{"Tarn32: Please enter a positive integer."} << start << "Aardwolf"
        << "aard.example"
        << "Default" << open;
    QTest::newRow("bad port stops Rename")
        << QStringList{"port:0", "button:Rename"} << QStringList{"enter"} << QStringList{range}
        << start << "Aardwolf"
        << "aard.example"
        << "Default" << open;
    // The host "typed" stays in the field but never reaches Aardwolf, because the refused port
    // stops the save along with the action.
    QTest::newRow("bad port stops Change set")
        << QStringList{"host:typed", "port:0", "button:Change Alias set"} << QStringList{"enter"}
        << QStringList{range} << start << "Aardwolf"
        << "typed"
        << "Default" << open;
    // 70000 is above 65535, so Connect is refused and the dialog stays open.
    QTest::newRow("port out of range keeps connect open")
        << QStringList{"port:70000", "button:Connect"} << QStringList{"enter"} << QStringList{range}
        << start << "Aardwolf"
        << "aard.example"
        << "Default" << open;
    // Once Aardwolf is deleted nothing is selected, so Connect neither closes the dialog nor asks
    // anything.
    QTest::newRow("delete, then connect does nothing")
        << QStringList{"button:Delete", "button:Connect"} << QStringList{"enter"}
        << QStringList{"Tarn32: Delete world Aardwolf ?"} << QStringList{start[0]} << ""
        << ""
        << "Default" << open;
    QTest::newRow("delete cancelled")
        << QStringList{"button:Delete"} << QStringList{"escape"}
        << QStringList{"Tarn32: Delete world Aardwolf ?"} << start << "Aardwolf"
        << "aard.example"
        << "Default" << open;
    // Escape closes the dialog as rejected, and the deletion stays.
    QTest::newRow("delete, then exit")
        << QStringList{"button:Delete", "key:escape"} << QStringList{"enter"}
        << QStringList{"Tarn32: Delete world Aardwolf ?"} << QStringList{start[0]} << ""
        << ""
        << "Default" << cancel;
    // Rename keeps the typed host, and the renamed world stays selected under its new name.
    QTest::newRow("rename") << QStringList{"host:typed", "button:Rename"}
                            << QStringList{"type:Frotz"} << QStringList{rename}
                            << QStringList{start[0], "Frotz|typed|23|Default"} << "Frotz"
                            << "typed"
                            << "Default" << open;
    QTest::newRow("rename to a taken name")
        << QStringList{"button:Rename"} << QStringList{"type:zork", "enter"}
        << QStringList{rename, taken} << start << "Aardwolf"
        << "aard.example"
        << "Default" << open;
    QTest::newRow("rename with nothing selected")
        << QStringList{"button:Delete", "button:Rename"} << QStringList{"enter", "enter"}
        << QStringList{"Tarn32: Delete world Aardwolf ?",
                       "Tarn32: Select a world to rename, first."}
        << QStringList{start[0]} << ""
        << ""
        << "Default" << open;
    QTest::newRow("change set with nothing selected")
        << QStringList{"button:Delete", "button:Change Alias set"} << QStringList{"enter", "enter"}
        << QStringList{"Tarn32: Delete world Aardwolf ?", "Tarn32: Select a world first."}
        << QStringList{start[0]} << ""
        << ""
        << "Default" << open;
    QTest::newRow("change alias set")
        << QStringList{"host:typed", "button:Change Alias set"} << QStringList{"dclick:Combat"}
        << QStringList{"Define / Select an Alias set.: Sets"}
        << QStringList{start[0], "Aardwolf|typed|23|Combat"} << "Aardwolf"
        << "typed"
        << "Combat" << open;
    QTest::newRow("change set, escape keeps the preselection")
        << QStringList{"button:Change Alias set"} << QStringList{"line:Combat;escape"}
        << QStringList{"Define / Select an Alias set.: Sets"} << start << "Aardwolf"
        << "aard.example"
        << "Default" << open;
    // The confirmation is raised from inside the set dialog by its Delete button and answered by
    // the second entry; the escape then closes the set dialog, and Zork falls back to Default.
    QTest::newRow("deleting the set a world uses shows Default")
        << QStringList{"click:Zork", "button:Change Alias set"}
        << QStringList{"line:Combat;click:Delete;escape", "enter"}
        << QStringList{"Define / Select an Alias set.: Sets",
                       "Tarn32: The following worlds are using this list, and will be set to "
                       "\n'default' if you delete this list.\n\nZork\n\nDelete set Combat ?"}
        << QStringList{"Zork|zork.example|4000|Default", start[1]} << "Zork"
        << "zork.example"
        << "Default" << open;
    // Escape rejects the dialog, yet the typed host has already been saved to Aardwolf.
    QTest::newRow("escape exits keeping edits")
        << QStringList{"host:new.host", "key:escape"} << QStringList{} << QStringList{}
        << QStringList{start[0], "Aardwolf|new.host|23|Default"} << "Aardwolf"
        << "new.host"
        << "Default" << cancel;
    // Connect saves the typed port before accepting, so Aardwolf's port becomes 5000.
    QTest::newRow("connect") << QStringList{"port:5000", "button:Connect"} << QStringList{}
                             << QStringList{}
                             << QStringList{start[0], "Aardwolf|aard.example|5000|Default"}
                             << "Aardwolf"
                             << "aard.example"
                             << "Default" << int(QDialog::Accepted);
    // Ctrl+click on the selected line leaves no world selected: the edits go
    // to the world first, and nothing later takes it.
    QTest::newRow("selection cleared, connect takes no world")
        << QStringList{"host:typed", "ctrlclick:Aardwolf", "button:Connect"} << QStringList{}
        << QStringList{} << QStringList{start[0], "Aardwolf|typed|23|Default"} << ""
        << ""
        << "Default" << open;
    QTest::newRow("selection cleared, change set asks for a world")
        << QStringList{"ctrlclick:Aardwolf", "button:Change Alias set"} << QStringList{"enter"}
        << QStringList{"Tarn32: Select a world first."} << start << ""
        << ""
        << "Default" << open;
    // Clicking the cleared line again selects it again, and Connect then accepts it.
    QTest::newRow("selection cleared, then the same line again")
        << QStringList{"ctrlclick:Aardwolf", "click:Aardwolf", "button:Connect"} << QStringList{}
        << QStringList{} << start << "Aardwolf"
        << "aard.example"
        << "Default" << int(QDialog::Accepted);
    // A double-click accepts the dialog with the line it hit, with no Connect button involved.
    QTest::newRow("double click connects")
        << QStringList{"dclick:Zork"} << QStringList{} << QStringList{} << start << "Zork"
        << "zork.example"
        << "Combat" << int(QDialog::Accepted);
}

void WorldListDlgTest::flows() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, worlds);
    QFETCH(QString, selected);
    QFETCH(QString, hostText);
    QFETCH(QString, aliasLabel);
    QFETCH(int, result);
    const int ok = QDialog::Accepted;

    CWorldListDlg dlg(nullptr, *m_doc, *m_ui, true, 0);
    dlg.show();
    auto* list = dlg.findChild<QListWidget*>();
    ModalScript script;
    // The answers are queued before any step runs, because each box opens modally in the middle of
    // a step.
    script.then(answers);
    for (const auto& step : steps) {
        // The argument is the text after the first colon: "button:Change Alias set" gives "Change
        // Alias set", and "key:escape" gives "escape".
        const QString arg = step.mid(step.indexOf(':') + 1);
        if (step.startsWith("host:") || step.startsWith("port:")) {
            QLineEdit* field = step.startsWith("host:") ? host(&dlg) : port(&dlg);
            // Clearing by select-all and Backspace, then typing, edits the field through key
            // events the way a user would, instead of setting its text directly.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, arg);
        } else if (step.startsWith("click:")) {
            clickLine(list, arg);
        } else if (step.startsWith("ctrlclick:")) {
            clickLine(list, arg, Qt::ControlModifier);
        } else if (step.startsWith("dclick:")) {
            doubleClickLine(list, arg);
        } else if (step == "key:escape") {
            // Escape goes to the list widget, which has the keyboard here, so the dialog's own
            // Escape handling is what closes it.
            QTest::keyClick(list, Qt::Key_Escape);
        } else {
            // Every step not matched above is "button:NAME" and clicks that button.
            clickButton(&dlg, arg);
        }
    }
    VERIFY_SCRIPT(script);
    QCOMPARE(script.seen, seen);
    QCOMPARE(this->worlds(), worlds);
    QCOMPARE(selectedText(list), selected);
    QCOMPARE(host(&dlg)->text(), hostText);
    QCOMPARE(setLabel(&dlg, 2), aliasLabel);
    if (result == -1) {
        QVERIFY(dlg.isVisible());
    } else {
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), result);
        // An accepted dialog must hand back the world of the selected line, found by its name.
        if (result == ok) {
            QVERIFY(dlg.chosenWorld());
            QCOMPARE(QString::fromStdString(dlg.chosenWorld()->m_name), selected);
        }
    }
}

// The stored index goes in as the line to open on and comes out as the line selected at close, or
// -1 when no line is selected.
void WorldListDlgTest::runWorldListContract_data() {
    QTest::addColumn<bool>("connectMode");
    QTest::addColumn<int>("storedIn");
    QTest::addColumn<QString>("how"); // step acting on the world list itself
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("storedOut");

    const int ok = QDialog::Accepted, cancel = QDialog::Rejected;
    QTest::newRow("connect with Enter") << true << 1 << "enter" << ok << "Zork" << 1;
    QTest::newRow("connect another line")
        << true << 1 << "line:Aardwolf;click:Connect" << ok << "Aardwolf" << 0;
    QTest::newRow("double click") << true << 0 << "dclick:Zork" << ok << "Zork" << 1;
    // Even Exit writes the newly selected line back to the stored index: 1 in, 0 out.
    QTest::newRow("exit chooses nothing")
        << true << 1 << "line:Aardwolf;click:Exit" << cancel << "" << 0;
    // 7 is past the list, so nothing is selected, and -1 comes back.
    QTest::newRow("nothing selected is remembered") << true << 7 << "escape" << cancel << "" << -1;
    // Edit mode returns no world even after a double-click, but it still records Zork's line, 1.
    QTest::newRow("edit mode never chooses")
        << false << 0 << "line:Zork;dclick:Zork;escape" << cancel << "" << 1;
}

void WorldListDlgTest::runWorldListContract() {
    QFETCH(bool, connectMode);
    QFETCH(int, storedIn);
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(QString, chosen);
    QFETCH(int, storedOut);

    ModalScript script;
    script.then(ModalScript::fromWords(how));
    int stored = storedIn;
    // The world pointer starts non-null, so a null afterwards proves runWorldList cleared it.
    auto sentinel = std::make_shared<CWorld>();
    std::shared_ptr<CWorld> world = sentinel;
    const int r = runWorldList(nullptr, *m_doc, *m_ui, stored, connectMode, &world);
    VERIFY_SCRIPT(script);
    QCOMPARE(r, result);
    QCOMPARE(stored, storedOut);
    if (chosen.isEmpty()) {
        QCOMPARE(world, nullptr);
    } else {
        QVERIFY(world);
        QCOMPARE(QString::fromStdString(world->m_name), chosen);
        // The world returned is the document's own record, the same object, not a copy.
        QCOMPARE(world.get(), m_doc->FindWorld(chosen.toStdString(), 0));
    }
}

// Rename acts on Aardwolf, which is selected at open with index 0, and uses the first answer;
// Delete, after Zork is clicked, uses the Enter.
void WorldListDlgTest::recordHeldByAWindowOutlivesDeleteAndSeesRename() {
    std::shared_ptr<CWorld> zorkWindow = m_doc->m_worlds[0];
    std::shared_ptr<CWorld> aardWindow = m_doc->m_worlds[1];
    CWorldListDlg dlg(nullptr, *m_doc, *m_ui, false, 0);
    dlg.show();
    ModalScript script;
    script.then({"type:Aardvark", "enter"});
    clickButton(&dlg, "Rename");
    clickLine(dlg.findChild<QListWidget*>(), "Zork");
    clickButton(&dlg, "Delete");
    VERIFY_SCRIPT(script);
    QCOMPARE(m_doc->GetWorldCount(), 1);
    // The window connected to Zork still has its record, as it was.
    QCOMPARE(QString::fromStdString(zorkWindow->m_host), QStringLiteral("zork.example"));
    // The document has let go of Zork's record; only this test's pointer still holds it, and its
    // fields are unchanged.
    QCOMPARE(zorkWindow.use_count(), 1);
    // The window of the renamed world shares the record and its new name.
    QCOMPARE(aardWindow.get(), m_doc->m_worlds[0].get());
    QCOMPARE(QString::fromStdString(aardWindow->m_name), QStringLiteral("Aardvark"));
}

void WorldListDlgTest::keyboard() {
    CWorldListDlg dlg(nullptr, *m_doc, *m_ui, true, 0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // The first of the two multi-line boxes is the description.
    auto boxes = dlg.findChildren<QPlainTextEdit*>();
    QCOMPARE(boxes.size(), 2);
    auto* description = boxes[0];
    QCOMPARE(description->toPlainText(), QStringLiteral("about\nAardwolf"));
    // Enter in a multi-line box starts a line instead of connecting.
    description->moveCursor(QTextCursor::End);
    QTest::keyClick(description, Qt::Key_Return);
    QTest::keyClicks(description, "more");
    QVERIFY(dlg.isVisible());
    // Tab leaves the box; the text reaches the world on the next action.
    description->setFocus();
    // Tab moves focus to the next box instead of inserting a tab.
    QTest::keyClick(description, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(boxes[1]));
    // Alt+A is Add alone (Change Alias set has its own letter): it adds a
    // world and leaves the keyboard in the host field.
    ModalScript script;
    script.then(ModalScript::type("Fresh"));
    // The key goes to whichever widget has focus, here the second box, so Alt+A works from
    // anywhere in the dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    VERIFY_SCRIPT(script);
    // Aardwolf is still m_worlds[1]; the new line is saved with a \r\n break as focus leaves the
    // box for Add.
    QCOMPARE(QString::fromStdString(m_doc->m_worlds[1]->m_description),
             QStringLiteral("about\r\nAardwolf\r\nmore"));
    QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(host(&dlg)));
    // Enter in the host field is Connect.
    port(&dlg)->setText("4242");
    QTest::keyClick(host(&dlg), Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(dlg.chosenWorld());
    QCOMPARE(QString::fromStdString(dlg.chosenWorld()->m_name), QStringLiteral("Fresh"));
    QCOMPARE(dlg.chosenWorld()->m_port, 4242);
    QCOMPARE(dlg.storedIndex(), 1);
}

// A new world's port is 0 until the player types one. Leaving the dialog
// then names the port field: the message, then the dialog stays with the
// field's text selected, ready to be typed over.
void WorldListDlgTest::refusedPortKeepsTheDialogOnThePortField_data() {
    QTest::addColumn<bool>("connectMode");
    // Each row leaves a new world whose port is still 0, one way per row.
    QTest::addColumn<QString>("leave"); // "Exit", "Connect" or "escape"
    QTest::newRow("exit") << false << "Exit";
    QTest::newRow("escape") << false << "escape";
    QTest::newRow("connect") << true << "Connect";
}

void WorldListDlgTest::refusedPortKeepsTheDialogOnThePortField() {
    QFETCH(bool, connectMode);
    QFETCH(QString, leave);
    CWorldListDlg dlg(nullptr, *m_doc, *m_ui, connectMode, 0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Escape goes to the focused widget if there is one, otherwise to the dialog itself.
    auto press = [&] {
        if (leave == "escape")
            QTest::keyClick(dlg.focusWidget() ? dlg.focusWidget() : &dlg, Qt::Key_Escape);
        else
            clickButton(&dlg, leave);
    };
    ModalScript script;
    // The first answer names the world at Add's prompt; Enter then dismisses the range warning
    // that leaving raises.
    script.then(ModalScript::type("Fresh")).then(ModalScript::enter());
    clickButton(&dlg, "Add");
    press();
    VERIFY_SCRIPT(script);
    QCOMPARE(script.seen.last(), QString("Tarn32: Please enter an integer between 1 and 65535."));
    QVERIFY(dlg.isVisible());
    // The window's focus, which is the keyboard's once the window is active.
    QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(port(&dlg)));
    // The whole port text, "0", is selected, so typing replaces it instead of adding to it.
    QCOMPARE(port(&dlg)->selectedText(), QString("0"));
    QTest::keyClicks(port(&dlg), "4000");
    // With port 4000 the same way out now closes the dialog, and the port has reached the record.
    press();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(m_doc->FindWorld("Fresh", 0)->m_port, 4000);
}

// With no world selected, what is typed into the fields would belong to no
// world: they take no typing until a line is chosen again.
void WorldListDlgTest::fieldsAreOffWhileNoWorldIsSelected() {
    CWorldListDlg dlg(nullptr, *m_doc, *m_ui, true, 0);
    dlg.show();
    auto* list = dlg.findChild<QListWidget*>();
    const auto boxes = dlg.findChildren<QPlainTextEdit*>();
    // Host, port and the two multi-line boxes; every check box is added to them below.
    const QList<QWidget*> fields = {host(&dlg), port(&dlg), boxes[0], boxes[1]};
    QList<QWidget*> all = fields;
    for (QCheckBox* box : dlg.findChildren<QCheckBox*>())
        all << box;
    // At least seven widgets means at least three check boxes are covered.
    QVERIFY(all.size() >= 7);
    auto enabled = [](const QList<QWidget*>& widgets) {
        QList<bool> states;
        for (QWidget* f : widgets)
            states << f->isEnabled();
        return states;
    };
    const QList<bool> on(all.size(), true), off(all.size(), false);
    QCOMPARE(enabled(all), on);
    // Ctrl+click on the selected line clears the selection, which turns every field off.
    clickLine(list, "Aardwolf", Qt::ControlModifier);
    QCOMPARE(selectedText(list), QString());
    QCOMPARE(enabled(all), off);
    clickLine(list, "Zork");
    QCOMPARE(enabled(all), on);
    ModalScript script;
    script.then(ModalScript::enter());
    // Delete removes Zork, the selected world, and leaves nothing selected, so the fields go off
    // again.
    clickButton(&dlg, "Delete");
    VERIFY_SCRIPT(script);
    QCOMPARE(enabled(all), off);
    // An empty list opens with every field off, the switches included.
    CMudDoc empty(CMudDoc::Environment{m_ui.get(), {}, {}});
    empty.OnNewDocument();
    // The dialog is never shown; the enabled state is read from the widgets alone.
    CWorldListDlg none(nullptr, empty, *m_ui, false, 0);
    QList<QWidget*> noneFields;
    for (QLineEdit* e : none.findChildren<QLineEdit*>())
        noneFields << e;
    for (QCheckBox* box : none.findChildren<QCheckBox*>())
        noneFields << box;
    for (QPlainTextEdit* box : none.findChildren<QPlainTextEdit*>())
        noneFields << box;
    QCOMPARE(enabled(noneFields), QList<bool>(noneFields.size(), false));
}

void WorldListDlgTest::refusedPortKeepsTheSelectionWhenAnotherWorldIsClicked() {
    CWorldListDlg dlg(nullptr, *m_doc, *m_ui, true, 0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto* list = dlg.findChild<QListWidget*>();
    ModalScript script;
    script.then(ModalScript::type("Fresh")).then(ModalScript::enter());
    clickButton(&dlg, "Add");
    // The click is refused with the range warning because Fresh's port is still 0, so the
    // selection stays on Fresh.
    clickLine(list, "Zork");
    VERIFY_SCRIPT(script);
    QCOMPARE(script.seen.last(), QString("Tarn32: Please enter an integer between 1 and 65535."));
    QCOMPARE(selectedText(list), QString("Fresh"));
    QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(port(&dlg)));
    QCOMPARE(port(&dlg)->selectedText(), QString("0"));
    // Typing over it, the click now moves on and the port is kept.
    QTest::keyClicks(port(&dlg), "4001");
    // Once the port is valid, the same click saves 4001 to Fresh and then moves to Zork.
    clickLine(list, "Zork");
    QCOMPARE(selectedText(list), QString("Zork"));
    QCOMPARE(host(&dlg)->text(), QString("zork.example"));
    QCOMPARE(m_doc->FindWorld("Fresh", 0)->m_port, 4001);
}

// Two worlds of one name (old lists may hold them): the line clicked is the
// world shown, changed and deleted, and the dialog opens on the window's
// world of that name.
void WorldListDlgTest::worldsOfOneNameAreEditedByTheirLine() {
    // Every world added here is named localhost and differs only in host and port.
    auto add = [&](const char* host, std::uint16_t port) {
        auto w = std::make_shared<CWorld>();
        w->m_name = "localhost";
        w->m_host = host;
        w->m_port = port;
        m_doc->AddWorld(w);
        return w;
    };
    const auto trusted = add("first.example", 4000);
    const auto second = add("second.example", 5000);
    // The last argument is the world to open on, which wins over the stored index 0: the dialog
    // opens on row 2, the second localhost.
    CWorldListDlg dlg(nullptr, *m_doc, *m_ui, false, 0, second.get());
    dlg.show();
    auto* list = dlg.findChild<QListWidget*>();
    // Lines are in name order, and the two localhost worlds keep the order they were added in.
    QCOMPARE(lines(list), (QStringList{"Aardwolf", "localhost", "localhost", "Zork"}));
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(port(&dlg)->text(), QString("5000"));

    auto clickRow = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
    };
    clickRow(1);
    QCOMPARE(port(&dlg)->text(), QString("4000"));
    clickRow(2);
    QCOMPARE(port(&dlg)->text(), QString("5000"));
    // The edit is saved to the world of the line being left, the second localhost, and not to the
    // first world with that name.
    port(&dlg)->setText("5001");
    clickRow(1);
    QCOMPARE(second->m_port, 5001);
    QCOMPARE(trusted->m_port, 4000);
    clickRow(2);
    ModalScript script;
    script.then(ModalScript::enter());
    // Deleting row 2 removes the second localhost; the document keeps Zork, Aardwolf and the first
    // localhost, which sits at index 2.
    clickButton(&dlg, "Delete");
    VERIFY_SCRIPT(script);
    QCOMPARE(m_doc->GetWorldCount(), 3);
    QVERIFY(m_doc->m_worlds[2] == trusted);
    QCOMPARE(trusted->m_host, std::string("first.example"));
}

// The macro supplies the test entry point for this class.
TARN_WIDGET_TEST(WorldListDlgTest)
#include "WorldListDlgTest.moc"
