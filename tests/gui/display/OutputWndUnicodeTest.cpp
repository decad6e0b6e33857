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

    void escapeSequencesNeverShowAsText() {
        out->AddText("\x1b[38;5;214m\x1b[?25l\x1b]0;title\x07ok\n");
        QCOMPARE(out->buffer().Line(0), std::string_view("\x1b[38;5;214mok"));
    }
};

TARN_WIDGET_TEST(OutputWndUnicodeTest)
#include "OutputWndUnicodeTest.moc"
