/*
 * Checks the keyboard caret in a CMudView's output window with the screen reader setting on: focus
 * moving with F6 and Escape, caret moves, scrolling and drawing. A local sink is installed once
 * per test case through SetOutputEventSink. It appends each TextCaretMoved position to the list
 * that g_carets points at. init points g_carets at the member carets only after setup, and cleanup
 * detaches it before the view is destroyed. The key helper sends to whichever widget has focus, so
 * tests follow focus as it moves. The text and lineAtCaret helpers read the output through its
 * accessible text interface, the way a screen reader would.
 */
#include "FakeSpeech.h"
#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "display/CInputEdit.h"
#include "display/OutputAccessible.h"
#include "display/OutputCaret.h"
#include "display/WorldReader.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QImage>

namespace {

// While this is null, caret events raised outside a running test are dropped.
QList<int>* g_carets = nullptr;

void CaptureCaret(QAccessibleEvent* e) {
    if (g_carets && e->type() == QAccessible::TextCaretMoved)
        g_carets->append(static_cast<QAccessibleTextCursorEvent*>(e)->cursorPosition());
}

} // namespace

// The output read with the keyboard: F6 between it and the command line,
// a caret that the arrow keys move and a screen reader follows, and the
// way back.
class OutputCaretTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHost> host;
    std::unique_ptr<CMudView> view;
    QList<int> carets;

    COutputWnd* out() const { return view->output(); }
    CInputEdit* input() const { return view->input(); }
    QAccessibleTextInterface* text() const {
        return QAccessible::queryAccessibleInterface(out())->textInterface();
    }
    // The line the reader would read at the caret.
    QString lineAtCaret() const {
        // textAtOffset needs the start and end out-parameters, but only the returned line is used
        // here.
        int start = 0, end = 0;
        return text()->textAtOffset(text()->cursorPosition(), QAccessible::LineBoundary, &start,
                                    &end);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Keys go to the current focus widget. If there is none, QVERIFY fails the test and
        // returns before any key is sent.
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, k, mods);
    }

