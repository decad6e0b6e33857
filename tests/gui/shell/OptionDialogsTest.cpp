/*
 * Checks the sound, wrapping and text colour option dialogs and the colour combo they use, each on
 * its own instance with no main window. The layout tests read titles, group titles and button
 * texts. The other tests set a dialog's public members, open it, and either read which controls
 * are checked or click through it with execAnd, then compare the members after OK or Cancel.
 * Colours are packed 32-bit values built by Rgb, and the colour tests rely on the fixed order of
 * the sixteen colours the dialog offers.
 */
#include "WidgetTest.h"
#include "DialogTestHelpers.h"

#include "display/ColorCombo.h"
#include "shell/SoundSettingsDlg.h"
#include "shell/TextColorDlg.h"
#include "shell/WrapDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTest>

namespace {

// Red goes in the low byte, green in the next and blue in the third, so Rgb(0, 0, 128) is 0x800000
// and Rgb(255, 255, 0) is 0x00FFFF; the dialogs' colour members use the same layout.
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16;
}

// Returns the first push button marked as default among all of the dialog's descendants, or
// nullptr when there is none; soundDialogLayout checks for null with QVERIFY before it reads the
// text.
QPushButton* defaultButton(const QWidget* dialog) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->isDefault())
            return b;
    return nullptr;
}

} // namespace

class OptionDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void soundDialogLayout();
    void soundDialogOkStoresCancelKeeps_data();
    void soundDialogOkStoresCancelKeeps();
    void wrapDialogLayout();
    void wrapDialogOpensAtTheMembers_data();
    void wrapDialogOpensAtTheMembers();
    void wrapDialogReadsTheChoices();
    void wrapDialogCancelKeeps();
    void colourDialogLayout();
    void colourDialogOpensAtTheColours_data();
    void colourDialogOpensAtTheColours();
    void colourDialogOkTakesTheSelection();
    void colourDialogKeepsAColourNotInTheList();
    void colourDialogCancelKeeps();
    void colourComboMapsPositionsToColours();
};

void OptionDialogsTest::soundDialogLayout() {
    CSoundSettingsDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("TARN Sound Settings"));
    // On screen: trigger, bell, connect.
    QList<QCheckBox*> boxes = dlg.findChildren<QCheckBox*>();
    // There must be exactly three check boxes; their order on screen is checked next, by sorting
    // on y.
    QCOMPARE(boxes.size(), 3);
    QStringList order;
    // The dialog is shown before sorting, because the layout sets the boxes' positions, and so
    // their y values, only once the dialog is shown.
    dlg.show();
    std::sort(boxes.begin(), boxes.end(),
              [](QCheckBox* a, QCheckBox* b) { return a->y() < b->y(); });
    for (QCheckBox* box : boxes)
        order << box->text();
    QCOMPARE(order, (QStringList{"Enable &Trigger sounds", "Enable &Bell sound from MUD",
                                 "Enable &Connect sound"}));
    QVERIFY(defaultButton(&dlg));
    QCOMPARE(defaultButton(&dlg)->text(), QStringLiteral("&OK"));
    QVERIFY(findButton(&dlg, "C&ancel"));
}

