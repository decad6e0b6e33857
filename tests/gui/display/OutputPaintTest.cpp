#include "WidgetTest.h"
#include "../core/FakeUserInterface.h"
#include "display/COutputWnd.h"
#include "display/DisplayFont.h"

#include <QImage>
#include <QTest>

// What the painting of the output window leaves on screen.
class OutputPaintTest : public QObject {
    Q_OBJECT

    AppSettings settings;
    FakeUserInterface ui;

    // Pixels painted in neither background (black, or the blue of
    // ESC[44m) in a window showing `text`: the ink of the glyphs.
    int inkPixels(const std::string& text) {
        COutputWnd out(settings, ui);
        out.resize(300, 120);
        out.show();
        if (!QTest::qWaitForWindowExposed(&out))
            return -1;
        out.AddText(text);
        out.FlushScreen();
        const QImage image = out.viewport()->grab().toImage();
        const QRgb blue = ColourFromProfile(UserColours(settings.m_foreground, 0).ColourFor(4)).rgb() &
                          0xFFFFFF;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y) & 0xFFFFFF;
                if (c != 0 && c != blue)
                    ++count;
            }
        return count;
    }

private slots:
    void init() {
        settings = AppSettings{};
        settings.m_foreground = 0xC0C0C0;
        settings.m_background = 0;
        settings.m_font.height = -14;
        settings.m_font.faceName = "DejaVu Sans Mono";
    }

    // An underscore sits at the very bottom of its row, or (in some fonts)
    // below the font's descent: the bottom row must not cut it off, nor the
    // background of the next row paint over it.
    void textBelowDoesNotCoverTheRowAbove_data() {
        QTest::addColumn<int>("charset");
        QTest::newRow("7-bit") << static_cast<int>(CharacterSet::SevenBit);
        QTest::newRow("UTF-8") << static_cast<int>(CharacterSet::Utf8);
    }
    void textBelowDoesNotCoverTheRowAbove() {
        QFETCH(int, charset);
        settings.m_characterSet = static_cast<CharacterSet>(charset);
        const int alone = inkPixels("a_b__\n\n");
        QVERIFY(alone > 0);
        const int withRowBelow = inkPixels("a_b__\n\x1b[44m          \x1b[0m\n");
        QCOMPARE(withRowBelow, alone);
        const int underscoresOnly = inkPixels("_____\n");
        const int underscoresOverBlue = inkPixels("_____\n\x1b[44m          \x1b[0m\n");
        QVERIFY(underscoresOnly > 0);
        QCOMPARE(underscoresOverBlue, underscoresOnly);
    }
};

TARN_WIDGET_TEST(OutputPaintTest)
#include "OutputPaintTest.moc"
