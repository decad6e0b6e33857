/*
 * Tests the trigger editor dialog, which edits a set of triggers in place. The list shows triggers
 * sorted by name while the set keeps its own order. The dialog holds the selected trigger's
 * response, sound file and extra matching options in fields, and it stores them back into the
 * trigger when the selection changes or OK is pressed. init builds a two-trigger set and opens a
 * dialog on it before every test function and row, and it caches the list, output box and sound
 * field. Modal message boxes and prompts are answered by ModalScript steps queued before the
 * action, and setContents flattens the set so its stored state can be compared.
 */
#include "WidgetTest.h"
#include "ModalHelper.h"
#include "RecordingUi.h"

#include "editors/TriggerEditDlg.h"
#include "model/Trigger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TriggerEditDlgTest : public QObject {
    Q_OBJECT
private slots:
    // Qt's own widget dialogs replace native file dialogs, so the script can find the file
    // dialog's child widgets and drive them by key.
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void init();
    void cleanup();
    void opensOnFirstTriggerOfTheSet();
    void flows_data();
    void flows();
    void addPutsFocusInOutputBox();
    void deleteWithoutSelectionAndToEmpty();
    void browse_data();
    void browse();
    void testPlaysOnlyExistingFiles();
    void enterInOutputBoxStartsALine();
    void extraFieldsAreStored();
    void anExpressionThatDoesNotCompileIsRefused();

private:
    QStringList setContents() const;
    // Finds a child by accessible name. It returns null when none matches.
    template <class T>
    T* named(const QString& name) const {
        for (T* w : m_dlg->findChildren<T*>())
            if (w->accessibleName() == name)
                return w;
        return nullptr;
    }
    // Mnemonic ampersands are stripped, so "&Gag" matches "Gag".
    QCheckBox* box(const QString& text) const {
        for (QCheckBox* w : m_dlg->findChildren<QCheckBox*>())
            if (w->text().remove('&') == text)
                return w;
        return nullptr;
    }

    std::unique_ptr<CTriggerArray> m_set;
    std::unique_ptr<RecordingUi> m_ui;
    // The dialog pointers below are first children of each type, taken once in init from the fresh
    // dialog.
    std::unique_ptr<CTriggerEditDlg> m_dlg;
    QListWidget* m_list = nullptr;
    QPlainTextEdit* m_output = nullptr;
    QLineEdit* m_sound = nullptr;
};

void TriggerEditDlgTest::init() {
    m_set = std::make_unique<CTriggerArray>("Default");
    // In set order "zap you" comes first although it sorts last.
    m_set->Add(std::make_unique<CTrigger>("zap you", "flee", "zap.wav"));
    m_set->Add(std::make_unique<CTrigger>("* hungry", "eat", ""));
    m_ui = std::make_unique<RecordingUi>();
    // The dialog opens on set index 0, "zap you", even though the sorted list shows "* hungry"
    // first.
    m_dlg = std::make_unique<CTriggerEditDlg>(nullptr, *m_set, *m_ui);
    m_list = m_dlg->findChild<QListWidget*>();
    m_output = m_dlg->findChild<QPlainTextEdit*>();
    m_sound = m_dlg->findChild<QLineEdit*>();
    m_dlg->show();
    // Waiting until the window is exposed lets later clicks and keys reach real widgets.
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
}

void TriggerEditDlgTest::cleanup() {
    // The dialog is destroyed before the set it was built on.
    m_dlg.reset();
    m_set.reset();
}

QStringList TriggerEditDlgTest::setContents() const {
    QStringList out;
    for (int i = 0; i < m_set->GetCount(); ++i) {
        const CTrigger* t = m_set->GetTrigger(i);
        // Each trigger becomes "name=response|sound" in set order, for example "zap
        // you=flee|zap.wav" or "* hungry=eat|".
        out << QString::fromStdString(t->GetName() + "=" + t->m_response + "|" + t->m_soundFile);
    }
    return out;
}

