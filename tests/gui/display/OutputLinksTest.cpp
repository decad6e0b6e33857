/*
 * Tests link handling in a standalone COutputWnd: Ctrl+click opens a link and a plain click does
 * not, non-web addresses are refused without a question, links whose visible text differs ask
 * first, and the pointer, status tip, context menu and underline follow links. init resets the
 * settings and clears the fake UI's questions and answers and the opener's record, then builds and
 * shows a fresh 640×200 window. Tests put text in with show, which adds and flushes it, before
 * they click or read cells. FakeUserInterface answers questions in the order of its answers list
 * and records each question asked.
 */
#include "WidgetTest.h"
#include "../core/FakeUserInterface.h"

#include "display/COutputWnd.h"
#include "display/DisplayFont.h"
#include "display/LinkOpener.h"
#include "display/OutputLinks.h"

#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>

namespace {

// Records what would have gone to the browser.
class FakeOpener : public LinkOpener {
public:
    bool open(const QUrl& url) override {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// What the window puts up for the status bar.
class StatusWatch : public QObject {
public:
    QStringList tips;

protected:
    // Only status tips are recorded. Returning the base result leaves every event to carry on to
    // the window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StatusTip)
            tips.append(static_cast<QStatusTipEvent*>(event)->tip());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Links in the output under the mouse and the keyboard: what opens, what
// never does, and what asks first.
class OutputLinksTest : public QObject {
    Q_OBJECT

    AppSettings settings;
    FakeUserInterface ui;
    FakeOpener opener;
    std::unique_ptr<COutputWnd> out;

    // The middle of a cell of the newest line, in viewport coordinates.
    QPoint cell(int column) const { return out->CellRect({column, 0}).center(); }
    // The text is flushed before cells are clicked or read, so the line is on screen where the
    // clicks land.
    void show(const std::string& text) {
        out->AddText(text);
        out->FlushScreen();
    }
    void ctrlClick(int column) {
        QTest::mouseClick(out->viewport(), Qt::LeftButton, Qt::ControlModifier, cell(column));
    }

private slots:
    void init() {
        settings = AppSettings{};
        // Fixed colours and a fixed monospace font keep cell positions and pixel colours the same
        // from run to run.
        settings.m_foreground = 0xC0C0C0;
        settings.m_background = 0;
        settings.m_font.height = -14;
        settings.m_font.faceName = "DejaVu Sans Mono";
        ui.questions.clear();
        ui.answers.clear();
        opener.opened.clear();
        out = std::make_unique<COutputWnd>(settings, ui);
        out->links().setOpener(&opener);
        out->resize(640, 200);
        out->show();
        QVERIFY(QTest::qWaitForWindowExposed(out.get()));
    }
    void cleanup() { out.reset(); }

    void ctrlClickOpensAnAddressAndAPlainClickDoesNot_data() {
        QTest::addColumn<int>("charset");
        QTest::newRow("7-bit") << static_cast<int>(CharacterSet::SevenBit);
        QTest::newRow("UTF-8") << static_cast<int>(CharacterSet::Utf8);
    }
    // "see " fills columns 0–3, so the address starts at column 4 and column 6 is inside it. The
    // opened URL ends at "/a", which leaves the trailing full stop out. Both character sets must
    // give the same result.
    void ctrlClickOpensAnAddressAndAPlainClickDoesNot() {
        QFETCH(int, charset);
        settings.m_characterSet = static_cast<CharacterSet>(charset);
        show("see http://example.com/a. now");
        QTest::mouseClick(out->viewport(), Qt::LeftButton, Qt::NoModifier, cell(6));
        QVERIFY(opener.opened.isEmpty());
        ctrlClick(3); // the space before it
        QVERIFY(opener.opened.isEmpty());
        ctrlClick(6);
        QCOMPARE(opener.opened, QList<QUrl>{QUrl("http://example.com/a")});
        QVERIFY(ui.questions.empty());
        // The click opened; it started no selection.
        QVERIFY(out->selection().IsEmpty());
    }

    void onlyWebAddressesEverOpen_data() {
        QTest::addColumn<QByteArray>("text");
        // Each row is a terminal hyperlink escape whose target is not a web address, wrapped
        // around two visible letters.
        QTest::newRow("javascript link") << QByteArray("\x1b]8;;javascript:alert(1)\x07js\x1b]8;;\x07");
        QTest::newRow("file link") << QByteArray("\x1b]8;;file:///etc/passwd\x07" "fi\x1b]8;;\x07");
        QTest::newRow("data link") << QByteArray("\x1b]8;;data:text/html,x\x07" "da\x1b]8;;\x07");
        QTest::newRow("command-looking link") << QByteArray("\x1b]8;;quit\x07qu\x1b]8;;\x07");
    }
    void onlyWebAddressesEverOpen() {
        QFETCH(QByteArray, text);
        show(text.toStdString());
        const auto link = out->links().linkAt({0, 0});
        QVERIFY(link.has_value());
        // The queued answer would approve a question, so the only reason nothing opens is that the
        // address is refused outright.
        ui.answers = {true};
        ctrlClick(0);
        ctrlClick(1);
        QVERIFY(!out->links().activate(*link));
        QVERIFY(opener.opened.isEmpty());
        // Not even asked: there is nothing it could be allowed to do.
        QVERIFY(ui.questions.empty());
        // A found-in-text link with such an address is refused the same way.
        OutputLink forged = *link;
        // Clearing sent makes the copy count as a link found in the text instead of one the server
        // sent.
        forged.sent = false;
        QVERIFY(!out->links().activate(forged));
        QVERIFY(opener.opened.isEmpty());
        QVERIFY(!WebUrl(link->address).isValid());
    }

    void aLinkShowingOtherTextAsksFirst() {
        show("\x1b]8;;http://evil.example/\x07https://bank.example/\x1b]8;;\x07");
        // The first question is declined and the second is accepted, so only the second click
        // opens anything.
        ui.answers = {false, true};
        ctrlClick(2);
        QCOMPARE(ui.questions.size(), std::size_t{1});
        const std::string& question = ui.questions.front();
        QVERIFY(question.find("https://bank.example/") != std::string::npos);
        QVERIFY(question.find("http://evil.example/") != std::string::npos);
        QVERIFY(opener.opened.isEmpty());
        ctrlClick(2);
        QCOMPARE(ui.questions.size(), std::size_t{2});
        QCOMPARE(opener.opened, QList<QUrl>{QUrl("http://evil.example/")});
        // The tooltip text names both, too.
        const QString said = OutputLinks::describe(*out->links().linkAt({2, 0}));
        QVERIFY(said.contains("http://evil.example/") && said.contains("https://bank.example/"));
    }

    void aLinkWhoseTextIsItsAddressOpensWithoutAsking() {
        // This link uses an empty id parameter and the ESC-backslash terminator, and its visible
        // text equals its target.
        show("\x1b]8;id=;https://x.example/\x1b\\https://x.example/\x1b]8;;\x1b\\");
        ctrlClick(0);
        QVERIFY(ui.questions.empty());
        QCOMPARE(opener.opened, QList<QUrl>{QUrl("https://x.example/")});
    }

    void thePointerAndTheStatusBarFollowLinks() {
        StatusWatch watch;
        out->installEventFilter(&watch);
        show("go http://a.example/x here");
        // "go " fills columns 0–2 and the address runs from column 3 to 20, so column 5 is on the
        // link. Column 24 falls in " here", off the link.
        QTest::mouseMove(out->viewport(), cell(5));
        QTRY_COMPARE(out->viewport()->cursor().shape(), Qt::PointingHandCursor);
        // value() returns an empty string when no tip was recorded, so the check fails cleanly
        // instead of reading out of range.
        QCOMPARE(watch.tips.value(watch.tips.size() - 1), QString("http://a.example/x"));
        QTest::mouseMove(out->viewport(), cell(24));
        QTRY_COMPARE(out->viewport()->cursor().shape(), Qt::IBeamCursor);
        QCOMPARE(watch.tips.value(watch.tips.size() - 1), QString());
    }

    void theContextMenuCopiesTheAddress() {
        settings.m_characterSet = CharacterSet::Utf8;
        // "x " fills columns 0–1, so column 4 falls inside the address. The host name carries a
        // UTF-8 "ü".
        show("x https://b\xC3\xBC" "cher.example/a");
        // The clipboard is preset, so the comparison shows that the copy action actually changed
        // it.
        QGuiApplication::clipboard()->setText("before");
        bool copied = false;
        // The timer fires while the menu is up, finds it as the active popup, triggers the copy
        // entry and closes it. If no menu is up, it does nothing and copied stays false.
        QTimer::singleShot(50, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                if (a->text() == "Copy Link Address") {
                    a->trigger();
                    copied = true;
                }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, cell(4),
                                out->viewport()->mapToGlobal(cell(4)));
        QApplication::sendEvent(out->viewport(), &event);
        QVERIFY(copied);
        // The non-ASCII host is copied as Unicode text, not in an encoded form.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("https://bücher.example/a"));
        QVERIFY(opener.opened.isEmpty());
    }

    void linksAreUnderlinedInTheirTextColour() {
        // "ab " fills columns 0–2, and the red address starts at column 3, so column 5 is inside
        // the link and column 1 is the plain "b".
        show("ab \x1b[31mhttp://a.example\x1b[0m cd");
        const QImage image = out->viewport()->grab().toImage();
        const QRect first = out->CellRect({5, 0});
        const QRect plain = out->CellRect({1, 0});
        const QRgb red = ColourFromProfile(UserColours(settings.m_foreground, settings.m_background)
                                               .ColourFor(1)).rgb();
        auto rowHas = [&](const QRect& r, QRgb colour) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                bool all = true;
                for (int x = r.left(); x <= r.right(); ++x)
                    all = all && (image.pixel(x, y) | 0xFF000000) == (colour | 0xFF000000);
                if (all)
                    return true;
            }
            return false;
        };
        // A full row of the cell in the link's red: the line under it. A
        // letter never fills its cell's width, so plain text has no such row.
        QVERIFY(rowHas(first, red));
        QVERIFY(!rowHas(plain, ColourFromProfile(settings.m_foreground).rgb()));
    }
};

TARN_WIDGET_TEST(OutputLinksTest)
#include "OutputLinksTest.moc"
