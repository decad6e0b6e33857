/*
 * Loads a world list written in Windows-1252 into a CMudDoc, then drives the world list, trigger
 * and macro dialogs against it and checks what each one shows and what gets saved. init writes the
 * EightBitWorldList fixture bytes to a temporary file and opens it, so every test starts from the
 * same document. save writes the document back over that file and returns its bytes. Text that was
 * not touched must save byte for byte as it was read, and typed text is stored as UTF-8. The tests
 * check this by comparing hex dumps against a fixture changed only in the edited field.
 */
#include "WidgetTest.h"
#include "../core/EightBitWorldList.h"
#include "ModalHelper.h"
#include "RecordingUi.h"

#include "editors/MacroEditDlg.h"
#include "editors/TriggerEditDlg.h"
#include "editors/WorldListDlg.h"
#include "model/Rules.h"
#include "model/Trigger.h"
#include "persistence/MudDoc.h"
#include "shell/MacroBar.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A world list an older client wrote in Windows-1252, seen and edited
// through the real dialogs.
class EightBitTextTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void worldListShowsTheCharactersAndSavesOnlyTheEdit();
    void editedNamesAndHostsAreStoredAsUtf8();
    void triggerEditorShowsAndStores();
    void macroTextsShowInTheEditorAndOnTheBar();

private:
    // Saves over the file init wrote and returns its raw bytes. A failed save or read returns a
    // marker string instead, so the hex comparison reports the failure.
    std::string save();
    // The UTF-8 bytes of a string, which is the form the model is expected to hold for edited
    // text.
    static std::string bytes(const QString& utf8) {
        const QByteArray b = utf8.toUtf8();
        return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }
    // Key presses carrying any character; QTest::keyClicks knows Latin-1
    // only.
    static void typeText(QWidget* field, const QString& text) {
        // Sends one key event per character, with the character as the event's text and no key
        // code, so characters outside Latin-1 (a euro sign, a check mark) still reach the widget.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Selecting all and pressing Backspace empties the field, so the new text replaces the old
    // instead of being added to it.
    static void retype(QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, text);
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<RecordingUi> m_ui;
    std::unique_ptr<CMudDoc> m_doc;
};

void EightBitTextTest::init() {
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("WorldLis.mud"));
    const std::string original = EightBitWorldList().bytes();
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(original.data(), static_cast<qint64>(original.size()));
    file.close();
    m_ui = std::make_unique<RecordingUi>();
    m_doc = std::make_unique<CMudDoc>(CMudDoc::Environment{m_ui.get(), {}, {}});
    QVERIFY(m_doc->OnOpenDocument(m_path.toStdString()));
}

void EightBitTextTest::cleanup() {
    // The document was built with a pointer to the recording UI, so it is destroyed first.
    m_doc.reset();
    m_ui.reset();
}