void TriggerEditDlgTest::opensOnFirstTriggerOfTheSet() {
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Triggers"));
    QCOMPARE(lines(m_list), (QStringList{"* hungry", "zap you"}));
    QCOMPARE(selectedText(m_list), QStringLiteral("zap you"));
    QCOMPARE(m_output->toPlainText(), QStringLiteral("flee"));
    QCOMPARE(m_sound->text(), QStringLiteral("zap.wav"));
    QVERIFY(findButton(m_dlg.get(), "OK")->isDefault());
    // This dialog has no Cancel button. Escape is the only way to leave without storing.
    QVERIFY(!findButton(m_dlg.get(), "Cancel"));
    clickButton(m_dlg.get(), "Help");
    // Help goes to the recording UI as topic 5, so no help window opens.
    QCOMPARE(m_ui->helpTopics, std::vector<int>{5});
}

void TriggerEditDlgTest::flows_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("box");

    const QString prompt = "New: Enter the text that will cause the trigger to be activated.";
    // Every row first appends " now" to the output box. "edited" is the set after that change is
    // stored into "zap you".
    const QStringList edited = {"zap you=flee now|zap.wav", "* hungry=eat|"};
    const QStringList untouched = {"zap you=flee|zap.wav", "* hungry=eat|"};

    QTest::newRow("other line keeps edit")
        << "click:* hungry" << QStringList{} << QStringList{} << edited << "* hungry"
        << "eat";
    // Add stores the pending edit first, then appends "look" with empty response and sound and
    // selects it.
    QTest::newRow("add keeps edit") << "Add" << QStringList{"type:look"} << QStringList{prompt}
                                    << (edited + QStringList{"look=|"}) << "look"
                                    << "";
    // A name taken in other case is refused with a message. The edit was still stored, and the
    // selection and box stay on "zap you".
    QTest::newRow("add taken in other case")
        << "Add" << QStringList{"type:ZAP YOU", "enter"}
        << QStringList{prompt, "Tarn32: That trigger already exists."} << edited << "zap you"
        << "flee now";
    // An empty name adds nothing and shows no message.
    QTest::newRow("add empty") << "Add" << QStringList{"type:"} << QStringList{prompt} << edited
                               << "zap you"
                               << "flee now";
    QTest::newRow("add cancelled")
        << "Add" << QStringList{"escape"} << QStringList{prompt} << edited << "zap you"
        << "flee now";
    // Delete removes the selected trigger with no confirmation and moves to "* hungry".
    QTest::newRow("delete asks nothing")
        << "Delete" << QStringList{} << QStringList{} << QStringList{"* hungry=eat|"} << "* hungry"
        << "eat";
    QTest::newRow("ok stores") << "OK" << QStringList{} << QStringList{} << edited << "zap you"
                               << "flee now";
    // Return in the sound field presses the default OK, which stores the edit and closes.
    QTest::newRow("enter stores") << "key:enter" << QStringList{} << QStringList{} << edited
                                  << "zap you"
                                  << "flee now";
    // Escape closes without storing, so the set is untouched while the hidden box still shows the
    // edit.
    QTest::newRow("escape drops unstored edit")
        << "key:escape" << QStringList{} << QStringList{} << untouched << "zap you"
        << "flee now";
}

void TriggerEditDlgTest::flows() {
    QFETCH(QString, action);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, set);
    QFETCH(QString, selected);
    QFETCH(QString, box);

    // The cursor is put at the end so " now" is appended to "flee" and not placed before it.
    m_output->moveCursor(QTextCursor::End);
    QTest::keyClicks(m_output, " now");
    ModalScript script;
    script.then(answers);
    if (action.startsWith("click:"))
        clickLine(m_list, action.mid(6));
    else if (action == "key:enter")
        QTest::keyClick(m_sound, Qt::Key_Return);
    else if (action == "key:escape")
        QTest::keyClick(m_list, Qt::Key_Escape);
    else
        clickButton(m_dlg.get(), action);
    VERIFY_SCRIPT(script);
    QCOMPARE(script.seen, seen);
    QCOMPARE(setContents(), set);
    QCOMPARE(selectedText(m_list), selected);
    QCOMPARE(m_output->toPlainText(), box);
    // Only OK and the two key actions close the dialog. Clicks, Add and Delete leave it open.
    const bool closes = action == "OK" || action.startsWith("key:");
    QCOMPARE(m_dlg->isVisible(), !closes);
}

