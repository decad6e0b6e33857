/*
 * Drives the name prompt dialog through its modal run and checks its answers, its title and prompt
 * text, its mnemonics and its layout. Each table-driven slot reads a row with QFETCH and queues a
 * script step on a ModalScript before the blocking call that opens the dialog. The step then runs
 * against the dialog's widget and ends it by key or by button. The checks afterwards read the
 * script's record of what it saw and the std::optional answer. That answer is empty when the
 * prompt was cancelled.
 */
#include "WidgetTest.h"
#include "ModalHelper.h"

#include "editors/NameDlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <optional>

class NameDlgTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls each _data slot to build a table, then runs the slot of the same name once per
    // row.
    void newName_data();
    void newName();
    void rename_data();
    void rename();
    void templateTextBeforeAPromptIsSet();
    void promptIsShownOnItsOwnLines_data();
    void promptIsShownOnItsOwnLines();
};

namespace {
// How a prompt is ended in a row of the tables.
enum class End { Enter, Escape, ClickOk, ClickCancel, AltO };
} // namespace
// Registering End as a metatype is what lets it be a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(End)

void NameDlgTest::newName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<End>("end");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("name");

    QTest::newRow("enter") << "Zork" << End::Enter << true << "Zork";
    QTest::newRow("ok button") << "Zork" << End::ClickOk << true << "Zork";
    // Leading and trailing spaces must come back as typed, so the answer is not trimmed.
    QTest::newRow("spaces kept") << "  Zork " << End::Enter << true << "  Zork ";
    // An empty entry still counts as accepted and yields an empty string, not an empty optional.
    QTest::newRow("empty ok") << "" << End::Enter << true << "";
    // For rejected rows the name column is never compared, since the answer has no value.
    QTest::newRow("escape") << "Zork" << End::Escape << false << "";
    QTest::newRow("cancel button") << "Zork" << End::ClickCancel << false << "";
}

void NameDlgTest::newName() {
    QFETCH(QString, typed);
    QFETCH(End, end);
    QFETCH(bool, accepted);
    QFETCH(QString, name);

    ModalScript script;
    // The button text only matters for the click rows. Every other End value is ended by a key
    // before the button is used.
    const char* button = end == End::ClickOk ? "OK" : "Cancel";
    // The step is queued first because askName blocks until the dialog closes, so the step has to
    // act from inside that modal run.
    script.then([&](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>();
        QTest::keyClicks(edit, typed);
        if (end == End::Enter)
            QTest::keyClick(edit, Qt::Key_Return);
        else if (end == End::Escape)
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            ModalScript::click(QString::fromLatin1(button))(w);
    });
    QWidget parent;
    QtNamePrompts prompts(&parent);
    // The title seen by the script is "New", which shows up as the "New: " prefix in the record.
    std::optional<std::string> answer = prompts.askName("Enter a Name for the new world");
    VERIFY_SCRIPT(script);
    QCOMPARE(script.seen, QStringList{"New: Enter a Name for the new world"});
    QCOMPARE(answer.has_value(), accepted);
    if (accepted)
        QCOMPARE(QString::fromStdString(*answer), name);
}

void NameDlgTest::rename_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<End>("end");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("enter") << "Frotz" << End::Enter << true;
    // Alt+O must act as OK, so O is the mnemonic that OK keeps.
    QTest::newRow("alt+o") << "Frotz" << End::AltO << true;
    QTest::newRow("empty") << "" << End::Enter << true;
    QTest::newRow("escape") << "Frotz" << End::Escape << false;
    QTest::newRow("cancel") << "Frotz" << End::ClickCancel << false;
}

void NameDlgTest::rename() {
    QFETCH(QString, typed);
    QFETCH(End, end);
    QFETCH(bool, accepted);

    ModalScript script;
    script.then([&](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>();
        QTest::keyClicks(edit, typed);
        switch (end) {
        case End::Enter:
            QTest::keyClick(edit, Qt::Key_Return);
            break;
        case End::AltO:
            // Alt+O goes to the dialog rather than the line edit, so the mnemonic has to work from
            // the dialog as a whole.
            QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
            break;
        case End::Escape:
            QTest::keyClick(edit, Qt::Key_Escape);
            break;
        default:
            ModalScript::click(QStringLiteral("Cancel"))(w);
        }
    });
    // A null parent is enough here, unlike newName, which gives the prompts a parent widget.
    QtNamePrompts prompts(nullptr);
    auto answer = prompts.askRename("Zork");
    VERIFY_SCRIPT(script);
    QVERIFY(script.seen.front().startsWith(QStringLiteral("Rename World: ")));
    // The dialog must show the old name "Zork" between the "Rename" and "To" texts.
    QVERIFY(script.seen.front().contains(QStringLiteral("Rename | Zork | To")));
    QCOMPARE(answer.has_value(), accepted);
    // Only accepted rows compare the answer. An accepted empty entry must come back as an empty
    // string.
    if (accepted)
        QCOMPARE(QString::fromStdString(*answer), typed);
}

