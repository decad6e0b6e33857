/*
 * Tests what a screen reader is given by a world window. Capture is installed once as the output's
 * event sink, and each test's init points g_events at the fixture's list, so only events raised
 * between init and cleanup are kept. Each test builds a CMudView over an ActiveHost and a
 * LoopbackServer, adds output, and calls FlushScreen. It then queries the output's accessible text
 * interface or checks the captured TextInserted and TextRemoved events. connectView must run
 * before anything that needs a live socket, such as sending commands or receiving server lines.
 */
#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CInputEdit.h"
#include "display/OutputAccessible.h"
#include "model/Trigger.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QScrollBar>

namespace {

// One accessibility event reduced to its type and source object; position and text are filled only
// for the three text events, so any other type keeps -1 and an empty string.
struct Captured {
    QAccessible::Event type;
    QObject* object;
    int position;
    QString text;
};

// The sink is a plain function, so it reaches the fixture's list through this global; null means
// events are dropped.
QList<Captured>* g_events = nullptr;

// The static_casts are only done after checking type(), so each event is read as the subclass it
// really is.
void Capture(QAccessibleEvent* e) {
    if (!g_events)
        return;
    Captured c{e->type(), e->object(), -1, {}};
    if (e->type() == QAccessible::TextInserted) {
        const auto* t = static_cast<QAccessibleTextInsertEvent*>(e);
        c.position = t->changePosition();
        c.text = t->textInserted();
    } else if (e->type() == QAccessible::TextRemoved) {
        const auto* t = static_cast<QAccessibleTextRemoveEvent*>(e);
        c.position = t->changePosition();
        c.text = t->textRemoved();
    } else if (e->type() == QAccessible::TextUpdated) {
        // An update event keeps only the text it inserted, not the text it replaced.
        const auto* t = static_cast<QAccessibleTextUpdateEvent*>(e);
        c.position = t->changePosition();
        c.text = t->textInserted();
    }
    g_events->append(c);
}

// The application around the window, which can call it the active one.
struct ActiveHost : TestHost {
    // Null by default, so no view counts as active until a test sets it.
    const CMudView* activeView = nullptr;
    bool isActiveView(const CMudView* view) const override { return view == activeView; }
};

} // namespace

// What a screen reader gets from a world window: the output as text, its new
// lines as events, and the command line.
class ScreenReaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ActiveHost> host;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<CMudView> view;
    QList<Captured> events;

    COutputWnd* out() const { return view->output(); }
    QAccessibleInterface* outputInterface() const {
        return QAccessible::queryAccessibleInterface(out());
    }
    // Dereferences the interface unchecked, so it assumes the output has an accessible interface.
    QAccessibleTextInterface* outputText() const { return outputInterface()->textInterface(); }
    // The text-inserted events of the output, in order.
    QList<Captured> inserted(QObject* object) const {
        QList<Captured> list;
        for (const Captured& c : events)
            if (c.type == QAccessible::TextInserted && c.object == object)
                list << c;
        return list;
    }
    QString allText() const { return outputText()->text(0, outputText()->characterCount()); }
    void connectView() {
        // The world points at the loopback server's port. The wait covers both ends, the view's
        // socket and the server's client count, each within five seconds.
        CWorld* world = host->addWorld("Loop", "127.0.0.1", server->serverPort());
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 5000);
    }

