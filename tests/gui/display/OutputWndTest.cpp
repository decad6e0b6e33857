#include "WidgetTest.h"
#include "../core/FakeUserInterface.h"
#include "display/COutputWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

class OutputWndTest : public QObject {
    Q_OBJECT

    AppSettings settings;
    FakeUserInterface ui;
    std::unique_ptr<COutputWnd> out;
    std::vector<bool> pauseCalls;
    bool paused = false;

    QWidget* vp() const { return out->viewport(); }
    // A point inside the cell of (column, line) with the current offset.
    QPoint cell(int column, int line) const {
        const int lh = out->GetLineHeight();
        return {column * out->CharWidth() + 1,
                vp()->height() - (line - out->Offset() + 1) * lh + 1};
    }
    void addLines(int count) {
        for (int i = 0; i < count; ++i)
            out->AddText("line " + std::to_string(i) + "\n");
    }

private slots:
    void init() {
        settings = AppSettings{};
        settings.m_foreground = 0xC0C0C0;
        settings.m_background = 0;
        settings.m_font.height = -14;
        settings.m_font.faceName = "DejaVu Sans Mono";
        out = std::make_unique<COutputWnd>(settings, ui);
        out->resize(400, 10 * 18 + 5);
        out->show();
        QVERIFY(QTest::qWaitForWindowExposed(out.get()));
        pauseCalls.clear();
        paused = false;
        out->setPauseHook([this](bool on) {
            pauseCalls.push_back(on);
            const bool was = paused;
            paused = on;
            return was;
        });
    }
    void cleanup() { out.reset(); }