void TriggerEditDlgTest::addPutsFocusInOutputBox() {
    // Alt mnemonics only reach an active window, so the test waits for activation.
    m_dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    ModalScript script;
    script.then(ModalScript::type("look"));
    QTest::keyClick(m_dlg.get(), Qt::Key_A, Qt::AltModifier);
    VERIFY_SCRIPT(script);
    QCOMPARE(selectedText(m_list), QStringLiteral("look"));
    // After Add the focus lands in the output box, ready to type the response.
    QCOMPARE(m_dlg->focusWidget(), static_cast<QWidget*>(m_output));
    QCOMPARE(m_sound->text(), QString());
}

void TriggerEditDlgTest::deleteWithoutSelectionAndToEmpty() {
    // Ctrl-click on the selected line leaves nothing selected.
    clickLine(m_list, "zap you", Qt::ControlModifier); // deselects
    QVERIFY(m_list->selectedItems().isEmpty());
    ModalScript script;
    script.then(ModalScript::enter());
    clickButton(m_dlg.get(), "Delete");
    // This waits for the script to finish before checking that nothing was deleted.
    QTRY_VERIFY(script.done());
    QCOMPARE(script.seen, QStringList{"Tarn32: Select a trigger, then hit delete"});
    QCOMPARE(m_set->GetCount(), 2);
    // After the refused delete, "zap you" is again the selected line.
    QCOMPARE(selectedText(m_list), QStringLiteral("zap you"));

    auto fieldsOn = [&] {
        QList<bool> on;
        for (QWidget* w : QList<QWidget*>{m_output, m_sound, findButton(m_dlg.get(), "Browse"),
                                          findButton(m_dlg.get(), "Test")})
            on << w->isEnabled();
        return on;
    };
    // The output box, sound field, Browse and Test are enabled while a trigger is shown, and all
    // four are disabled once the set is empty.
    QCOMPARE(fieldsOn(), QList<bool>(4, true));
    clickButton(m_dlg.get(), "Delete");
    QCOMPARE(m_output->toPlainText(), QStringLiteral("eat"));
    QCOMPARE(fieldsOn(), QList<bool>(4, true));
    clickButton(m_dlg.get(), "Delete");
    QCOMPARE(m_set->GetCount(), 0);
    QCOMPARE(m_list->count(), 0);
    // The last trigger is gone and its response and sound with it.
    QCOMPARE(m_output->toPlainText(), QString());
    QCOMPARE(m_sound->text(), QString());
    QCOMPARE(fieldsOn(), QList<bool>(4, false));

    script.then(ModalScript::enter());
    // Delete on an empty list shows the same message again, so the record holds it twice.
    clickButton(m_dlg.get(), "Delete");
    VERIFY_SCRIPT(script);
    QCOMPARE(script.seen, (QStringList{"Tarn32: Select a trigger, then hit delete",
                                       "Tarn32: Select a trigger, then hit delete"}));
}

void TriggerEditDlgTest::browse_data() {
    QTest::addColumn<QString>("startSound");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("startName");

    // startName is what the file dialog's name field shows first. An empty sound field gives
    // "*.wav", while a set field gives that file name.
    QTest::newRow("empty field starts at *.wav") << "" << true << "*.wav";
    QTest::newRow("escape keeps the sound") << "" << false << "*.wav";
    QTest::newRow("field's file first") << "old.wav" << true << "old.wav";
}

