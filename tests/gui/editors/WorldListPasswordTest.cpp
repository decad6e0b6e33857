/*
 * Tests the world list dialog's password field and the password question dialog by driving real
 * widgets against a fake keychain and a recording UI. Each test starts from a fresh document
 * holding one world, Zork, whose connect text holds @{password}, and a keychain holding "hunter2"
 * under that world's name, host and port. Widgets are found by type, position or button label, and
 * the checks look at what the dialog leaves in the document and the keychain once it closes.
 */
#include "WidgetTest.h"
#include "RecordingUi.h"

#include "../core/FakeKeychain.h"

#include "editors/WorldListDlg.h"
#include "keychain/PasswordDlg.h"
#include "persistence/MudDoc.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The world list's "Password" field and the move of a word to the keychain.
class WorldListPasswordTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theFieldShowsHidesAndKeepsThePassword();
    void withoutAKeychainTheFieldIsOffAndSaysWhy();
    void theLastOrTheSelectedWordMoves();
    void theQuestionOffersRememberOnlyWhenItCan();

private:
    PasswordField* field(QWidget* dlg) const { return dlg->findChild<PasswordField*>(); }
    QPlainTextEdit* connectBox(QWidget* dlg) const {
        // The connect box is taken as the second plain-text editor found, so adding or reordering
        // such editors in the dialog changes which widget this returns.
        return dlg->findChildren<QPlainTextEdit*>().at(1);
    }
    QPushButton* moveButton(QWidget* dlg) const {
        // The move button is picked by the word "keychain" in its label; null comes back when no
        // label has it, which the first move test checks before clicking.
        for (auto* b : dlg->findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral("keychain")))
                return b;
        return nullptr;
    }

    std::unique_ptr<RecordingUi> m_ui;
    std::unique_ptr<CMudDoc> m_doc;
    // Held by value and replaced in init, so a state such as Locked set by one test does not carry
    // into the next.
    FakeKeychain m_keychain;
};

void WorldListPasswordTest::init() {
    m_ui = std::make_unique<RecordingUi>();
    m_doc = std::make_unique<CMudDoc>(CMudDoc::Environment{m_ui.get(), {}, {}});
    m_doc->OnNewDocument();
    auto w = std::make_shared<CWorld>();
    w->m_name = "Zork";
    w->m_host = "zork.example";
    w->m_port = 4000;
    w->m_connectText = "connect bob @{password}";
    m_doc->AddWorld(w);
    // A fresh fake drops the entries and state left by the previous test before the entry below is
    // added.
    m_keychain = FakeKeychain();
    // The key must be built from the same name, host and port as the world above, or the dialog
    // would not find "hunter2".
    m_keychain.entries[KeychainEntryName({"Zork", "zork.example", 4000})] = "hunter2";
}

void WorldListPasswordTest::cleanup() {
    // The document keeps the raw UI pointer given in its Environment, so it is released before the
    // UI.
    m_doc.reset();
    m_ui.reset();
}

void WorldListPasswordTest::theFieldShowsHidesAndKeepsThePassword() {
    CWorldListDlg dlg(nullptr, *m_doc, *m_ui, false, 0, nullptr, &m_keychain);
    PasswordField* f = field(&dlg);
    QVERIFY(f);
    QVERIFY(f->isEnabled());
    QCOMPARE(f->edit()->echoMode(), QLineEdit::Password);
    QCOMPARE(f->edit()->text(), QStringLiteral("hunter2"));
    // The connect text shows the password's place masked.
    QCOMPARE(connectBox(&dlg)->toPlainText(), QStringLiteral("connect bob ********"));
    f->showButton()->click();
    QCOMPARE(f->edit()->echoMode(), QLineEdit::Normal);
    f->showButton()->click();
    QCOMPARE(f->edit()->echoMode(), QLineEdit::Password);

    f->edit()->selectAll();
    QTest::keyClicks(f->edit(), QStringLiteral("s3cret"));
    // Even on reject the typed password reaches the keychain, while the stored connect text keeps
    // its placeholder.
    dlg.reject();
    QCOMPARE(m_keychain.entries[KeychainEntryName({"Zork", "zork.example", 4000})],
             std::string("s3cret"));
    QCOMPARE(m_doc->m_worlds[0]->m_connectText, std::string("connect bob @{password}"));
}