void OptionDialogsTest::soundDialogOkStoresCancelKeeps_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// The members start with bell on, trigger off and connect on. The step checks that the boxes open
// in that state, toggles bell and trigger, and leaves connect alone. After OK the members read
// bell 0 and trigger 1; after Cancel they keep 1 and 0. Connect is 1 in both cases.
void OptionDialogsTest::soundDialogOkStoresCancelKeeps() {
    QFETCH(bool, ok);
    CSoundSettingsDlg dlg;
    dlg.m_bellSound = 1;
    dlg.m_triggerSounds = 0;
    dlg.m_connectSound = 1;
    int result = execAnd(dlg, [&] {
        QVERIFY(findButton<QCheckBox>(&dlg, "Enable &Bell sound from MUD")->isChecked());
        QVERIFY(!findButton<QCheckBox>(&dlg, "Enable &Trigger sounds")->isChecked());
        QVERIFY(findButton<QCheckBox>(&dlg, "Enable &Connect sound")->isChecked());
        findButton(&dlg, "Enable &Bell sound from MUD")->click();
        findButton(&dlg, "Enable &Trigger sounds")->click();
        findButton(&dlg, ok ? "&OK" : "C&ancel")->click();
    });
    QCOMPARE(result, ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(dlg.m_bellSound, ok ? 0 : 1);
    QCOMPARE(dlg.m_triggerSounds, ok ? 1 : 0);
    QCOMPARE(dlg.m_connectSound, 1);
}

void OptionDialogsTest::wrapDialogLayout() {
    CWrapDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Output window wrapping"));
    QStringList groups;
    for (QGroupBox* box : dlg.findChildren<QGroupBox*>())
        groups << box->title();
    groups.sort();
    QCOMPARE(groups, (QStringList{"Virtual Screen Width", "Wrap to nearest"}));
    for (const char* text : {"&80 columns", "Wrap to &screen", "&Character", "&Word"})
        QVERIFY2(findButton<QRadioButton>(&dlg, text), text);
    QVERIFY(findButton<QCheckBox>(&dlg, "&Indent wrapped lines by 2 spaces"));
    QCOMPARE(defaultButton(&dlg)->text(), QStringLiteral("&OK"));
    QVERIFY(findButton(&dlg, "C&ancel"));
}

void OptionDialogsTest::wrapDialogOpensAtTheMembers_data() {
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("indent");
    QTest::newRow("80 columns, character") << 0 << 0 << 0;
    QTest::newRow("screen, word, indent") << 1 << 1 << 1;
    // A screen value of 2 and a word value of -1 match no button, so both groups open with nothing
    // checked.
    QTest::newRow("outside the groups") << 2 << -1 << 0;
}

void OptionDialogsTest::wrapDialogOpensAtTheMembers() {
    QFETCH(int, screen);
    QFETCH(int, word);
    QFETCH(int, indent);
    CWrapDlg dlg;
    dlg.m_wrapToScreen = screen;
    dlg.m_wordWrap = word;
    dlg.m_indentWrapped = indent;
    dlg.show();
    QCOMPARE(findButton(&dlg, "&80 columns")->isChecked(), screen == 0);
    QCOMPARE(findButton(&dlg, "Wrap to &screen")->isChecked(), screen == 1);
    QCOMPARE(findButton(&dlg, "&Character")->isChecked(), word == 0);
    QCOMPARE(findButton(&dlg, "&Word")->isChecked(), word == 1);
    QCOMPARE(findButton(&dlg, "&Indent wrapped lines by 2 spaces")->isChecked(), indent != 0);
    // OK with nothing touched reads back the positions; a group with no
    // checked button reads -1.
    findButton(&dlg, "&OK")->click();
    // For the third row both of these read -1: 2 and -1 have no button, and a group with nothing
    // checked writes back -1, not the value it was given.
    QCOMPARE(dlg.m_wrapToScreen, screen == 0 || screen == 1 ? screen : -1);
    QCOMPARE(dlg.m_wordWrap, word == 0 || word == 1 ? word : -1);
    QCOMPARE(dlg.m_indentWrapped, indent);
}

void OptionDialogsTest::wrapDialogReadsTheChoices() {
    CWrapDlg dlg;
    dlg.m_wrapToScreen = 7; // outside: nothing checked at first
    int result = execAnd(dlg, [&] {
        findButton(&dlg, "Wrap to &screen")->click();
        findButton(&dlg, "&Word")->click();
        findButton(&dlg, "&Indent wrapped lines by 2 spaces")->click();
        findButton(&dlg, "&OK")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // Each click lands in a group that had nothing checked, or on a box that was clear, so all
    // three members read 1.
    QCOMPARE(dlg.m_wrapToScreen, 1);
    QCOMPARE(dlg.m_wordWrap, 1);
    QCOMPARE(dlg.m_indentWrapped, 1);
    // After a group was cleared for an outside value it is exclusive again.
    QVERIFY(!findButton(&dlg, "&80 columns")->isChecked());
}

void OptionDialogsTest::wrapDialogCancelKeeps() {
    CWrapDlg dlg;
    dlg.m_wrapToScreen = 1;
    dlg.m_wordWrap = 0;
    dlg.m_indentWrapped = 1;
    // Every choice is changed before Cancel, so any member that followed the controls would differ
    // from the 1, 0, 1 checked below.
    int result = execAnd(dlg, [&] {
        findButton(&dlg, "&80 columns")->click();
        findButton(&dlg, "&Word")->click();
        findButton(&dlg, "&Indent wrapped lines by 2 spaces")->click();
        findButton(&dlg, "C&ancel")->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(dlg.m_wrapToScreen, 1);
    QCOMPARE(dlg.m_wordWrap, 0);
    QCOMPARE(dlg.m_indentWrapped, 1);
}

void OptionDialogsTest::colourDialogLayout() {
    CTextColorDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Change Text Color"));
    QCOMPARE(dlg.textCombo()->parentWidget()->property("title").toString(),
             QStringLiteral("&Text Color"));
    QCOMPARE(dlg.backgroundCombo()->parentWidget()->property("title").toString(),
             QStringLiteral("&Background Color"));
    QCOMPARE(defaultButton(&dlg)->text(), QStringLiteral("&OK"));
    QVERIFY(findButton(&dlg, "&Cancel"));
    // Both positions read -1 on a new dialog, before it is shown or accepted.
    QCOMPARE(dlg.m_textPosition, -1);
    QCOMPARE(dlg.m_backgroundPosition, -1);
}

void OptionDialogsTest::colourDialogOpensAtTheColours_data() {
    QTest::addColumn<uint>("foreground");
    QTest::addColumn<uint>("background");
    QTest::addColumn<int>("textPosition");
    QTest::addColumn<int>("backgroundPosition");
    // Positions are indexes into the sixteen colours in the dialog's order: white is 15, black 0,
    // the 192 grey 7, the 128 blue 4, yellow 11 and the 128 teal 6. A colour that is not among
    // them opens with no current entry (-1), and the same value in both combos finds the same
    // position.
    QTest::newRow("white on black") << uint(Rgb(255, 255, 255)) << uint(Rgb(0, 0, 0)) << 15 << 0;
    QTest::newRow("grey on dark blue")
        << uint(Rgb(192, 192, 192)) << uint(Rgb(0, 0, 128)) << 7 << 4;
    QTest::newRow("foreground not in the list")
        << uint(Rgb(1, 2, 3)) << uint(Rgb(255, 255, 0)) << -1 << 11;
    QTest::newRow("same colour twice")
        << uint(Rgb(0, 128, 128)) << uint(Rgb(0, 128, 128)) << 6 << 6;
}

void OptionDialogsTest::colourDialogOpensAtTheColours() {
    QFETCH(uint, foreground);
    QFETCH(uint, background);
    QFETCH(int, textPosition);
    QFETCH(int, backgroundPosition);
    CTextColorDlg dlg;
    dlg.m_foreground = foreground;
    dlg.m_background = background;
    dlg.show();
    QCOMPARE(dlg.textCombo()->count(), 16);
    QCOMPARE(dlg.backgroundCombo()->count(), 16);
    QCOMPARE(dlg.textCombo()->currentIndex(), textPosition);
    QCOMPARE(dlg.backgroundCombo()->currentIndex(), backgroundPosition);
    // Showing the dialog again does not add the colours twice.
    dlg.hide();
    dlg.show();
    QCOMPARE(dlg.textCombo()->count(), 16);
}

void OptionDialogsTest::colourDialogOkTakesTheSelection() {
    CTextColorDlg dlg;
    dlg.m_foreground = Rgb(255, 255, 255);
    dlg.m_background = Rgb(0, 0, 0);
    int result = execAnd(dlg, [&] {
        // Index 11 is yellow and index 4 the dark blue, as in the data rows above. OK turns each
        // position back into its colour and also records the position.
        dlg.textCombo()->setCurrentIndex(11);
        dlg.backgroundCombo()->setCurrentIndex(4);
        findButton(&dlg, "&OK")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dlg.m_foreground, Rgb(255, 255, 0));
    QCOMPARE(dlg.m_background, Rgb(0, 0, 128));
    QCOMPARE(dlg.m_textPosition, 11);
    QCOMPARE(dlg.m_backgroundPosition, 4);
}

void OptionDialogsTest::colourDialogKeepsAColourNotInTheList() {
    CTextColorDlg dlg;
    dlg.m_foreground = Rgb(1, 2, 3);
    dlg.m_background = Rgb(0, 0, 0);
    // OK with the combos untouched: the foreground, with no entry selected, keeps its own value
    // and its position stays -1, and the background keeps black.
    execAnd(dlg, [&] { findButton(&dlg, "&OK")->click(); });
    QCOMPARE(dlg.m_foreground, Rgb(1, 2, 3));
    QCOMPARE(dlg.m_textPosition, -1);
    QCOMPARE(dlg.m_background, Rgb(0, 0, 0));
}

void OptionDialogsTest::colourDialogCancelKeeps() {
    CTextColorDlg dlg;
    dlg.m_foreground = Rgb(192, 192, 192);
    dlg.m_background = Rgb(0, 0, 0);
    // The combos are moved to 9 and 15 and then cancelled, so neither colour nor the text position
    // follows them.
    int result = execAnd(dlg, [&] {
        dlg.textCombo()->setCurrentIndex(9);
        dlg.backgroundCombo()->setCurrentIndex(15);
        findButton(&dlg, "&Cancel")->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(dlg.m_foreground, Rgb(192, 192, 192));
    QCOMPARE(dlg.m_background, Rgb(0, 0, 0));
    QCOMPARE(dlg.m_textPosition, -1);
}

void OptionDialogsTest::colourComboMapsPositionsToColours() {
    CColorCombo combo;
    // Fills a bare combo from the dialog's own colour list, so the positions checked here are the
    // ones the dialog uses.
    for (std::uint32_t c : CTextColorDlg::colours())
        combo.addColour(c);
    QCOMPARE(combo.count(), 16);
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(combo.colourAt(i), CTextColorDlg::colours()[std::size_t(i)]);
        // The entries have no text; they show only their colour.
        QVERIFY(combo.itemText(i).isEmpty());
    }
    // Position 12 is pure blue. The two toQColor checks read the packed layout as red, green,
    // blue, and 128,0,64 would show swapped channels.
    QCOMPARE(combo.colourAt(12), Rgb(0, 0, 255));
    QCOMPARE(toQColor(Rgb(0, 0, 255)), QColor(0, 0, 255));
    QCOMPARE(toQColor(Rgb(128, 0, 64)), QColor(128, 0, 64));

    // Each bar is 20 pixels high, and a bar is painted in its own colour with
    // an inverse frame when selected.
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 20);
    // A bar is 20 pixels high; row 3 is taken as a sample.
    QCOMPARE(combo.itemDelegate()->sizeHint(option, combo.model()->index(3, 0)).height(), 20);
    for (bool selected : {false, true}) {
        QImage image(100, 20, QImage::Format_RGB32);
        // No bar or frame drawn here is magenta, so any pixel the delegate leaves unpainted makes
        // the comparisons fail.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        combo.itemDelegate()->paint(&painter, option, combo.model()->index(12, 0));
        painter.end();
        QCOMPARE(image.pixelColor(50, 10), QColor(0, 0, 255));
        // The centre is always the entry's blue. The corners are blue when the entry is not
        // selected, and yellow when it is: yellow is the inverse of blue, 255 minus each channel.
        QCOMPARE(image.pixelColor(0, 0), selected ? QColor(255, 255, 0) : QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(99, 19), selected ? QColor(255, 255, 0) : QColor(0, 0, 255));
    }
}

TARN_WIDGET_TEST(OptionDialogsTest)
#include "OptionDialogsTest.moc"