private slots:
    // Without a bus (the offscreen platform has none) Qt drops every event;
    // the output's events are taken where they would leave for the bus.
    void initTestCase() { SetOutputEventSink(Capture); }
    void cleanupTestCase() { SetOutputEventSink(nullptr); }
    // The host is made first because the view is built on a reference to it. g_events is set last,
    // so events from creating and showing the view are not recorded.
    void init() {
        host = std::make_unique<ActiveHost>();
        server = std::make_unique<LoopbackServer>();
        QVERIFY(server->isListening());
        view = std::make_unique<CMudView>(*host);
        view->resize(640, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        events.clear();
        g_events = &events;
    }
    // g_events is cleared before the view is destroyed, so its teardown events are not appended.
    // The view goes before the server and host it uses.
    void cleanup() {
        g_events = nullptr;
        view.reset();
        server.reset();
        host.reset();
    }

    void outputIsAReadOnlyTerminalWithTheStoreAsText() {
        QAccessibleInterface* iface = outputInterface();
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Terminal);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Output"));
        QVERIFY(iface->state().readOnly);
        QVERIFY(iface->state().multiLine);
        QVERIFY(iface->textInterface());

        out()->AddText("\x1b[1;31mThe troll\x1b[0m hits you.\r\nYou flee.\r\nHP 20> ");
        out()->FlushScreen();
        QAccessibleTextInterface* text = outputText();
        // Escape sequences are gone and each CR LF is one newline. "The troll hits you.\n" is 20
        // characters, so offset 22 lies in the second line, which spans 20 to 30.
        QCOMPARE(allText(), QStringLiteral("The troll hits you.\nYou flee.\nHP 20> "));
        int start = -1, end = -1;
        QCOMPARE(text->textAtOffset(22, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("You flee.\n"));
        QCOMPARE(start, 20);
        QCOMPARE(end, 30);
        QCOMPARE(text->textBeforeOffset(22, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("The troll hits you.\n"));
        QCOMPARE(text->textAfterOffset(22, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("HP 20> "));
        // Nothing after the last line, nothing before the first.
        QCOMPARE(text->textAfterOffset(31, QAccessible::LineBoundary, &start, &end), QString());
        QCOMPARE(start, -1);
        QCOMPARE(text->textBeforeOffset(3, QAccessible::LineBoundary, &start, &end), QString());
        // Offset 5 is the 'r' of "troll"; the word comes back with its trailing space.
        QCOMPARE(text->textAtOffset(5, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("troll "));
        QCOMPARE(text->textAtOffset(5, QAccessible::CharBoundary, &start, &end),
                 QStringLiteral("r"));
        QCOMPARE(text->textAtOffset(5, QAccessible::NoBoundary, &start, &end), allText());
    }

    void characterPlacesAreTheGridCellsOnScreen() {
        out()->AddText("first\nsecond\n");
        out()->FlushScreen();
        QAccessibleTextInterface* text = outputText();
        // "second" is the newest line: the bottom row of the window.
        const int offset = 6 + 2;
        const QRect rect = text->characterRect(offset);
        QVERIFY(!rect.isEmpty());
        QWidget* vp = out()->viewport();
        const QPoint local = vp->mapFromGlobal(rect.topLeft());
        QCOMPARE(local.x(), 2 * out()->CharWidth());
        QCOMPARE(local.y(), vp->height() - out()->GetLineHeight());
        QCOMPARE(text->offsetAtPoint(rect.center()), offset);
        // A point above and left of the viewport maps to no character and gives -1.
        QCOMPARE(text->offsetAtPoint(vp->mapToGlobal(QPoint(-5, -5))), -1);
    }

    void textIsReadInTheSessionCharacterSetAndPlacedByColumns() {
        host->s.m_characterSet = CharacterSet::Automatic;
        view->OnCharacterSetChanged();
        outputText(); // a reader looks
        // UTF-8 with a wide pair at its end, then a Windows-1252 byte.
        const QString phrase = QString::fromUtf8(
            "h\xC3\xA9llo w\xC3\xB6rld \xE2\x80\x94 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
            "\xE2\x9C\x93 \xE4\xBD\xA0\xE5\xA5\xBD");
        out()->AddText(phrase.toStdString() + "\x1b[38;5;214m!\x1b[0m\r\ncaf\xE9\r\n");
        out()->FlushScreen();
        // The Windows-1252 byte after "caf" is read as é, and the 256-colour sequence leaves no
        // text.
        const QString expected = phrase + QStringLiteral("!\ncaf\u00E9\n");
        QCOMPARE(allText(), expected);
        QCOMPARE(outputText()->characterCount(), static_cast<int>(expected.size()));
        const QList<Captured> list = inserted(out());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].text, expected);

        // The second wide character stands in columns 25 and 26, not at its
        // offset (24) nor its byte place.
        const int wide = static_cast<int>(phrase.size()) - 1;
        QWidget* vp = out()->viewport();
        const QRect rect = outputText()->characterRect(wide);
        QCOMPARE(vp->mapFromGlobal(rect.topLeft()).x(), 25 * out()->CharWidth());
        QCOMPARE(outputText()->offsetAtPoint(rect.topLeft() + QPoint(1, 1)), wide);

        // Another character set shows the same bytes anew, and so reads them.
        host->s.m_characterSet = CharacterSet::Windows1252;
        view->OnCharacterSetChanged();
        // The two UTF-8 bytes of é are now read as two separate Windows-1252 characters.
        QVERIFY(allText().startsWith(QString::fromUtf8("h\xC3\x83\xC2\xA9llo")));
    }

    void scrollingToTextBringsItsLineIntoView() {
        for (int i = 0; i < 200; ++i)
            out()->AddText("line " + std::to_string(i) + "\n");
        out()->FlushScreen();
        QAccessibleTextInterface* text = outputText();
        const QString all = allText();
        const int at = static_cast<int>(all.indexOf(QStringLiteral("line 20\n")));
        QVERIFY(at > 0);
        QVERIFY(text->characterRect(at).isEmpty()); // far above the window
        text->scrollToSubstring(at, at + 7);
        QVERIFY(out()->Offset() > 0);
        QVERIFY(!text->characterRect(at).isEmpty());
    }

    void theMouseSelectionIsTheTextSelection() {
        out()->AddText("alpha beta\ngamma delta\n");
        out()->FlushScreen();
        QAccessibleTextInterface* text = outputText();
        QCOMPARE(text->selectionCount(), 0);
        const int lh = out()->GetLineHeight(), cw = out()->CharWidth();
        QWidget* vp = out()->viewport();
        auto cell = [&](int column, int line) {
            return QPoint(column * cw + 1, vp->height() - (line + 1) * lh + 1);
        };
        // The press lands on the 'b' of "beta" on the older line. The move, sent with the left
        // button held, ends at column 5 of "gamma delta", just after "gamma", so the selection
        // ends there exclusively.
        QTest::mousePress(vp, Qt::LeftButton, {}, cell(6, 1));
        QMouseEvent move(QEvent::MouseMove, cell(5, 0), vp->mapToGlobal(cell(5, 0)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(vp, &move);
        QCOMPARE(text->selectionCount(), 1);
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(text->text(start, end), QStringLiteral("beta\ngamma"));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, cell(5, 0));
        // Releasing ends the selection, so the reader sees none afterwards.
        QCOMPARE(text->selectionCount(), 0);
    }

    void aBurstOfOneFrameIsOneInsertedEvent() {
        outputText(); // a reader looks
        std::string burst;
        for (int i = 0; i < 30; ++i)
            out()->AddText("\x1b[32mline " + std::to_string(i) + "\x1b[0m\r\n");
        QVERIFY(inserted(out()).isEmpty()); // nothing before the frame
        out()->FlushScreen();
        const QList<Captured> list = inserted(out());
        QCOMPARE(list.size(), 1);
        QString expected;
        for (int i = 0; i < 30; ++i)
            expected += QStringLiteral("line %1\n").arg(i);
        QCOMPARE(list[0].text, expected);
        // The output was empty before the burst, so the insertion starts at offset 0.
        QCOMPARE(list[0].position, 0);
        // The frame timer also gets there by itself.
        out()->AddText("later\n");
        QTRY_COMPARE_WITH_TIMEOUT(inserted(out()).size(), 2, 2000);
        QCOMPARE(inserted(out()).last().text, QStringLiteral("later\n"));
        // The later line is inserted right after everything the first burst added.
        QCOMPARE(inserted(out()).last().position, expected.size());
    }

    void oldLinesLeavingAreRemovedBeforeTheNewOnesAreInserted() {
        // Filling the store to its limit means the next line pushes out the oldest one.
        for (int i = 0; i < OutputBuffer::kMaxLines; ++i)
            out()->AddText("old " + std::to_string(i) + "\n");
        outputInterface();
        out()->FlushScreen();
        events.clear();
        const int before = outputText()->characterCount();
        out()->AddText("fresh\n");
        out()->FlushScreen();
        QList<Captured> changes;
        for (const Captured& c : events)
            if (c.object == out() && (c.type == QAccessible::TextInserted ||
                                      c.type == QAccessible::TextRemoved))
                changes << c;
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes[0].type, QAccessible::TextRemoved);
        QCOMPARE(changes[0].position, 0);
        QCOMPARE(changes[0].text, QStringLiteral("old 0\n"));
        QCOMPARE(changes[1].type, QAccessible::TextInserted);
        // Removing "old 0\n" first shifts the text left by 6, so the new line is inserted at the
        // old count minus 6.
        QCOMPARE(changes[1].position, before - 6);
        QCOMPARE(changes[1].text, QStringLiteral("fresh\n"));
        QCOMPARE(outputText()->text(changes[1].position, outputText()->characterCount()),
                 QStringLiteral("fresh\n"));
    }

    void echoAndRepeatsAreReadOnlyWithTheScreenReaderSetting_data() {
        QTest::addColumn<bool>("screenReader");
        QTest::addColumn<QStringList>("heard");
        // With the setting off, echoed commands and trigger answers are not read, but the repeated
        // server line is read twice.
        QTest::newRow("setting off") << false
                                     << QStringList{"You are hungry.\nYou are hungry.\n"};
        QTest::newRow("setting on")
            << true << QStringList{"look\n", "You are hungry.\n", "pong 7\n"};
    }
    void echoAndRepeatsAreReadOnlyWithTheScreenReaderSetting() {
        QFETCH(bool, screenReader);
        QFETCH(QStringList, heard);
        host->s.m_localEcho = 1;
        host->s.m_screenReader = screenReader ? 1 : 0;
        // The trigger answers "ping 7" with "pong 7". With local echo on, that answer is echoed
        // into the output.
        host->doc.FindTriggerSet("Default")->Add(std::make_shared<CTrigger>("ping *", "pong %1"));
        connectView();
        outputText(); // a reader looks
        out()->FlushScreen();
        events.clear();

        // A typed command (echoed), a line the server repeats, and a trigger
        // answer (echoed).
        view->OnSendCommand(QStringLiteral("look"));
        out()->FlushScreen();
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), std::string("look\n"), 5000);
        server->send("You are hungry.\r\nYou are hungry.\r\n");
        // Waits until both repeated lines have reached the output text before flushing.
        QTRY_VERIFY_WITH_TIMEOUT(OutputText(*out()).find("hungry.\nYou are hungry.\n") !=
                                     std::string::npos, 5000);
        out()->FlushScreen();
        server->send("ping 7\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(server->received().find("pong 7\n") != std::string::npos, 5000);
        out()->FlushScreen();

        QStringList got;
        for (const Captured& c : inserted(out()))
            got << c.text;
        // Without the setting the server's line "ping 7" is read; with it,
        // too, followed by the answer.
        if (screenReader)
            heard.insert(2, QStringLiteral("ping 7\n"));
        else
            heard << QStringLiteral("ping 7\n");
        // The joined texts are compared, so how the lines are split among events does not matter.
        QCOMPARE(got.join(QString()), heard.join(QString()));
    }

    void commandLineTellsTheWorldAndIsFocusedWhenConnected() {
        CInputEdit* input = view->input();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(input);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().editable);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Command line"));
        // Before a connection, the description says there is none; after connecting it names the
        // world.
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Not Connected"));
        view->activateWindow();
        view->setFocus();
        QTRY_VERIFY(input->hasFocus());
        // Focus is cleared here, so the later focus check shows that connecting gives focus back.
        input->clearFocus();
        host->activeView = view.get();
        connectView();
        QTRY_COMPARE(iface->text(QAccessible::Description), QStringLiteral("Loop"));
        QTRY_VERIFY(input->hasFocus());
        // Closing the server's end disconnects the view, which turns the description back to "Not
        // Connected".
        server->closeClient();
        QTRY_VERIFY_WITH_TIMEOUT(!view->socket()->IsConnected(), 5000);
        QTRY_COMPARE(iface->text(QAccessible::Description), QStringLiteral("Not Connected"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Command line"));
    }
};

TARN_WIDGET_TEST(ScreenReaderTest)
#include "ScreenReaderTest.moc"
