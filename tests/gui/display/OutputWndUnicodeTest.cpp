#include "WidgetTest.h"
#include "../core/FakeUserInterface.h"
#include "display/COutputWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

// The output window outside 7-bit: the longer colour forms, characters of
// any width in their columns, and Unicode on the clipboard.
class OutputWndUnicodeTest : public QObject {
    Q_OBJECT

    AppSettings settings;
    FakeUserInterface ui;
    std::unique_ptr<COutputWnd> out;

    QWidget* vp() const { return out->viewport(); }
    // The middle of the cell of (column, line), line 0 being the newest.
    QPoint centre(int column, int line) const {
        const int lh = out->GetLineHeight();
        return {column * out->CharWidth() + out->CharWidth() / 2,
                vp()->height() - (line + 1) * lh + lh / 2};
    }
    QColor pixel(int column, int line) const {
        return vp()->grab().toImage().pixelColor(centre(column, line));
    }

private slots:
    void init() {
        settings = AppSettings{};
        settings.m_foreground = 0xC0C0C0;
        settings.m_background = 0;
        settings.m_font.height = -14;
        settings.m_font.faceName = "DejaVu Sans Mono";
        settings.m_characterSet = CharacterSet::Automatic;
        out = std::make_unique<COutputWnd>(settings, ui);
        out->resize(400, 10 * 18 + 5);
        out->show();
        QVERIFY(QTest::qWaitForWindowExposed(out.get()));
    }
    void cleanup() { out.reset(); }

    void palette256AndTrueColourRunsPaintInTheirColours() {
        out->AddText("\x1b[48;5;214m    \x1b[48;2;1;130;250m    \x1b[48;5;240m  \x1b[0m  \n");
        out->FlushScreen();
        QCOMPARE(pixel(1, 0), QColor(255, 175, 0));
        QCOMPARE(pixel(5, 0), QColor(1, 130, 250));
        QCOMPARE(pixel(8, 0), QColor(88, 88, 88));
        QCOMPARE(pixel(11, 0), QColor(0, 0, 0));

        // Text in a 24-bit colour: some pixel of the glyphs has it exactly.
        out->AddText("\x1b[38;2;255;136;0mMMMM\x1b[0m\n");
        out->FlushScreen();
        const QImage image = vp()->grab().toImage();
        bool found = false;
        for (int x = 0; x < 4 * out->CharWidth() && !found; ++x)
            for (int dy = 0; dy < out->GetLineHeight() && !found; ++dy)
                found = image.pixelColor(x, centre(0, 0).y() - out->GetLineHeight() / 2 + dy) ==
                        QColor(255, 136, 0);
        QVERIFY(found);
    }

    void reverseVideoSwapsTheColours() {
        out->AddText("\x1b[31;7m  \x1b[27m  \n");
        out->FlushScreen();
        QCOMPARE(pixel(0, 0), QColor(128, 0, 0));
        QCOMPARE(pixel(2, 0), QColor(0, 0, 0));
    }

    void wideCharactersTakeTwoColumns() {
        // 'b' after a two-column character stands in column 3.
        out->AddText("a\xE4\xBD\xA0\x1b[41mb\x1b[0m\n");
        out->FlushScreen();
        QCOMPARE(pixel(3, 0), QColor(128, 0, 0));
        QCOMPARE(pixel(4, 0), QColor(0, 0, 0));
        QVERIFY(pixel(2, 0) != QColor(128, 0, 0));
    }

    void selectionCopiesUnicodeText() {
        out->AddText("h\xC3\xA9llo \xE4\xBD\xA0\xE5\xA5\xBD caf\xE9\r\n");
        QTest::mousePress(vp(), Qt::LeftButton, {}, centre(1, 0));
        QTest::mouseMove(vp(), centre(14, 0));
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, centre(14, 0));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromUtf8("\xC3\xA9llo \xE4\xBD\xA0\xE5\xA5\xBD caf"));
    }

    // The picture of one cell of the newest lines (line 0 the newest).
    QImage cellImage(const QImage& shot, int column, int line) const {
        const int lh = out->GetLineHeight();
        return shot.copy(column * out->CharWidth(), vp()->height() - (line + 1) * lh,
                         out->CharWidth(), lh);
    }

    // A mark after a plain (ASCII) letter is drawn on that letter, and
    // nothing of it lands in the cell after.
    void combiningMarksSitOnTheLetterBefore_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("marked");
        QTest::newRow("acute, diaeresis, tilde")
            << "e a n" << QString::fromUtf8("e\xCC\x81 a\xCC\x88 n\xCC\x83");
        QTest::newRow("marks above and below")
            << "o u c" << QString::fromUtf8("o\xCC\x82 u\xCC\x8A c\xCC\xA7");
        // Whatever the letter: one that already carries an accent, and
        // letters of other scripts.
        QTest::newRow("accented letters")
            << QString::fromUtf8("\xC3\xA9 \xC3\xA4 \xC3\xB1")
            << QString::fromUtf8("\xC3\xA9\xCC\x81 \xC3\xA4\xCC\x88 \xC3\xB1\xCC\x83");
        QTest::newRow("two marks on one letter")
            << "a e o" << QString::fromUtf8("a\xCC\x81\xCC\xA3 e\xCC\x82\xCC\x81 o\xCC\x88\xCC\x84");
        QTest::newRow("Greek and Cyrillic")
            << QString::fromUtf8("\xCE\xB1 \xD0\xB8 \xCF\x89")
            << QString::fromUtf8("\xCE\xB1\xCC\x81 \xD0\xB8\xCC\x86 \xCF\x89\xCD\x82");
    }
    void combiningMarksSitOnTheLetterBefore() {
        QFETCH(QString, plain);
        QFETCH(QString, marked);
        out->AddText(plain.toStdString() + "\n");
        out->AddText(marked.toStdString() + "\n");
        out->FlushScreen();
        const QImage shot = vp()->grab().toImage();
        for (int column : {0, 2, 4})
            QVERIFY2(cellImage(shot, column, 0) != cellImage(shot, column, 1),
                     qPrintable(QString("no mark in column %1").arg(column)));
        for (int column : {1, 3, 5})
            QVERIFY2(cellImage(shot, column, 0) == cellImage(shot, column, 1),
                     qPrintable(QString("column %1 changed").arg(column)));
    }

    // Switching to 7-bit shows lines stored before exactly as the same text
    // arriving in 7-bit: the bytes from 0x80 up are gone, not read as
    // Latin-1.
    void sevenBitShowsOlderLinesAsNewOnes() {
        const std::string text = "caf\xC3\xA9 na\xC3\xAFve \x1b[32mok\x1b[0m\n";
        out->AddText(text);
        settings.m_characterSet = CharacterSet::SevenBit;
        out->OnCharacterSetChanged();
        out->AddText(text);
        out->FlushScreen();
        const QImage shot = vp()->grab().toImage();
        for (int column = 0; column < 16; ++column)
            QVERIFY2(cellImage(shot, column, 0) == cellImage(shot, column, 1),
                     qPrintable(QString("column %1 differs").arg(column)));
    }

    void escapeSequencesNeverShowAsText() {
        out->AddText("\x1b[38;5;214m\x1b[?25l\x1b]0;title\x07ok\n");
        QCOMPARE(out->buffer().Line(0), std::string_view("\x1b[38;5;214mok"));
    }
};

TARN_WIDGET_TEST(OutputWndUnicodeTest)
#include "OutputWndUnicodeTest.moc"
