/*
 * Drives a CInputEdit with simulated keys, mouse clicks and clipboard pastes, and checks what it
 * emits through commandEntered and scrollRequested and what it keeps in its history. init builds
 * and shows a fresh widget for each test and cleanup destroys it, so no history carries from one
 * test to the next. The enter helper puts a whole line in the edit and presses Return. The sent
 * helper turns a QSignalSpy's recorded emissions into a plain list of command strings, so the
 * tests compare them in one step.
 */
#include "WidgetTest.h"
#include "display/CInputEdit.h"
#include "display/COutputWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class InputEditTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CInputEdit> edit;

    // The text is set whole and then Return is pressed, so the line is sent as one command without
    // typing it key by key.
    void enter(const QString& text) {
        edit->setText(text);
        QTest::keyClick(edit.get(), Qt::Key_Return);
    }
    // Each spy entry holds one emission's arguments, and argument 0 is the command string.
    static QStringList sent(const QSignalSpy& spy) {
        QStringList out;
        for (const auto& args : spy)
            out << args.at(0).toString();
        return out;
    }

private slots:
    void init() {
        edit = std::make_unique<CInputEdit>();
        edit->show();
    }
    void cleanup() { edit.reset(); }

    // After "look" and then "score", the newest entry is "score". Up walks to older entries and
    // stops at the oldest, so the third Up stays on "look". Down walks back toward the newest.
    // Going past the newest gives an empty line, and any further Down leaves it empty.
    void upAndDownWalkTheHistory() {
        QSignalSpy spy(edit.get(), &CInputEdit::commandEntered);
        enter("look");
        enter("score");
        QCOMPARE(sent(spy), (QStringList{"look", "score"}));
        // Return clears the line once the command is sent.
        QCOMPARE(edit->text(), QString());
        const std::pair<Qt::Key, const char*> steps[] = {
            {Qt::Key_Up, "score"}, {Qt::Key_Up, "look"}, {Qt::Key_Up, "look"},
            {Qt::Key_Down, "score"}, {Qt::Key_Down, ""}, {Qt::Key_Down, ""},
        };
        for (const auto& [key, expected] : steps) {
            QTest::keyClick(edit.get(), key);
            QCOMPARE(edit->text(), QString::fromLatin1(expected));
        }
    }

    // With no history yet, Up has nothing to recall and leaves the typed text alone.
    void emptyHistoryUpDoesNothing() {
        edit->setText("typed");
        QTest::keyClick(edit.get(), Qt::Key_Up);
        QCOMPARE(edit->text(), QString("typed"));
    }

    void anyOtherKeyEndsBrowsingAndEscapeClears() {
        enter("one");
        enter("two");
        QTest::keyClick(edit.get(), Qt::Key_Up);
        QTest::keyClick(edit.get(), Qt::Key_Up);
        QCOMPARE(edit->text(), QString("one"));
        // Shift is neither Up nor Down, so browsing ends and the position resets to -1. The next
        // Up therefore starts again from the newest entry, "two", and not from the one after
        // "one".
        QTest::keyClick(edit.get(), Qt::Key_Shift);
        QCOMPARE(edit->historyPosition(), -1);
        QTest::keyClick(edit.get(), Qt::Key_Up);
        QCOMPARE(edit->text(), QString("two"));
        QTest::keyClick(edit.get(), Qt::Key_Escape);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(edit->historyPosition(), -1);
    }

    // The empty line is emitted as a command. It is also stored, because after 100 more entries
    // the history holds exactly 100 and its last entry is "1": the empty entry was the 101st and
    // was dropped as the oldest. Index 0 is the newest entry. Entering "100" again adds a second
    // copy instead of merging it with the first.
    void emptyLinesAndRepeatsAreKeptAndTheHundredAndFirstDropsTheOldest() {
        QSignalSpy spy(edit.get(), &CInputEdit::commandEntered);
        enter("");
        QCOMPARE(sent(spy), QStringList{QString()});
        for (int i = 1; i <= 100; ++i)
            enter(QString::number(i));
        QCOMPARE(edit->history().size(), 100);
        QCOMPARE(edit->history().first(), QString("100"));
        QCOMPARE(edit->history().last(), QString("1"));
        enter("100");
        QCOMPARE(edit->history().at(0), QString("100"));
        QCOMPARE(edit->history().at(1), QString("100"));
    }

    void pageKeysScrollTheOutput() {
        QSignalSpy spy(edit.get(), &CInputEdit::scrollRequested);
        QTest::keyClick(edit.get(), Qt::Key_PageUp);
        QTest::keyClick(edit.get(), Qt::Key_PageDown);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), int(COutputWnd::PageUp));
        QCOMPARE(spy.at(1).at(0).toInt(), int(COutputWnd::PageDown));
    }

    // The same splitting whichever way the text comes in: Ctrl+V, Shift+Insert
    // or the middle button's primary selection (X11 only).
    void pasteOfSeveralLinesSendsEachFinishedLine_data() {
        // Each row gives the starting text and caret, the pasted text, the lines expected to be
        // sent, and the text and caret left afterwards. In "into the middle", the caret sits at 4
        // in "say hello", so "say " plus "one" becomes the sent line. Then "two" plus "hello"
        // stays behind as "twohello", with the caret after "two" at 3. The "\n\r" pair produces
        // only that one sent line. In the last row, a trailing break leaves an empty line with the
        // caret at 0.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("caretAfter");
        for (const char* how : {"Ctrl+V", "Shift+Insert", "middle button"}) {
            QTest::addRow("%s, three lines", how)
                << how << "" << 0 << "a\r\nb\nc" << QStringList{"a", "b"} << "c" << 1;
            QTest::addRow("%s, into the middle", how) << how << "say hello" << 4 << "one\n\rtwo"
                                                      << QStringList{"say one"} << "twohello" << 3;
            QTest::addRow("%s, ends with a break", how)
                << how << "x" << 1 << "p\rq\r\n" << QStringList{"xp", "q"} << "" << 0;
        }
    }
    void pasteOfSeveralLinesSendsEachFinishedLine() {
        QFETCH(QString, how);
        QFETCH(QString, before);
        QFETCH(int, caret);
        QFETCH(QString, clip);
        QFETCH(QStringList, sent);
        QFETCH(QString, left);
        QFETCH(int, caretAfter);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Rows that use the middle button need a primary selection, and platforms without one skip
        // them.
        if (how == "middle button" && !clipboard->supportsSelection())
            QSKIP("no primary selection on this platform (the X11 run covers it)");
        edit->setText(before);
        edit->setCursorPosition(caret);
        QSignalSpy spy(edit.get(), &CInputEdit::commandEntered);
        if (how == "Ctrl+V") {
            clipboard->setText(clip);
            QTest::keyClick(edit.get(), Qt::Key_V, Qt::ControlModifier);
        } else if (how == "Shift+Insert") {
            clipboard->setText(clip);
            QTest::keyClick(edit.get(), Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            // The clipboard is given different text so that the comparison proves the middle click
            // pasted the selection and not the clipboard.
            clipboard->setText("the clipboard is not what is pasted");
            clipboard->setText(clip, QClipboard::Selection);
            // The check is retried until the selection reports the new text, and only then is the
            // click made.
            QTRY_COMPARE(clipboard->text(QClipboard::Selection), clip);
            // Where the caret is to go, as the user points at it.
            const int y = edit->height() / 2;
            int x = 0;
            // The scan steps right pixel by pixel until the position under the pointer reaches the
            // wanted caret, and clicks there.
            while (x < edit->width() && edit->cursorPositionAt(QPoint(x, y)) < caret)
                ++x;
            QTest::mouseClick(edit.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(x, y));
        }
        QCOMPARE(InputEditTest::sent(spy), sent);
        QCOMPARE(edit->text(), left);
        QCOMPARE(edit->cursorPosition(), caretAfter);
        // Pasted lines are sent, but they never enter the history.
        QVERIFY(edit->history().isEmpty());
    }

    // Tab is text in the line, not a move to the next field.
    void tabIsTypedIntoTheLine() {
        // A real window with a second focusable field is used, so that a Tab which moved focus
        // would have somewhere to go and the focus check would fail.
        QWidget window;
        auto* line = new CInputEdit(&window);
        auto* next = new QLineEdit(&window);
        next->move(0, 40);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        line->setFocus();
        QTRY_VERIFY(line->hasFocus());
        QSignalSpy spy(line, &CInputEdit::commandEntered);
        QTest::keyClicks(line, "say abc");
        QTest::keyClick(line, Qt::Key_Tab);
        QTest::keyClicks(line, "def");
        QVERIFY(line->hasFocus());
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(sent(spy), QStringList{"say abc\tdef"});
    }

    // The paste replaces "bcd". The text before its break, "X", finishes the line as "aX" and is
    // sent. "Y" stays in front of the remaining "ef", with the caret after it. A one-line paste
    // then inserts at that caret to give "YZef" and sends nothing.
    void pasteReplacesTheSelectionAndOneLineIsTyped() {
        edit->setText("abcdef");
        edit->setSelection(1, 3); // "bcd"
        QSignalSpy spy(edit.get(), &CInputEdit::commandEntered);
        edit->PasteText("X\nY");
        QCOMPARE(sent(spy), QStringList{"aX"});
        QCOMPARE(edit->text(), QString("Yef"));
        edit->PasteText("Z");
        QCOMPARE(edit->text(), QString("YZef"));
        QCOMPARE(spy.size(), 1);
    }
};

TARN_WIDGET_TEST(InputEditTest)
#include "InputEditTest.moc"
