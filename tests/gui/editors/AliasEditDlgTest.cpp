/*
 * Exercises the alias editor dialog over a three-alias set and a RecordingUi that records help
 * requests. init builds the set, the UI and the dialog, finds the dialog's single list and text
 * box by type, and shows it. Each test drives clicks and keys while ModalScript answers the
 * prompts and message boxes the dialog opens and records what they showed. setContents flattens
 * the set into name=text strings in storage order for comparison, while the list shows the names
 * sorted.
 */
#include "WidgetTest.h"
#include "ModalHelper.h"
#include "RecordingUi.h"

#include "editors/AliasEditDlg.h"
#include "model/Rules.h"

#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

class AliasEditDlgTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnFirstLine();
    void flows_data();
    void flows();
    void lineBreaksAreStoredAsCrLf();
    void emptySetAsksToSelectFirst();

private:
    QStringList setContents() const;

    // The dialog is given a reference to this set, so cleanup destroys the dialog before the set.
    std::unique_ptr<CAliasArray> m_set;
    std::unique_ptr<RecordingUi> m_ui;
    std::unique_ptr<CAliasEditDlg> m_dlg;
    // Found by type in init; valid only while m_dlg lives.
    QListWidget* m_list = nullptr;
    QPlainTextEdit* m_box = nullptr;
};

void AliasEditDlgTest::init() {
    m_set = std::make_unique<CAliasArray>("Default");
    m_set->Add(std::make_unique<CAlias>("kill", "kill the orc"));
    m_set->Add(std::make_unique<CAlias>("drink", "drink water"));
    m_set->Add(std::make_unique<CAlias>("killall", "kill all"));
    m_ui = std::make_unique<RecordingUi>();
    m_dlg = std::make_unique<CAliasEditDlg>(nullptr, *m_set, *m_ui);
    m_list = m_dlg->findChild<QListWidget*>();
    m_box = m_dlg->findChild<QPlainTextEdit*>();
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
}

void AliasEditDlgTest::cleanup() {
    m_dlg.reset();
    m_set.reset();
}

// Storage order, not list order: right after init this gives {"kill=kill the orc", "drink=drink
// water", "killall=kill all"}.
QStringList AliasEditDlgTest::setContents() const {
    QStringList out;
    for (int i = 0; i < m_set->GetCount(); ++i)
        out << QString::fromStdString(m_set->GetAlias(i)->GetName() + "=" +
                                      m_set->GetAlias(i)->m_text);
    return out;
}

void AliasEditDlgTest::opensOnFirstLine() {
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Edit Aliases"));
    // The list is sorted although the set holds kill, drink, killall, and its first line is
    // selected with that alias's text in the box.
    QCOMPARE(lines(m_list), (QStringList{"drink", "kill", "killall"}));
    QCOMPARE(selectedText(m_list), QStringLiteral("drink"));
    QCOMPARE(m_box->toPlainText(), QStringLiteral("drink water"));
    QVERIFY(findButton(m_dlg.get(), "OK")->isDefault());
    // The dialog has no Cancel button, so this lookup must come back null.
    QVERIFY(!findButton(m_dlg.get(), "Cancel"));
    clickButton(m_dlg.get(), "Help");
    // Help asks the UI for topic 9.
    QCOMPARE(m_ui->helpTopics, std::vector<int>{9});
}

