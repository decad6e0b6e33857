#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "display/CInputEdit.h"
#include "display/COutputWnd.h"
#include "display/FindBar.h"
#include "display/ScrollbackSplit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

// A world window read back in: its find bar, the split that keeps the
// newest lines in sight, copy from either part, and saving what it holds.
class ScrollbackViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHost> host;
    // The view is built from *host, so cleanup resets it before the host.
    std::unique_ptr<CMudView> view;

    COutputWnd* out() const { return view->output(); }
    COutputWnd* live() const { return view->split()->live(); }
    FindBar* bar() const { return view->findBar(); }
    // No current match compares as {-1,-1,-1}, so QCOMPARE prints both sides instead of failing on
    // an optional; in these tests the numbers read as line (0 newest), column and length.
    FindMatch current() const { return bar()->Current().value_or(FindMatch{-1, -1, -1}); }
    void add(const std::string& text) {
        out()->AddText(text);
        out()->FlushScreen();
    }
    void addLines(int from, int to) {
        std::string text;
        for (int i = from; i <= to; ++i)
            text += "line " + std::to_string(i) + "\n";
        add(text);
    }
    // The text of the history's top row.
    std::string topLine() const {
        // Offset is the bottom row's line, so the top row is Offset + VisibleRows - 1 lines older.
        return std::string(out()->buffer().Line(out()->Offset() + out()->VisibleRows() - 1));
    }
    QPoint cell(COutputWnd* w, int column, int line) const {
        const int lh = w->GetLineHeight();
        return {column * w->CharWidth() + 1,
                w->viewport()->height() - (line - w->Offset() + 1) * lh + 1};
    }
    void drag(COutputWnd* w, TextPoint from, TextPoint to) {
        // Press, one move and release are needed for the widget to see a drag rather than a click.
        QTest::mousePress(w->viewport(), Qt::LeftButton, {}, cell(w, from.column, from.line));
        QTest::mouseMove(w->viewport(), cell(w, to.column, to.line));
        QTest::mouseRelease(w->viewport(), Qt::LeftButton, {}, cell(w, to.column, to.line));
    }

