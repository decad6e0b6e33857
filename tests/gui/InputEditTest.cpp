/*
 * Drives a CInputEdit with simulated keys and clipboard pastes, then checks its command history,
 * its commandEntered and scrollRequested signals, and how multi-line pastes are split into
 * commands. Each test gets a fresh, shown widget from init, which cleanup destroys, so no history
 * carries over between tests. The enter helper sets a line and presses Return, and sent flattens a
 * signal spy into the strings that were emitted.
 */
#include "display/CInputEdit.h"
#include "display/COutputWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

class InputEditTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CInputEdit> edit;

    void enter(const QString& text) {
        edit->setText(text);
        QTest::keyClick(edit.get(), Qt::Key_Return);
    }
    // Reads the first argument of each recorded emission, in the order they were emitted.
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

    void upAndDownWalkTheHistory() {
        QSignalSpy spy(edit.get(), &CInputEdit::commandEntered);
        enter("look");
        enter("score");
        QCOMPARE(sent(spy), (QStringList{"look", "score"}));
        // Return clears the edit after it emits the command.
        QCOMPARE(edit->text(), QString());
        // History is walked newest first. Up stops at the oldest entry ("look" comes back twice).
        // Down past the newest entry returns to an empty line and stays there.
        const std::pair<Qt::Key, const char*> steps[] = {
            {Qt::Key_Up, "score"}, {Qt::Key_Up, "look"}, {Qt::Key_Up, "look"},
            {Qt::Key_Down, "score"}, {Qt::Key_Down, ""}, {Qt::Key_Down, ""},
        };
        for (const auto& [key, expected] : steps) {
            QTest::keyClick(edit.get(), key);
            QCOMPARE(edit->text(), QString::fromLatin1(expected));
        }
    }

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
        // Shift types nothing but still ends browsing. The position resets to -1, so the next Up
        // starts again from the newest entry "two" instead of moving on from "one".
        QTest::keyClick(edit.get(), Qt::Key_Shift);
        QCOMPARE(edit->historyPosition(), -1);
        QTest::keyClick(edit.get(), Qt::Key_Up);
        QCOMPARE(edit->text(), QString("two"));
        QTest::keyClick(edit.get(), Qt::Key_Escape);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(edit->historyPosition(), -1);
    }

    void emptyLinesAndRepeatsAreKeptAndTheHundredAndFirstDropsTheOldest() {
        QSignalSpy spy(edit.get(), &CInputEdit::commandEntered);
        // An empty Return is still emitted and kept as a history entry.
        enter("");
        QCOMPARE(sent(spy), QStringList{QString()});
        // One empty entry plus 100 numbers makes 101 entries. The cap of 100 drops the oldest one,
        // the empty line, which leaves "100" at the front and "1" at the back.
        for (int i = 1; i <= 100; ++i)
            enter(QString::number(i));
        QCOMPARE(edit->history().size(), 100);
        QCOMPARE(edit->history().first(), QString("100"));
        QCOMPARE(edit->history().last(), QString("1"));
        // Repeating the newest command adds a second copy instead of merging with the first.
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

    void pasteOfSeveralLinesSendsEachFinishedLine_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("caretAfter");
        // The text before the caret prefixes the first pasted line. Each of "\r\n", "\n\r" and a
        // lone "\r" counts as one break. For example, "say hello" with the caret at 4 sends "say
        // one", keeps "two" followed by "hello", and leaves the caret at 3, after the pasted part.
        QTest::newRow("three lines") << "" << 0 << "a\r\nb\nc" << QStringList{"a", "b"} << "c" << 1;
        QTest::newRow("into the middle") << "say hello" << 4 << "one\n\rtwo"
                                         << QStringList{"say one"} << "twohello" << 3;
        QTest::newRow("ends with a break") << "x" << 1 << "p\rq\r\n" << QStringList{"xp", "q"} << ""
                                           << 0;
    }
    void pasteOfSeveralLinesSendsEachFinishedLine() {
        QFETCH(QString, before);
        QFETCH(int, caret);
        QFETCH(QString, clip);
        QFETCH(QStringList, sent);
        QFETCH(QString, left);
        QFETCH(int, caretAfter);
        edit->setText(before);
        edit->setCursorPosition(caret);
        QSignalSpy spy(edit.get(), &CInputEdit::commandEntered);
        QGuiApplication::clipboard()->setText(clip);
        QTest::keyClick(edit.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(InputEditTest::sent(spy), sent);
        QCOMPARE(edit->text(), left);
        QCOMPARE(edit->cursorPosition(), caretAfter);
        // Pasted lines are emitted but never stored in history.
        QVERIFY(edit->history().isEmpty());
    }

    void pasteReplacesTheSelectionAndOneLineIsTyped() {
        edit->setText("abcdef");
        // The paste replaces the selection, so "a" plus "X" is sent and "Y" plus "ef" stays. A
        // later single-line paste ("Z") only inserts at the caret after "Y" and sends nothing.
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

QTEST_MAIN(InputEditTest)
#include "InputEditTest.moc"