void WorldListPasswordTest::withoutAKeychainTheFieldIsOffAndSaysWhy() {
    // Both states must disable the field, leave it empty and name the state's text in the
    // placeholder.
    for (KeychainResult state : {KeychainResult::Locked, KeychainResult::NoKeychain}) {
        m_keychain.state = state;
        CWorldListDlg dlg(nullptr, *m_doc, *m_ui, false, 0, nullptr, &m_keychain);
        QVERIFY(!field(&dlg)->isEnabled());
        QVERIFY(field(&dlg)->edit()->text().isEmpty());
        QVERIFY2(field(&dlg)->edit()->placeholderText().contains(
                     QString::fromStdString(KeychainResultText(state))),
                 qPrintable(field(&dlg)->edit()->placeholderText()));
    }
    // No keychain at all.
    CWorldListDlg none(nullptr, *m_doc, *m_ui, false, 0, nullptr, nullptr);
    // A null keychain pointer disables the field as well.
    QVERIFY(!field(&none)->isEnabled());
}

void WorldListPasswordTest::theLastOrTheSelectedWordMoves() {
    // The password sits inline as the last word and the keychain is empty, so the move has to
    // create the entry.
    m_doc->m_worlds[0]->m_connectText = "connect bob hunter2";
    m_keychain.entries.clear();
    {
        CWorldListDlg dlg(nullptr, *m_doc, *m_ui, false, 0, nullptr, &m_keychain);
        QPushButton* move = moveButton(&dlg);
        QVERIFY(move);
        QCOMPARE(move->text(), QStringLiteral("Move the last word to the &keychain"));
        move->click();
        QCOMPARE(connectBox(&dlg)->toPlainText(), QStringLiteral("connect bob ********"));
        QCOMPARE(field(&dlg)->edit()->text(), QStringLiteral("hunter2"));
    }
    // The document only gets the placeholder once the dialog above is destroyed at the end of its
    // block.
    QCOMPARE(m_doc->m_worlds[0]->m_connectText, std::string("connect bob @{password}"));
    QCOMPARE(m_keychain.entries[KeychainEntryName({"Zork", "zork.example", 4000})],
             std::string("hunter2"));

    // A word the player selects goes instead of the last.
    m_doc->m_worlds[0]->m_connectText = "sesame\r\nconnect bob";
    m_keychain.entries.clear();
    CWorldListDlg dlg(nullptr, *m_doc, *m_ui, false, 0, nullptr, &m_keychain);
    QTextCursor cursor = connectBox(&dlg)->textCursor();
    // Positions 1 to 4 select only "esa" inside "sesame", yet the whole word "sesame" moves, so a
    // partial selection widens to its word.
    cursor.setPosition(1);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    connectBox(&dlg)->setTextCursor(cursor);
    moveButton(&dlg)->click();
    // The line break stays \r\n and the words after it are untouched.
    QCOMPARE(m_doc->m_worlds[0]->m_connectText, std::string("@{password}\r\nconnect bob"));
    QCOMPARE(m_keychain.entries[KeychainEntryName({"Zork", "zork.example", 4000})],
             std::string("sesame"));
}

void WorldListPasswordTest::theQuestionOffersRememberOnlyWhenItCan() {
    for (bool can : {true, false}) {
        // The flag alone decides whether "remember" starts checked and can be changed.
        PasswordDlg dlg(nullptr, QStringLiteral("Zork"), can);
        QCOMPARE(dlg.remember()->isChecked(), can);
        QCOMPARE(dlg.remember()->isEnabled(), can);
        QCOMPARE(dlg.field()->edit()->echoMode(), QLineEdit::Password);
        QCOMPARE(dlg.remember()->text(), QStringLiteral("&Remember in the keychain"));
    }
}

TARN_WIDGET_TEST(WorldListPasswordTest)
#include "WorldListPasswordTest.moc"