    void scrollCodesMoveTheOffsetAndTheThumb() {
        addLines(100);
        const int rows = out->VisibleRows();
        QVERIFY(rows > 2);
        QScrollBar* bar = out->verticalScrollBar();
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 500);
        QCOMPARE(bar->value(), 500);
        struct Step {
            int code, thumb, offset;
        };
        const Step steps[] = {
            {COutputWnd::PageUp, 0, rows},
            {COutputWnd::LineUp, 0, rows + 1},
            {COutputWnd::LineDown, 0, rows},
            {COutputWnd::PageDown, 0, 0},
            {COutputWnd::LineDown, 0, 0},
            {COutputWnd::Top, 0, 100 - rows},
            {COutputWnd::LineUp, 0, 100 - rows},
            {COutputWnd::ThumbTrack, 490, 10},
            {COutputWnd::ThumbPosition, 0, 100 - rows},
            {COutputWnd::Bottom, 0, 0},
            {99, 0, 0},
        };
        for (const Step& s : steps) {
            out->OnVScroll(s.code, s.thumb);
            QCOMPARE(out->Offset(), s.offset);
            QCOMPARE(bar->value(), 500 - s.offset);
        }
    }

    void wheelScrollsTheDesktopsLinesPerNotch() {
        addLines(100);
        const int perNotch = QApplication::wheelScrollLines();
        QVERIFY(perNotch > 1);
        QScrollBar* bar = out->verticalScrollBar();
        auto turn = [&](QWidget* target, int angle) {
            const QPoint at = target->rect().center();
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        };
        struct Step {
            QWidget* target;
            int angle, offset;
        };
        const Step steps[] = {
            {vp(), 120, perNotch},        // one notch away from the user: older text
            {vp(), 240, 3 * perNotch},    // two notches at once
            {vp(), -120, 2 * perNotch},   // back towards the newest
            {vp(), 60, 2 * perNotch},     // half a notch waits for the other half
            {vp(), 60, 3 * perNotch},
            {bar, 120, 4 * perNotch},     // over the scroll bar alike
            {vp(), -120 * 50, 0},         // stops at the newest line
        };
        for (const Step& s : steps) {
            turn(s.target, s.angle);
            QCOMPARE(out->Offset(), s.offset);
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), 500);
            QCOMPARE(bar->value(), 500 - s.offset);
        }
    }

    void fewerLinesThanRowsDoNotScroll() {
        addLines(3);
        out->OnVScroll(COutputWnd::PageUp);
        out->OnVScroll(COutputWnd::Top);
        QCOMPARE(out->Offset(), 0);
        QCOMPARE(out->verticalScrollBar()->value(), 500);
    }

    void coloursArePaintedFromTheStore() {
        out->AddText("\x1b[1;31mRRRRRRRR\x1b[0m\n");
        const QImage image = vp()->grab().toImage();
        const int y = vp()->height() - out->GetLineHeight() / 2;
        bool red = false;
        for (int x = 0; x < 8 * out->CharWidth(); ++x)
            red = red || image.pixelColor(x, y) == QColor(255, 0, 0);
        QVERIFY(red);
        QCOMPARE(image.pixelColor(vp()->width() - 2, y), QColor(0, 0, 0));
    }

    // Blocks that arrive between two frames are moved onto the screen in one
    // go: the picture on screen must be the one a full paint of the store
    // gives, whatever mix of partial lines, few lines and many lines came.
    void screenMatchesTheStoreAfterCoalescedBlocks_data() {
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("partial line continued") << QStringList{"abc", "def", "ghi\n", "jk"};
        QTest::newRow("few lines per block")
            << QStringList{"one\n", "two\nthree\n", "four", " more\nfive\n"};
        QTest::newRow("more lines than rows")
            << QStringList{"a\nb\nc\nd\ne\nf\n", "g\nh\ni\nj\nk\nl\n", "tail"};
        QTest::newRow("colour across blocks")
            << QStringList{"\x1b[1;31mred ", "still red\n\x1b[0mplain", " end\n"};
    }
    void screenMatchesTheStoreAfterCoalescedBlocks() {
        QFETCH(QStringList, blocks);
        addLines(3);
        out->FlushScreen();
        QTest::qWait(30);
        for (const QString& b : blocks)
            out->AddText(b.toStdString());
        out->FlushScreen();
        QTest::qWait(50);
        const QPoint at = vp()->mapTo(out.get(), QPoint(0, 0));
        const QImage shown = out->screen()
                                 ->grabWindow(out->winId(), at.x(), at.y(), vp()->width(),
                                              vp()->height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage fresh = vp()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), fresh.size());
        QVERIFY(shown == fresh);
    }

    void selectionCopiesStrippedLinesAndResumesReading() {
        out->AddText("\x1b[32mfirst\x1b[0m line\r\nsecond line\r\n");
        QTest::mousePress(vp(), Qt::LeftButton, {}, cell(3, 1));
        QCOMPARE(pauseCalls, std::vector<bool>{true});
        QTest::mouseMove(vp(), cell(4, 0));
        QVERIFY(out->selection().Contains(5, 1));
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, cell(4, 0));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("st line\r\nseco"));
        QCOMPARE(pauseCalls, (std::vector<bool>{true, false}));
        QVERIFY(out->selection().IsEmpty());
    }

    // As in a terminal, a selection also pastes with the middle button; a
    // click that selects nothing leaves that alone. Only X11 has a primary
    // selection: the run on a virtual X server covers it.
    void selectionAlsoFillsThePrimarySelection() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection())
            QSKIP("no primary selection on this platform (the X11 run covers it)");
        out->AddText("first line\r\nsecond line\r\n");
        QTest::mousePress(vp(), Qt::LeftButton, {}, cell(3, 1));
        QTest::mouseMove(vp(), cell(4, 0));
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, cell(4, 0));
        QTRY_COMPARE(clipboard->text(QClipboard::Selection), QString("st line\r\nseco"));
        QCOMPARE(clipboard->text(), QString("st line\r\nseco"));
        QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(1, 0));
        QTRY_COMPARE(clipboard->text(), QString());
        QCOMPARE(clipboard->text(QClipboard::Selection), QString("st line\r\nseco"));
    }

    // At the virtual width of 80 columns a narrow window shows a scroll bar
    // that reaches the ends of the lines; wrapped at the window's width the
    // text fits and there is none.
    void narrowWindowScrollsSidewaysToTheLineEnds_data() {
        QTest::addColumn<bool>("wrapToScreen");
        QTest::newRow("80 columns") << false;
        QTest::newRow("wrapped at the window") << true;
    }
    void narrowWindowScrollsSidewaysToTheLineEnds() {
        QFETCH(bool, wrapToScreen);
        settings.m_wrapToScreen = wrapToScreen ? 1 : 0;
        out->UpdateTextWidth();
        QScrollBar* bar = out->horizontalScrollBar();
        const int textWidth = 80 * out->CharWidth();
        QVERIFY(vp()->width() < textWidth);
        if (wrapToScreen) {
            QCOMPARE(bar->maximum(), 0);
            QTRY_VERIFY(!bar->isVisible());
            return;
        }
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->maximum(), textWidth - vp()->width());
        // 79 dots, then an X on red in the last column: out of sight until
        // the bar is moved to its end.
        out->AddText(std::string(79, '.') + "\x1b[41mX\n");
        out->FlushScreen();
        auto redShown = [this] {
            const QImage image = vp()->grab().toImage();
            const int y0 = vp()->height() - out->GetLineHeight();
            for (int y = y0; y < vp()->height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == QColor(128, 0, 0))
                        return true;
            return false;
        };
        QVERIFY(!redShown());
        bar->setValue(bar->maximum());
        QTRY_VERIFY(redShown());
        // The mouse names the columns of the text as it is scrolled.
        QCOMPARE(out->PointAt(QPoint(vp()->width() - 1, vp()->height() - 1)).column, 79);
        QTest::mousePress(vp(), Qt::LeftButton, {}, QPoint(vp()->width() - 1 - out->CharWidth(),
                                                            vp()->height() - 2));
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, QPoint(vp()->width() - 1, vp()->height() - 2));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("."));
    }

    void clickWithoutDragEmptiesTheClipboardAndLeavesAnEarlierPause() {
        out->AddText("text\n");
        QGuiApplication::clipboard()->setText("old");
        paused = true; // paused by the user before the click
        QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(1, 0));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QCOMPARE(pauseCalls, std::vector<bool>{true});
        QVERIFY(paused);
    }

    void draggingAboveTheWindowScrollsBackUntilTheLineIsInView() {
        addLines(100);
        const int rows = out->VisibleRows();
        const int lh = out->GetLineHeight();
        QTest::mousePress(vp(), Qt::LeftButton, {}, cell(0, 0));
        QTest::mouseMove(vp(), QPoint(5, -3 * lh));
        const int target = out->selection().end.line - rows;
        QVERIFY(target > 0);
        QTRY_COMPARE_WITH_TIMEOUT(out->Offset(), target, 3000);
        QTest::qWait(100);
        QCOMPARE(out->Offset(), target);
        // The release point is read with the scrolled offset.
        const int endLine = out->selection().end.line + out->Offset();
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, QPoint(5, -3 * lh));
        // From the top of line endLine down to the start of the newest line.
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.startsWith(QString("line %1\r\nline %2\r\n").arg(99 - endLine).arg(100 - endLine)));
        QVERIFY(copied.endsWith(QString("line 98\r\n")));
        QCOMPARE(copied.count("\r\n"), endLine);
    }
};

TARN_WIDGET_TEST(OutputWndTest)
#include "OutputWndTest.moc"