std::string EightBitTextTest::save() {
    if (!m_doc->OnSaveDocument(m_path.toStdString()))
        return "<save failed>";
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    const QByteArray b = file.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

void EightBitTextTest::worldListShowsTheCharactersAndSavesOnlyTheEdit() {
    CWorldListDlg dlg(nullptr, *m_doc, *m_ui, false, 0);
    dlg.show();
    auto* list = dlg.findChild<QListWidget*>();
    const auto edits = dlg.findChildren<QLineEdit*>();
    const auto boxes = dlg.findChildren<QPlainTextEdit*>();
    QCOMPARE(lines(list), QStringList{QStringLiteral("Café € Mud")});
    QCOMPARE(selectedText(list), QStringLiteral("Café € Mud"));
    QCOMPARE(edits.at(0)->text(), QStringLiteral("müd.example"));
    // Bytes that have no character in the code page come back as the control characters with the
    // same numbers. That keeps them distinct, and the save test below expects them written back
    // unchanged.
    QCOMPARE(boxes.at(0)->toPlainText(),
             QStringLiteral("“Old” \u0081\u008D\u008F\u0090\u009D\n© 1996"));
    QCOMPARE(boxes.at(1)->toPlainText(), QStringLiteral("say héllo …\nbow"));
    bool setShown = false;
    for (auto* label : dlg.findChildren<QLabel*>())
        setShown = setShown || label->text() == QStringLiteral("Défense");
    QVERIFY(setShown);

    // Choosing the line again finds the world by its bytes, not by the
    // characters it shows.
    list->setCurrentRow(-1);
    // Clearing the selection first makes this click a real change of row, so the dialog has to
    // look the world up again.
    clickLine(list, QStringLiteral("Café € Mud"));
    QCOMPARE(edits.at(0)->text(), QStringLiteral("müd.example"));
    // The second field is the port. It is the only edit, so the hex comparison proves that every
    // other byte, including the odd ones above, is written back exactly as it was read.
    retype(edits.at(1), QStringLiteral("4001"));
    clickButton(&dlg, QStringLiteral("Exit"));
    QVERIFY(!dlg.isVisible());

    EightBitWorldList expected;
    expected.port = 4001;
    QCOMPARE(QString::fromStdString(Hex(save())), QString::fromStdString(Hex(expected.bytes())));
}

void EightBitTextTest::editedNamesAndHostsAreStoredAsUtf8() {
    CWorldListDlg dlg(nullptr, *m_doc, *m_ui, false, 0);
    dlg.show();
    // Answers the two modal prompts in order: the rename prompt gets the new name and Return, and
    // the delete prompt is escaped.
    ModalScript script;
    script
        .then([](QWidget* prompt) {
            QLineEdit* field = prompt->findChildren<QLineEdit*>().value(0);
            if (!field)
                return;
            typeText(field, QStringLiteral("Café ✓"));
            QTest::keyClick(field, Qt::Key_Return);
        })
        .then(ModalScript::escape());
    retype(dlg.findChildren<QLineEdit*>().at(0), QStringLiteral("hôte.example"));
    clickButton(&dlg, QStringLiteral("Rename"));
    clickButton(&dlg, QStringLiteral("Delete"));
    VERIFY_SCRIPT(script);
    // The delete prompt already names the world by its new name, so the rename took effect before
    // Delete was pressed.
    QCOMPARE(script.seen,
             (QStringList{QStringLiteral("Rename World: Rename | Café € Mud | To"),
                          QStringLiteral("Tarn32: Delete world Café ✓ ?")}));
    clickButton(&dlg, QStringLiteral("Exit"));

    // Escaping the delete prompt kept the world, so it is still the first one.
    const CWorld* world = m_doc->GetWorld(0);
    QCOMPARE(world->m_name, bytes(QStringLiteral("Café ✓")));
    QCOMPARE(world->m_host, bytes(QStringLiteral("hôte.example")));
    QCOMPARE(world->m_description, EightBitWorldList().description);

    EightBitWorldList expected;
    // These are the same UTF-8 bytes that bytes() gives for the typed name and host. Every other
    // byte must match the untouched fixture.
    expected.name = "Caf\xC3\xA9 \xE2\x9C\x93";
    expected.host = "h\xC3\xB4te.example";
    QCOMPARE(QString::fromStdString(Hex(save())), QString::fromStdString(Hex(expected.bytes())));
}

void EightBitTextTest::triggerEditorShowsAndStores() {
    // The literal is split because a hex escape absorbs every hex digit after it, and the f of
    // fense would otherwise become part of the escape.
    auto* set = static_cast<CTriggerArray*>(m_doc->m_triggerSets.FindByName("D\xE9"
                                                                             "fense"));
    QVERIFY(set);
    CTriggerEditDlg dlg(nullptr, *set, *m_ui);
    dlg.show();
    auto* list = dlg.findChild<QListWidget*>();
    auto* output = dlg.findChild<QPlainTextEdit*>();
    auto* sound = dlg.findChild<QLineEdit*>();
    QCOMPARE(lines(list), QStringList{QStringLiteral("naïve *")});
    QCOMPARE(output->toPlainText(), QStringLiteral("say «ok»"));
    QCOMPARE(sound->text(), QStringLiteral("cloche –.wav"));

    output->moveCursor(QTextCursor::End);
    typeText(output, QStringLiteral(" ✓"));
    clickButton(&dlg, QStringLiteral("OK"));

    // The pattern and the sound file were not edited, so they keep their 8-bit bytes. Only the
    // response, which was typed into, becomes UTF-8.
    const auto* trigger = static_cast<const CTrigger*>(set->GetAt(0));
    QCOMPARE(trigger->GetName(), EightBitWorldList().pattern);
    QCOMPARE(trigger->m_response, bytes(QStringLiteral("say «ok» ✓")));
    QCOMPARE(trigger->m_soundFile, EightBitWorldList().sound);
}

void EightBitTextTest::macroTextsShowInTheEditorAndOnTheBar() {
    auto* macros = static_cast<CMacroArray*>(m_doc->m_macroSets.FindByName("Default"));
    QVERIFY(macros);
    {
        CMacroEditDlg dlg(nullptr, *macros, *m_ui);
        dlg.show();
        auto* f1 = dlg.findChild<QPlainTextEdit*>(QStringLiteral("F1"));
        QVERIFY(f1);
        QCOMPARE(f1->toPlainText(), QStringLiteral("cast «feu»"));
        typeText(dlg.findChild<QPlainTextEdit*>(QStringLiteral("F2")), QStringLiteral("fuir →"));
        clickButton(&dlg, QStringLiteral("OK"));
    }
    EightBitWorldList expected;
    // Only the second macro (F2) was typed into, so it alone is expected as UTF-8.
    expected.macros[1] = "fuir \xE2\x86\x92";
    QCOMPARE(QString::fromStdString(Hex(save())), QString::fromStdString(Hex(expected.bytes())));

    CMacroBar bar;
    std::array<std::string, 10> captions;
    captions[0] = EightBitWorldList().macros[0];
    // The bar decodes 8-bit captions itself. The expected text shows a byte with no character as
    // the control character with the same number, and a lone ampersand doubled, since Qt treats a
    // single one in button text as a shortcut mark.
    captions[1] = "\x80uro & \x81";
    bar.SetCaptions(captions);
    QCOMPARE(bar.findChild<QPushButton*>(QStringLiteral("macro1"))->text(),
             QStringLiteral("cast «feu»"));
    QCOMPARE(bar.findChild<QPushButton*>(QStringLiteral("macro2"))->text(),
             QStringLiteral("€uro && \u0081"));
}

TARN_WIDGET_TEST(EightBitTextTest)
#include "EightBitTextTest.moc"