void TriggerEditDlgTest::browse() {
    QFETCH(QString, startSound);
    QFETCH(bool, choose);
    QFETCH(QString, startName);

    QTemporaryDir dir;
    const QString wav = dir.filePath("bell.wav");
    // Opening for writing creates an empty bell.wav, so choosing a file that exists is accepted.
    QFile(wav).open(QIODevice::WriteOnly);
    m_sound->setText(startSound);

    QString shownName;
    QStringList filters;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        // A window that is not a file dialog is escaped, which leaves the filters empty so the
        // filter check fails.
        if (!fd) {
            QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        filters = fd->nameFilters();
        // The name field is looked up by object name. Without it shownName stays empty and the row
        // fails.
        auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
        if (name)
            shownName = name->text();
        if (choose && name) {
            name->clear();
            QTest::keyClicks(name, wav);
            QTest::keyClick(name, Qt::Key_Return);
        } else {
            QTest::keyClick(fd, Qt::Key_Escape);
        }
    });
    clickButton(m_dlg.get(), "Browse");
    VERIFY_SCRIPT(script);
    QCOMPARE(filters, QStringList{"Wave Files (*.wav)"});
    QCOMPARE(shownName, startName);
    QCOMPARE(m_sound->text(), choose ? wav : startSound);
    // The trigger gets the file when the fields are stored.
    QCOMPARE(QString::fromStdString(m_set->GetTrigger(0)->m_soundFile), QStringLiteral("zap.wav"));
    clickButton(m_dlg.get(), "OK");
    // When nothing is chosen, OK stores the field as it stood, so "" or "old.wav" replaces
    // "zap.wav".
    QCOMPARE(QString::fromStdString(m_set->GetTrigger(0)->m_soundFile), choose ? wav : startSound);
}

void TriggerEditDlgTest::testPlaysOnlyExistingFiles() {
    QTemporaryDir dir;
    const QString wav = dir.filePath("bell.wav");
    QFile(wav).open(QIODevice::WriteOnly);

    m_sound->clear();
    // An empty sound field plays nothing and shows no message.
    clickButton(m_dlg.get(), "Test");
    QVERIFY(m_ui->sounds.empty());

    ModalScript script;
    script.then(ModalScript::enter());
    // A path that does not exist brings up a message instead of a play request.
    m_sound->setText(dir.filePath("missing.wav"));
    clickButton(m_dlg.get(), "Test");
    VERIFY_SCRIPT(script);
    QCOMPARE(script.seen, QStringList{"Tarn32: Couldn't find specified sound file."});

    m_sound->setText(wav);
    m_dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    QTest::keyClick(m_dlg.get(), Qt::Key_T, Qt::AltModifier);
    // A mnemonic presses its button after a short animation.
    QTRY_COMPARE(m_ui->sounds, std::vector<std::string>{wav.toStdString()});
}

void TriggerEditDlgTest::enterInOutputBoxStartsALine() {
    m_output->moveCursor(QTextCursor::End);
    // Return in the multi-line output box adds a line and does not press the default OK.
    QTest::keyClick(m_output, Qt::Key_Return);
    QTest::keyClicks(m_output, "say hi");
    QVERIFY(m_dlg->isVisible());
    clickLine(m_list, "* hungry");
    QCOMPARE(QString::fromStdString(m_set->GetTrigger(0)->m_response),
             QStringLiteral("flee\r\nsay hi"));
    clickLine(m_list, "zap you");
    QCOMPARE(m_output->toPlainText(), QStringLiteral("flee\nsay hi"));
}