private slots:
    void init() {
        host = std::make_unique<TestHost>();
        view = std::make_unique<CMudView>(*host);
        view->resize(640, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->input()->setFocus();
    }
    void cleanup() {
        view.reset();
        host.reset();
    }

    void findBarKeysWalkTheMatchesAndEscapeReturnsToTheInputLine() {
        // Without match case there are four matches, newest first: "the ORC" {0,4,3}, the two in
        // "two orcs: orc" {2,10,3} and {2,4,3}, then "an orc" {4,3,3}; the lone-byte line matches
        // nothing.
        add("an orc\nnothing\ntwo orcs: orc\n\xfc\nthe ORC\n");
        view->OnFind();
        QVERIFY(bar()->isVisible());
        QTRY_VERIFY(bar()->textField()->hasFocus());
        QTest::keyClicks(bar()->textField(), "orc");
        // Typing finds the newest match once the typing pauses.
        QTRY_COMPARE(bar()->Status(), QStringLiteral("1 of 4"));
        QCOMPARE(current(), (FindMatch{0, 4, 3}));

        // Return, Enter and F3 step to older matches and Shift steps to newer ones; stepping past
        // either end adds "(wrapped)" to the status, which drops again on the next plain step.
        struct Step {
            int key;
            Qt::KeyboardModifiers modifiers;
            FindMatch match;
            const char* status;
        } steps[] = {
            {Qt::Key_Return, {}, {2, 10, 3}, "2 of 4"},
            {Qt::Key_F3, {}, {2, 4, 3}, "3 of 4"},
            {Qt::Key_Enter, {}, {4, 3, 3}, "4 of 4"},
            {Qt::Key_Return, {}, {0, 4, 3}, "1 of 4 (wrapped)"},
            {Qt::Key_Return, Qt::ShiftModifier, {4, 3, 3}, "4 of 4 (wrapped)"},
            {Qt::Key_F3, Qt::ShiftModifier, {2, 4, 3}, "3 of 4"},
            {Qt::Key_F3, Qt::ShiftModifier, {2, 10, 3}, "2 of 4"},
            {Qt::Key_F3, {}, {2, 4, 3}, "3 of 4"},
        };
        for (const Step& s : steps) {
            QTest::keyClick(bar()->textField(), static_cast<Qt::Key>(s.key), s.modifiers);
            QCOMPARE(current(), s.match);
            QCOMPARE(bar()->Status(), QString::fromLatin1(s.status));
        }
        // The current match stays itself while new lines push it up.
        addLines(1, 3);
        QCOMPARE(current(), (FindMatch{5, 4, 3}));

        // The test takes the first direct-child check box and confirms by its text that it is the
        // match-case box.
        QCheckBox* matchCase = bar()->findChild<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(matchCase);
        QCOMPARE(matchCase->text(), QStringLiteral("Match &case"));
        matchCase->setChecked(true);
        QTest::keyClick(bar()->textField(), Qt::Key_Return);
        // With case matched, "the ORC" drops out, and the search starts again from the newest of
        // the three left.
        QCOMPARE(bar()->Status(), QStringLiteral("1 of 3"));

        QTest::keyClick(bar()->textField(), Qt::Key_Escape);
        QVERIFY(!bar()->isVisible());
        QTRY_VERIFY(view->input()->hasFocus());
    }

    void aBadRegularExpressionIsToldAndFindsNothing() {
        add("orc (orc\n");
        view->OnFind();
        // Only the regular-expression box ends up checked, so "(orc" is read as an unclosed group.
        for (QCheckBox* box : bar()->findChildren<QCheckBox*>())
            box->setChecked(box->text() == QStringLiteral("Regular e&xpression"));
        bar()->textField()->setText(QStringLiteral("(orc"));
        QTest::keyClick(bar()->textField(), Qt::Key_Return);
        QVERIFY2(bar()->Status().startsWith(QStringLiteral("Invalid regular expression: ")),
                 qPrintable(bar()->Status()));
        // An invalid expression leaves no current match rather than keeping an earlier one.
        QVERIFY(!bar()->Current());
        bar()->textField()->setText(QStringLiteral("\\(orc"));
        QTest::keyClick(bar()->textField(), Qt::Key_Return);
        QCOMPARE(bar()->Status(), QStringLiteral("1 of 1"));
        bar()->textField()->setText(QStringLiteral("troll"));
        QTest::keyClick(bar()->textField(), Qt::Key_Return);
        QCOMPARE(bar()->Status(), QStringLiteral("No matches"));
    }

    // A tiled window is narrow: the field keeps room for about twenty
    // characters, and what does not fit beside it goes to rows below, each
    // box whole. What is wrong with an expression moves none of them.
    void theFindBarFitsANarrowWindowAndAMessageMovesNothing() {
        view->OnFind();
        const QList<QCheckBox*> boxes = bar()->findChildren<QCheckBox*>();
        QCOMPARE(boxes.size(), 3);
        // The pixel width of twenty 'x' characters in the field's own font is the least width the
        // field may get.
        const int twenty =
            bar()->textField()->fontMetrics().horizontalAdvance(QString(20, QLatin1Char('x')));
        for (const int width : {1400, 640, 420}) {
            view->resize(width, 400);
            QTRY_COMPARE(bar()->width(), width);
            QVERIFY2(bar()->textField()->width() >= twenty, qPrintable(QString::number(width)));
            for (QCheckBox* box : boxes) {
                QVERIFY2(bar()->rect().contains(box->geometry()),
                         qPrintable(QStringLiteral("%1 at width %2").arg(box->text()).arg(width)));
                QVERIFY(!box->geometry().intersects(bar()->textField()->geometry()));
            }
            // The output keeps the rest of the height: the bar is no taller
            // than its rows.
            QCOMPARE(bar()->height(), bar()->sizeHint().height());
            // Only the widest window keeps the field and all three boxes on one row.
            QCOMPARE(bar()->RowCount() == 1, width == 1400);
        }

        for (QCheckBox* box : boxes)
            box->setChecked(box->text().contains(QStringLiteral("xpression")));
        // The findCount label is left out because its text, and so its size, changes with the
        // message; every other child must stay put.
        std::vector<QRect> before;
        for (QWidget* w : bar()->findChildren<QWidget*>())
            if (w != bar()->findChild<QLabel*>(QStringLiteral("findCount")))
                before.push_back(w->geometry());
        bar()->textField()->setText(QStringLiteral("(orc [unclosed and a long way from closing"));
        QTest::keyClick(bar()->textField(), Qt::Key_Return);
        QVERIFY(bar()->Status().startsWith(QStringLiteral("Invalid regular expression")));
        // Pending layout requests run here, so any move the message caused would show up in the
        // comparison.
        QCoreApplication::processEvents();
        std::vector<QRect> after;
        for (QWidget* w : bar()->findChildren<QWidget*>())
            if (w != bar()->findChild<QLabel*>(QStringLiteral("findCount")))
                after.push_back(w->geometry());
        QVERIFY(after == before);
    }

    void scrollingBackSplitsAndTheHistoryHoldsStill() {
        addLines(1, 300);
        QVERIFY(!view->split()->IsSplit());
        const int fullRows = out()->VisibleRows();
        QTest::keyClick(view->input(), Qt::Key_PageUp);
        QVERIFY(view->split()->IsSplit());
        QVERIFY(live()->isVisible());
        // The rows the history gave up went to the newest lines; its top
        // row is the one a page up shows in the whole window.
        QVERIFY(out()->VisibleRows() < fullRows);
        QCOMPARE(topLine(), "line " + std::to_string(300 - 2 * fullRows + 1));
        const std::string top = topLine();
        const int offset = out()->Offset();

        addLines(301, 320);
        QCOMPARE(topLine(), top);
        QCOMPARE(out()->Offset(), offset + 20);
        QCOMPARE(live()->Offset(), 0);
        QCOMPARE(live()->buffer().Line(0), std::string_view("line 320"));
        // The bar runs the other way from Offset: at Offset 0 its value is ScrollRange, the newest
        // end.
        QCOMPARE(out()->verticalScrollBar()->value(), out()->ScrollRange() - out()->Offset());

        // Escape in the input line joins the two; the line keeps its text.
        view->input()->setText(QStringLiteral("kill orc"));
        QTest::keyClick(view->input(), Qt::Key_Escape);
        QVERIFY(!view->split()->IsSplit());
        QCOMPARE(out()->Offset(), 0);
        QCOMPARE(view->input()->text(), QStringLiteral("kill orc"));

        // The scroll bar splits too; scrolling to the bottom joins.
        out()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QVERIFY(view->split()->IsSplit());
        out()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QVERIFY(!view->split()->IsSplit());

        // End with the caret at the end of the line joins; inside it, End
        // only moves the caret.
        QTest::keyClick(view->input(), Qt::Key_PageUp);
        // With the caret inside "kill orc", the first End only moves it to the end, and the second
        // End joins the parts.
        view->input()->setCursorPosition(2);
        QTest::keyClick(view->input(), Qt::Key_End);
        QVERIFY(view->split()->IsSplit());
        QTest::keyClick(view->input(), Qt::Key_End);
        QVERIFY(!view->split()->IsSplit());
    }

    void theWindowSizeToldToTheServerDoesNotChangeWhenSplit() {
        addLines(1, 200);
        const int rows = out()->VisibleRows();
        QTest::keyClick(view->input(), Qt::Key_PageUp);
        QVERIFY(view->split()->IsSplit());
        // The height reported to the server is the full viewport's, so in rows it stays within one
        // of the unsplit count.
        const int told = view->split()->FullViewportHeight() / out()->GetLineHeight();
        QVERIFY2(std::abs(told - rows) <= 1, qPrintable(QString("%1 vs %2").arg(told).arg(rows)));
    }

    void withTheSplitOffScrollingBackMovesOnWithTheText() {
        host->s.m_splitOnScroll = 0;
        view->OnScrollbackSettingsChanged();
        addLines(1, 300);
        QTest::keyClick(view->input(), Qt::Key_PageUp);
        QVERIFY(!view->split()->IsSplit());
        const int offset = out()->Offset();
        // Offset above zero shows the window is scrolled back but not split.
        QVERIFY(offset > 0);
        addLines(301, 305);
        // With the split off, the window keeps the same Offset, so the five new lines move the
        // text shown.
        QCOMPARE(out()->Offset(), offset);

        // Turned on while scrolled back, the window splits at once.
        host->s.m_splitOnScroll = 1;
        view->OnScrollbackSettingsChanged();
        QVERIFY(view->split()->IsSplit());
        host->s.m_splitOnScroll = 0;
        view->OnScrollbackSettingsChanged();
        QVERIFY(!view->split()->IsSplit());
    }

    void copyWorksInBothParts() {
        std::vector<bool> pauses;
        addLines(1, 100);
        QTest::keyClick(view->input(), Qt::Key_PageUp);
        QVERIFY(view->split()->IsSplit());
        const int top = out()->Offset() + out()->VisibleRows() - 1;
        // The drag runs from column 5 of the top row to column 4 of the row below; the end column
        // is not copied.
        drag(out(), {5, top}, {4, top - 1});
        const std::string upper = std::string(out()->buffer().Line(top)).substr(5);
        const std::string lower = std::string(out()->buffer().Line(top - 1)).substr(0, 4);
        // Rows are joined with CRLF, the older row first.
        QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), upper + "\r\n" + lower);

        drag(live(), {0, 1}, {6, 0});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line 99\r\nline 1"));
        QVERIFY(view->split()->IsSplit()); // copying does not join
    }

    void aLongerScrollbackKeepsMoreAndTheBarCoversIt() {
        // The scroll range starts at 500 before the setting changes.
        QCOMPARE(out()->ScrollRange(), 500);
        host->s.m_scrollbackLines = 2000;
        view->OnScrollbackSettingsChanged();
        addLines(1, 2500);
        QCOMPARE(out()->buffer().LineCount(), 2000);
        QCOMPARE(out()->verticalScrollBar()->maximum(), 2000);
        out()->OnVScroll(COutputWnd::Top);
        QCOMPARE(topLine(), std::string("line 501"));
        // Shorter again: the oldest go at once, and the window stays inside.
        host->s.m_scrollbackLines = 600;
        view->OnScrollbackSettingsChanged();
        QCOMPARE(out()->buffer().LineCount(), 600);
        QCOMPARE(out()->buffer().Line(599), std::string_view("line 1901"));
        // Offset is clamped so that a full screen still fits inside the shorter buffer.
        QVERIFY(out()->Offset() <= 600 - out()->VisibleRows());
        QCOMPARE(out()->verticalScrollBar()->maximum(), 600);
    }

    void saveScrollbackWritesTextOrHtml() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The SGR sequence and its reset make a styled run; the literal "<b>" and "&" are plain
        // text that the html output must escape.
        add("\x1b[1;31m<b>orc</b>\x1b[0m & troll\nsecond\n");
        struct Case {
            const char* name;
            bool html;
            const char* expected;
        } cases[] = {
            {"plain.txt", false, "<b>orc</b> & troll\nsecond\n"},
            {"page.html", true, "&lt;b&gt;orc&lt;/b&gt;</span> &amp; troll\nsecond\n</pre>"},
        };
        for (const Case& c : cases) {
            const QString path = dir.filePath(QString::fromLatin1(c.name));
            // The chooser stands in for the file dialog and returns the path together with the
            // html flag.
            view->setScrollbackChooser([&](QWidget*) { return ScrollbackFileChoice{path, c.html}; });
            view->OnSaveScrollback();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(bytes.contains(c.expected), bytes.constData());
        }
        // A place that cannot be written is told, and nothing is lost.
        host->fakeUi.messages.clear();
        // The path lies under a folder that does not exist, so the file cannot be created.
        view->setScrollbackChooser([&](QWidget*) {
            return ScrollbackFileChoice{dir.filePath(QStringLiteral("no/such/file.txt")), false};
        });
        view->OnSaveScrollback();
        QCOMPARE(host->fakeUi.messages.size(), std::size_t(1));
        QVERIFY(host->fakeUi.messages[0].rfind("Unable to create", 0) == 0);
        // The failed save reports one "Unable to create" message and leaves both buffered lines in
        // place.
        QCOMPARE(out()->buffer().LineCount(), 2);
    }
};

TARN_WIDGET_TEST(ScrollbackViewTest)
#include "ScrollbackViewTest.moc"
