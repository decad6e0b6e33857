/*
 * Opens the Character Set dialog modally on a chosen value, clicks radio buttons and then OK or
 * Cancel while it is open, and reads m_characterSet afterwards. Each data row casts its integers
 * to CharacterSet, so the rows rely on 0 being automatic, 1 UTF-8, 2 Windows-1252 and 3 7-bit.
 */
#include "WidgetTest.h"
#include "DialogTestHelpers.h"

#include "shell/CharacterSetDlg.h"

#include <QRadioButton>
#include <QTest>

// "Character Set": opens on the current choice and hands back the one
// picked with OK; Cancel changes nothing.
class CharacterSetDlgTest : public QObject {
    Q_OBJECT

    static QString caption(CharacterSet set) {
        // Radio button text for each set, with the & of its shortcut key, as findButton matches
        // it; a value outside the four gives an empty caption that finds no button.
        switch (set) {
        case CharacterSet::Automatic:
            return "&Automatic (UTF-8, or Windows-1252 where the server uses it)";
        case CharacterSet::Utf8: return "&UTF-8";
        case CharacterSet::Windows1252: return "&Windows-1252";
        case CharacterSet::SevenBit: return "&7-bit (8-bit characters are not shown)";
        }
        return {};
    }

private slots:
    void opensOnTheChoiceAndReturnsThePickedOne_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Each row starts on a different set and moves to a different one, so a result equal to to
        // cannot be the unchanged start.
        QTest::newRow("automatic to 7-bit") << 0 << 3;
        QTest::newRow("7-bit to UTF-8") << 3 << 1;
        QTest::newRow("UTF-8 to Windows-1252") << 1 << 2;
        QTest::newRow("Windows-1252 to automatic") << 2 << 0;
    }
    void opensOnTheChoiceAndReturnsThePickedOne() {
        QFETCH(int, from);
        QFETCH(int, to);
        CCharacterSetDlg dlg;
        dlg.m_characterSet = static_cast<CharacterSet>(from);
        bool checkedOnOpen = false;
        const int result = execAnd(dlg, [&] {
            auto* current = findButton<QRadioButton>(&dlg, caption(dlg.m_characterSet));
            // Read while the dialog is open, before any click changes the selection.
            checkedOnOpen = current && current->isChecked();
            findButton<QRadioButton>(&dlg, caption(static_cast<CharacterSet>(to)))->click();
            findButton(&dlg, "&OK")->click();
        });
        QVERIFY(checkedOnOpen);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(static_cast<int>(dlg.m_characterSet), to);
    }

    void cancelKeepsTheChoice() {
        CCharacterSetDlg dlg;
        dlg.m_characterSet = CharacterSet::Utf8;
        execAnd(dlg, [&] {
            // A different button is clicked before Cancel, so the value kept shows that Cancel
            // discards the click.
            findButton<QRadioButton>(&dlg, caption(CharacterSet::SevenBit))->click();
            findButton(&dlg, "&Cancel")->click();
        });
        QCOMPARE(dlg.m_characterSet, CharacterSet::Utf8);
    }
};

TARN_WIDGET_TEST(CharacterSetDlgTest)
#include "CharacterSetDlgTest.moc"