private slots:
    void initTestCase() { SetOutputEventSink(CaptureCaret); }
    void cleanupTestCase() { SetOutputEventSink(nullptr); }
    void init() {
        host = std::make_unique<TestHost>();
        // The screen reader setting is on for every test; the F6 test further down turns it off to
        // show what changes.
        host->s.m_screenReader = 1;
        view = std::make_unique<CMudView>(*host);
        view->resize(640, 400);
        view->show();
        view->activateWindow();
        // The window must be active before setFocus can take effect and the focus checks can pass.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        input()->setFocus();
        QTRY_VERIFY(input()->hasFocus());
        // The list is cleared after setup, so caret events raised while the window was shown are
        // not counted.
        carets.clear();
        g_carets = &carets;
    }
    void cleanup() {
        g_carets = nullptr;
        view.reset();
        host.reset();
    }

    void f6MovesBetweenTheCommandLineAndTheOutput() {
        out()->AddText("You see a rat.\nHP 20> ");
        out()->FlushScreen();
        // The text is flushed first, so the output has lines for the caret to land on.
        key(Qt::Key_F6);
        QVERIFY(out()->hasFocus());
        QVERIFY(QAccessible::queryAccessibleInterface(out())->state().focused);
        QVERIFY(QAccessible::queryAccessibleInterface(out())->state().focusable);
        key(Qt::Key_F6);
        QVERIFY(input()->hasFocus());
        key(Qt::Key_F6);
        key(Qt::Key_Escape);
        QVERIFY(input()->hasFocus());
        // Typing in the output goes on in the command line.
        key(Qt::Key_F6);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("look"));
        QVERIFY(input()->hasFocus());
        QCOMPARE(input()->text(), QStringLiteral("look"));
    }

    void withoutTheScreenReaderSettingF6IsLeftToTheMacros() {
        host->s.m_screenReader = 0;
        // The event is ignored before it is sent, so any acceptance can only come from the widget.
        // Leaving it unaccepted lets F6 go on to the macros.
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_F6, Qt::NoModifier);
        override.ignore();
        QCoreApplication::sendEvent(input(), &override);
        QVERIFY(!override.isAccepted());
        key(Qt::Key_F6);
        QVERIFY(input()->hasFocus());
        // Shift+Tab still reaches the output, and Escape comes back.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(out()->hasFocus());
        key(Qt::Key_Escape);
        QVERIFY(input()->hasFocus());
    }

    // "You see a rat.\n" takes offsets 0–14, "Hi.\n" takes 15–18 and "A long line\n" takes 19–30,
    // so the caret starts at 19. Trace: Right from 4 gives column 5. Down to "Hi." clamps to its
    // end at 18. The next Down lands at 24, which is column 5 again, so the column is remembered
    // across the short line. End stops at 30, on the line's newline.
    void theCaretStartsAtTheNewestLineAndTheKeysMoveIt() {
        out()->AddText("You see a rat.\nHi.\nA long line\n");
        out()->FlushScreen();
        key(Qt::Key_F6);
        QCOMPARE(text()->cursorPosition(), 19);
        QCOMPARE(lineAtCaret(), QStringLiteral("A long line\n"));
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int caret;
        };
        const Step steps[] = {
            {Qt::Key_Up, Qt::NoModifier, 15},          {Qt::Key_Up, Qt::NoModifier, 0},
            {Qt::Key_Right, Qt::ControlModifier, 4},   {Qt::Key_Right, Qt::NoModifier, 5},
            {Qt::Key_Down, Qt::NoModifier, 18},        {Qt::Key_Down, Qt::NoModifier, 24},
            {Qt::Key_Left, Qt::ControlModifier, 21},   {Qt::Key_End, Qt::NoModifier, 30},
            {Qt::Key_Home, Qt::NoModifier, 19},        {Qt::Key_Home, Qt::ControlModifier, 0},
            {Qt::Key_End, Qt::ControlModifier, 30},
        };
        for (const Step& s : steps) {
            key(s.key, s.mods);
            QCOMPARE(text()->cursorPosition(), s.caret);
            // The reader is told every move.
            QVERIFY(!carets.isEmpty());
            QCOMPARE(carets.last(), s.caret);
        }
        QVERIFY(out()->hasFocus()); // no key of these left the output
    }

    void movingAboveTheWindowScrollsTheTextBack() {
        // A hundred lines is more than the window shows, so PageUp has text to scroll back to.
        for (int i = 0; i < 100; ++i)
            out()->AddText("line " + std::to_string(i) + "\n");
        out()->FlushScreen();
        key(Qt::Key_F6);
        QCOMPARE(lineAtCaret(), QStringLiteral("line 99\n"));
        key(Qt::Key_PageUp);
        key(Qt::Key_PageUp);
        QVERIFY(out()->Offset() > 0);
        // A non-empty character rect means the caret moved with the page and is still inside the
        // visible rows.
        const QRect cell = text()->characterRect(text()->cursorPosition());
        QVERIFY(!cell.isEmpty()); // the caret's line is in view
        key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(lineAtCaret(), QStringLiteral("line 99\n"));
        QCOMPARE(out()->Offset(), 0);
    }

    void theCaretIsDrawnOnlyWhileTheOutputHasTheFocus() {
        // The caret starts on the space that begins the newest line, a cell
        // of plain background.
        out()->AddText("xxxxxxxx\n abc\n");
        out()->FlushScreen();
        const int cw = out()->CharWidth(), lh = out()->GetLineHeight();
        QWidget* vp = out()->viewport();
        // The y coordinate is the middle of the bottom line of the viewport, where the newest line
        // is drawn.
        const QPoint space(cw / 2, vp->height() - lh + lh / 2);
        auto pixel = [vp](QPoint at) { return vp->grab().toImage().pixelColor(at); };
        // The background is sampled 20 cells in on the same row, which is past the end of " abc".
        const QColor background = pixel(QPoint(cw * 20 + cw / 2, space.y()));
        QCOMPARE(pixel(space), background);
        key(Qt::Key_F6);
        // Repainting comes later than the focus change, so the pixel check is retried until it
        // passes.
        QTRY_VERIFY(pixel(space) != background);
        key(Qt::Key_F6);
        QTRY_COMPARE(pixel(space), background);
    }
};

TARN_WIDGET_TEST(OutputCaretTest)
#include "OutputCaretTest.moc"