// Each row selects "kill", types " now" after its translation, then acts.
void AliasEditDlgTest::flows_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("box");

    // Titles and prompt texts as ModalScript records them, joined with " | " or a newline.
    const QString addPrompt =
        "New: Enter the alias name\nThis is the text you will type to use the alias.";
    const QString taken =
        "Tarn32: An Alias with that name already exists, please choose another name.";
    const QString rename = "Rename World: Rename | kill | To";
    const QStringList edited = {"kill=kill the orc now", "drink=drink water", "killall=kill all"};
    const QStringList untouched = {"kill=kill the orc", "drink=drink water", "killall=kill all"};

    // Moving to another line keeps the typed " now" in "kill" and shows the new line's text.
    QTest::newRow("other line keeps edit")
        << "click:drink" << QStringList{} << QStringList{} << edited << "drink"
        << "drink water";
    // The new alias is appended with empty text and becomes the selected line with an empty box.
    QTest::newRow("add k selects k") << "Add" << QStringList{"type:k"} << QStringList{addPrompt}
                                     << (edited + QStringList{"k="}) << "k"
                                     << "";
    // Names clash regardless of case: "DRINK" is refused, the second answer dismisses the error,
    // and "kill" stays selected with its unsaved edit.
    QTest::newRow("add taken in other case") << "Add" << QStringList{"type:DRINK", "enter"}
                                             << QStringList{addPrompt, taken} << edited << "kill"
                                             << "kill the orc now";
    QTest::newRow("add empty")
        << "Add" << QStringList{"type:", "enter"}
        << QStringList{addPrompt, "Tarn32: You must give a name to an Alias. Operation aborted."}
        << edited << "kill"
        << "kill the orc now";
    QTest::newRow("add cancelled")
        << "Add" << QStringList{"escape"} << QStringList{addPrompt} << edited << "kill"
        << "kill the orc now";
    QTest::newRow("rename") << "Rename" << QStringList{"type:slay"} << QStringList{rename}
                            << QStringList{"slay=kill the orc now", "drink=drink water",
                                           "killall=kill all"}
                            << "slay"
                            << "kill the orc now";
    QTest::newRow("rename to own name in capitals")
        << "Rename" << QStringList{"type:KILL", "enter"} << QStringList{rename, taken} << edited
        << "kill"
        << "kill the orc now";
    // An empty new name is accepted; the stored name becomes empty and no line matches the
    // selection.
    QTest::newRow("rename to empty")
        << "Rename" << QStringList{"type:"} << QStringList{rename}
        << QStringList{"=kill the orc now", "drink=drink water", "killall=kill all"} << ""
        << "kill the orc now";
    // After "kill" is deleted the selection moves to "killall", the line beginning with the
    // deleted name.
    QTest::newRow("delete selects next by prefix")
        << "Delete" << QStringList{"enter"} << QStringList{"Tarn32: Delete Alias kill ?"}
        << QStringList{"drink=drink water", "killall=kill all"} << "killall"
        << "kill all";
    QTest::newRow("delete cancelled keeps typing")
        << "Delete" << QStringList{"escape"} << QStringList{"Tarn32: Delete Alias kill ?"} << edited
        << "kill"
        << "kill the orc now";
    QTest::newRow("ok stores") << "OK" << QStringList{} << QStringList{} << edited << "kill"
                               << "kill the orc now";
    QTest::newRow("double click stores")
        << "dclick:drink" << QStringList{} << QStringList{} << edited << "drink"
        << "drink water";
    // Escape closes the dialog without storing the typed " now".
    QTest::newRow("escape drops unstored edit")
        << "key:escape" << QStringList{} << QStringList{} << untouched << "kill"
        << "kill the orc now";
}

void AliasEditDlgTest::flows() {
    QFETCH(QString, action);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, set);
    QFETCH(QString, selected);
    QFETCH(QString, box);

    // Every row starts from the same state: "kill" selected and " now" typed after its text.
    clickLine(m_list, "kill");
    QCOMPARE(m_box->toPlainText(), QStringLiteral("kill the orc"));
    m_box->moveCursor(QTextCursor::End);
    QTest::keyClicks(m_box, " now");

    // Answers are consumed in order by the modal windows the action opens, and what each showed is
    // collected in seen.
    ModalScript script;
    script.then(answers);
    if (action.startsWith("click:"))
        clickLine(m_list, action.mid(6));
    else if (action.startsWith("dclick:"))
        doubleClickLine(m_list, action.mid(7));
    else if (action == "key:escape")
        QTest::keyClick(m_list, Qt::Key_Escape);
    else
        clickButton(m_dlg.get(), action);
    VERIFY_SCRIPT(script);
    QCOMPARE(script.seen, seen);
    QCOMPARE(setContents(), set);
    QCOMPARE(selectedText(m_list), selected);
    QCOMPARE(m_box->toPlainText(), box);
    // OK, Escape and a double click close the dialog; the buttons that prompt leave it open.
    const bool closes = action == "OK" || action.startsWith("key:") || action.startsWith("dclick:");
    QCOMPARE(m_dlg->isVisible(), !closes);
}

void AliasEditDlgTest::lineBreaksAreStoredAsCrLf() {
    m_box->clear();
    QTest::keyClicks(m_box, "drink water");
    QTest::keyClick(m_box, Qt::Key_Return);
    QTest::keyClicks(m_box, "burp");
    QVERIFY(m_dlg->isVisible());
    QTest::keyClick(m_list, Qt::Key_Return); // Enter outside the box is OK
    QVERIFY(!m_dlg->isVisible());
    // Index 1 is "drink" in storage order; the Return typed in the box is stored as CRLF.
    QCOMPARE(QString::fromStdString(m_set->GetAlias(1)->m_text),
             QStringLiteral("drink water\r\nburp"));
}

void AliasEditDlgTest::emptySetAsksToSelectFirst() {
    CAliasArray empty("x");
    CAliasEditDlg dlg(nullptr, empty, *m_ui);
    dlg.show();
    ModalScript script;
    // Two answers for two message boxes: with an empty set both Delete and Rename only tell the
    // user to select first.
    script.then({"enter", "enter"});
    clickButton(&dlg, "Delete");
    clickButton(&dlg, "Rename");
    VERIFY_SCRIPT(script);
    QCOMPARE(script.seen, (QStringList{"Tarn32: Please select an Alias to delete first.",
                                       "Tarn32: Select an Alias to rename, first."}));
    QCOMPARE(dlg.findChild<QListWidget*>()->count(), 0);
}

TARN_WIDGET_TEST(AliasEditDlgTest)
#include "AliasEditDlgTest.moc"