void TriggerEditDlgTest::extraFieldsAreStored() {
    // The extra fields have no distinct types, so they are found by accessible name. The QVERIFY
    // then fails if a name is missing.
    auto* match = named<QComboBox>("Match");
    auto* foreground = named<QComboBox>("Highlight foreground");
    auto* substitution = named<QLineEdit>("Substitute text");
    auto* variable = named<QLineEdit>("Set variable");
    auto* value = named<QLineEdit>("Variable value");
    QVERIFY(match && foreground && substitution && variable && value);
    QCOMPARE(match->currentText(), QStringLiteral("Words"));
    for (const char* text : {"Case sensitive", "Gag", "Whole line", "Substitute", "Stop"})
        QVERIFY2(box(text) && !box(text)->isChecked(), text);

    match->setCurrentIndex(match->findText("Regular expression"));
    for (const char* text : {"Case sensitive", "Gag", "Whole line", "Substitute", "Stop"})
        box(text)->setChecked(true);
    foreground->setCurrentIndex(foreground->findText("Yellow"));
    substitution->setText("ZAP");
    variable->setText("last");
    value->setText("zapped");
    // Moving to another line stores the extra fields into "zap you", which is set index 0.
    clickLine(m_list, "* hungry");

    TriggerExtras expected;
    expected.kind = TriggerMatchKind::RegularExpression;
    expected.caseSensitive = expected.gag = expected.highlightWholeLine = true;
    expected.substitute = expected.stop = true;
    // Yellow in the foreground list is expected to be palette colour 3.
    expected.highlightForeground = {RuleColour::Kind::Palette, 3};
    expected.substitution = "ZAP";
    expected.setVariable = "last";
    expected.variableValue = "zapped";
    // The whole extras struct is compared, so a field that was not stored fails the check.
    QVERIFY(m_set->GetTrigger(0)->m_extras == expected);
    // The other trigger shows its own (default) fields, and back again.
    QCOMPARE(match->currentText(), QStringLiteral("Words"));
    QVERIFY(!box("Gag")->isChecked());
    clickLine(m_list, "zap you");
    QCOMPARE(match->currentText(), QStringLiteral("Regular expression"));
    QCOMPARE(foreground->currentText(), QStringLiteral("Yellow"));
    QCOMPARE(substitution->text(), QStringLiteral("ZAP"));
}

void TriggerEditDlgTest::anExpressionThatDoesNotCompileIsRefused() {
    clickLine(m_list, "* hungry");
    auto* match = named<QComboBox>("Match");
    // As a regular expression "* hungry" begins with a quantifier, so it cannot compile.
    match->setCurrentIndex(match->findText("Regular expression"));
    box("Gag")->setChecked(true);
    {
        // Its own scope: a finished script must not see the next box.
        ModalScript script;
        script.then(QStringList{"enter"});
        clickButton(m_dlg.get(), "OK");
        VERIFY_SCRIPT(script);
        QCOMPARE(script.seen.size(), 1);
        QVERIFY2(
            script.seen[0].contains("quantifier does not follow a repeatable item at position 0"),
            qPrintable(script.seen[0]));
    }
    QVERIFY(m_dlg->isVisible());
    // Index 1 in set order is "* hungry", and its extras stay at their defaults after the refusal.
    QVERIFY(m_set->GetTrigger(1)->m_extras.IsDefault());

    // Leaving for another trigger is refused the same way; the fields stay.
    ModalScript again;
    again.then(QStringList{"enter"});
    clickLine(m_list, "zap you");
    VERIFY_SCRIPT(again);
    // The selection goes back to "* hungry" only after the message closes, so the check retries
    // until it does.
    QTRY_COMPARE(selectedText(m_list), QStringLiteral("* hungry"));
    QCOMPARE(match->currentText(), QStringLiteral("Regular expression"));
    QVERIFY(m_set->GetTrigger(1)->m_extras.IsDefault());

    // As words it is stored.
    match->setCurrentIndex(match->findText("Words"));
    clickButton(m_dlg.get(), "OK");
    QVERIFY(!m_dlg->isVisible());
    // Switching back to Words lets OK store and close, and the Gag setting checked earlier is
    // kept.
    QVERIFY(m_set->GetTrigger(1)->m_extras.gag);
}

TARN_WIDGET_TEST(TriggerEditDlgTest)
#include "TriggerEditDlgTest.moc"