void NameDlgTest::templateTextBeforeAPromptIsSet() {
    // A dialog that is built without a prompt already shows default text and the title "New".
    CNameDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("New"));
    // The prompt carries the field's letter: its first one that OK and
    // Cancel leave free.
    QCOMPARE(dlg.findChild<QLabel*>()->text(), QStringLiteral("&Enter a name for your new world"));
    dlg.setPrompt("Enter the text that will cause the trigger to be activated.");
    QCOMPARE(dlg.findChild<QLabel*>()->text(),
             QStringLiteral("&Enter the text that will cause the trigger to be activated."));
    // Worked cases: "Copy of Zork" skips C and o and marks p. "Tom & Jerry" doubles the literal &
    // so it is not read as a mnemonic, and marks T. "... ok" skips o and marks k.
    const std::pair<const char*, const char*> prompts[] = {
        {"Copy of Zork", "Co&py of Zork"}, {"Tom & Jerry", "&Tom && Jerry"}, {"... ok", "... o&k"}};
    for (const auto& [prompt, shown] : prompts) {
        dlg.setPrompt(prompt);
        QCOMPARE(dlg.findChild<QLabel*>()->text(), QString::fromLatin1(shown));
    }
}

void NameDlgTest::promptIsShownOnItsOwnLines_data() {
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<int>("lines"); // 0: longer than a line, so it wraps
    QTest::newRow("world") << "Enter a Name for the new world" << 1;
    QTest::newRow("trigger") << "Enter the text that will cause the trigger to be activated." << 1;
    QTest::newRow("alias, two lines")
        << "Enter the alias name\nThis is the text you will type to use the alias." << 2;
    QTest::newRow("copy") << "Enter a name for the set you are copying to." << 1;
    // 30 spaces, each replaced by "word ", give a 150-character line, long enough that it wraps.
    QTest::newRow("very long") << QString(30, QLatin1Char(' ')).replace(" ", "word ") << 0;
}

void NameDlgTest::promptIsShownOnItsOwnLines() {
    QFETCH(QString, prompt);
    QFETCH(int, lines);

    int shownHeight = 0, shownWidth = 0, dialogWidth = 0;
    // This starts from the application font only so the variable can be declared. The step
    // replaces it with the label's own metrics.
    QFontMetrics metrics(QApplication::font());
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* label = w->findChild<QLabel*>();
        metrics = label->fontMetrics();
        shownHeight = label->height();
        shownWidth = label->width();
        dialogWidth = w->width();
        // Escape ends the prompt, and the answer from askName is ignored. Only the sizes taken
        // just before it matter.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QWidget parent;
    QtNamePrompts prompts(&parent);
    prompts.askName(prompt.toStdString());
    VERIFY_SCRIPT(script);
    const int lineHeight = metrics.lineSpacing();
    if (lines > 0) {
        // Worked example: with lines = 2 the label must be shorter than 3 line spacings, so the
        // text has not wrapped onto a third line.
        QVERIFY2(shownHeight < (lines + 1) * lineHeight,
                 qPrintable(QStringLiteral("%1 px high, a line is %2").arg(shownHeight).arg(lineHeight)));
        // QFontMetrics::size with no flags keeps the newlines, so this width is the widest of the
        // prompt's own lines.
        QVERIFY(shownWidth >= metrics.size(0, prompt).width());
    } else {
        QVERIFY(shownHeight >= 2 * lineHeight);
        // The dialog is narrower than the unwrapped text, which shows that the label wrapped
        // instead of widening the dialog.
        QVERIFY(dialogWidth < metrics.size(0, prompt).width());
    }
}

TARN_WIDGET_TEST(NameDlgTest)
#include "NameDlgTest.moc"
