/*
 * Connects a real world window to a loopback game server while a fake speech backend records every
 * utterance, then checks what the voice heard. SpeakingHost owns the SpeechService built around a
 * FakeSpeech and shares one FakeSpeechState with it, so tests can read the spoken lines and the
 * open and cancel counts, and can inject refusals, failed says or a held voice. The host also
 * decides which views count as active. Each test either connects the view through connectView or
 * feeds text straight into the output with show, then compares the recorded lines. init builds the
 * host, then the server, then the view, and cleanup destroys them in reverse, so the view never
 * outlives the host it was built with.
 */
#include "FakeSpeech.h"
#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CInputEdit.h"
#include "display/SpeechText.h"
#include "model/Trigger.h"
#include "shell/SpeechService.h"

#include <QClipboard>
#include <QGuiApplication>

#include <set>

namespace {

// The application around the windows, with a voice of its own.
struct SpeakingHost : TestHost {
    // Shared because the FakeSpeech handed to the service and the test both hold it: whatever the
    // backend records or is told to fail is visible here.
    std::shared_ptr<FakeSpeechState> voice = std::make_shared<FakeSpeechState>();
    std::unique_ptr<SpeechService> service;
    // isActiveView answers from this set; init puts the view in it, and a test clears it to make
    // the window a background one.
    std::set<const CMudView*> active;

    SpeakingHost() {
        // Screen reading starts on, so every test speaks unless it turns the setting off itself,
        // before connecting or followed by SettingsChanged.
        s.m_screenReader = 1;
        // Whether the test's window has the keyboard is up to the platform.
        s.m_speakInactive = 1;
        // The service is built after the settings above are written, so it starts from them; later
        // changes reach the voice through SettingsChanged, as the tests below call it.
        service = std::make_unique<SpeechService>(s, std::make_unique<FakeSpeech>(voice));
    }
    SpeechService* speech() override { return service.get(); }
    bool isActiveView(const CMudView* view) const override { return active.count(view) != 0; }
};

using Said = std::vector<std::string>;

// What was said, without the connection's status lines.
Said GameLines(const Said& said) {
    // Keeps order and drops only lines containing "%%%", e.g. {"%%% Connecting to ...", "ping 7"}
    // gives {"ping 7"}.
    Said out;
    for (const std::string& s : said)
        if (s.find("%%%") == std::string::npos)
            out.push_back(s);
    return out;
}

} // namespace

// The game heard through the speech server: which lines of which windows,
// the review keys, Ctrl, and a server that is not there.
class WorldSpeechTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SpeakingHost> host;
    // Rebuilt for each test, so server->clientCount() and received() only cover that test's
    // connection.
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<CMudView> view;

    COutputWnd* out() const { return view->output(); }
    const Said& said() const { return host->voice->said; }
    // Points a new world at the loopback port, then waits up to five seconds both for the socket
    // to report connected and for the server to count exactly one client, so that later
    // server->send calls reach this view.
    void connectView(const char* name = "Loop") {
        CWorld* world = host->addWorld(name, "127.0.0.1", server->serverPort());
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 5000);
    }
    // Shows text as the server's would be and ends the frame.
    void show(const std::string& text) {
        out()->AddText(text);
        out()->FlushScreen();
        QCoreApplication::processEvents(); // the server's reports come back queued
    }
    // Events are pumped after the click so the service's queued reports land before the test reads
    // said() or the cancel count.
    void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(target, key, mods);
        QCoreApplication::processEvents();
    }

private slots:
    // The view is marked active before it is shown, so its lines count as foreground from the
    // first frame; waiting for exposure keeps key presses from going to an unmapped window.
    void init() {
        host = std::make_unique<SpeakingHost>();
        server = std::make_unique<LoopbackServer>();
        QVERIFY(server->isListening());
        view = std::make_unique<CMudView>(*host);
        host->active.insert(view.get());
        view->resize(640, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    // Reverse order of init: the view goes first while the server and host it uses still exist.
    void cleanup() {
        view.reset();
        server.reset();
        host.reset();
    }

    void eachLineOfTheActiveWindowIsSpokenOnceInOrder() {
        // Local echo puts the typed "look" and the trigger's "pong 7" into the output, so they are
        // spoken along with the server's lines.
        host->s.m_localEcho = 1;
        host->s.m_speechRate = -30;
        host->s.m_speechVolume = 70;
        // The %1 capture turns the server's "ping 7" into the command "pong 7", which the server
        // must then receive.
        host->doc.FindTriggerSet("Default")->Add(std::make_shared<CTrigger>("ping *", "pong %1"));
        connectView();
        // The voice opens only after the connection starts, hence the retrying compare.
        QTRY_COMPARE(host->voice->opens, 1);
        QCOMPARE(host->voice->rate, -30);
        QCOMPARE(host->voice->volume, 70);

        // Worked case: colour codes are stripped, so the first line is heard as "The troll hits
        // you."; the repeated "You are hungry." is heard once and the blank line not at all,
        // giving five expected lines for six sent.
        server->send("\x1b[1;31mThe troll\x1b[0m hits you.\r\nYou are hungry.\r\n"
                     "You are hungry.\r\n\r\nping 7\r\n");
        // Waiting for the trigger's reply first fixes the order in which "pong 7" and "look" are
        // echoed and spoken.
        QTRY_VERIFY_WITH_TIMEOUT(server->received().find("pong 7\n") != std::string::npos, 5000);
        view->OnSendCommand(QStringLiteral("look"));
        QTRY_COMPARE_WITH_TIMEOUT(GameLines(said()),
                                  (Said{"The troll hits you.", "You are hungry.", "ping 7",
                                        "pong 7", "look"}),
                                  5000);
        // The status lines are still spoken, the connecting line first; GameLines only hides them
        // from the comparison above.
        QVERIFY(said().front().find("%%% Connecting to 127.0.0.1") == 0);

        // The voice follows the settings.
        host->s.m_speechRate = 40;
        host->service->SettingsChanged();
        QCOMPARE(host->voice->rate, 40);
    }

    void nothingIsSpokenWithTheSettingOff() {
        // Turned off before connecting, so the service has never opened the voice when the text
        // arrives.
        host->s.m_screenReader = 0;
        connectView();
        server->send("You are hungry.\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(OutputText(*out()).find("hungry") != std::string::npos, 5000);
        // The text came over the socket, so the frame is flushed by hand to give speech every
        // chance before asserting silence.
        out()->FlushScreen();
        QCoreApplication::processEvents();
        QCOMPARE(said(), Said{});
        QCOMPARE(host->voice->opens, 0); // the speech server is not even reached
    }

    void backgroundWindowsAreSpokenByChoiceWithTheWorldsName_data() {
        QTest::addColumn<bool>("speakBackground");
        QTest::addColumn<Said>("expected");
        QTest::newRow("not chosen") << false << Said{};
        // A background line is prefixed with the world's name, "Loop" being connectView's default.
        QTest::newRow("chosen") << true << Said{"Loop: A rat scurries past."};
    }
    void backgroundWindowsAreSpokenByChoiceWithTheWorldsName() {
        QFETCH(bool, speakBackground);
        QFETCH(Said, expected);
        host->s.m_speakBackground = speakBackground ? 1 : 0;
        // With the set empty this view is not active, so its lines are background lines.
        host->active.clear();
        connectView();
        server->send("A rat scurries past.\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(OutputText(*out()).find("rat") != std::string::npos, 5000);
        out()->FlushScreen();
        QCoreApplication::processEvents();
        QCOMPARE(GameLines(said()), expected);
    }

    void reviewKeysSayTheNewestLinesAndTheSecondPressCopies() {
        // Blank lines are skipped when counting back: Alt+1 gives "second", Alt+2 "first", Alt+3
        // finds nothing, and Alt+0 reads the unfinished prompt without its trailing space.
        show("first\n\nsecond\nHP 20> ");
        CInputEdit* input = view->input();
        input->setFocus();
        // Baseline taken so the check below counts only the cancel caused by this review key.
        const int cancels = host->voice->cancels;
        press(input, Qt::Key_1, Qt::AltModifier);
        QCOMPARE(said().back(), std::string("second"));
        QCOMPARE(host->voice->cancels, cancels + 1); // a review speaks at once
        press(input, Qt::Key_2, Qt::AltModifier);
        QCOMPARE(said().back(), std::string("first"));
        press(input, Qt::Key_3, Qt::AltModifier);
        QCOMPARE(said().back(), std::string("No line 3"));
        press(input, Qt::Key_0, Qt::AltModifier);
        QCOMPARE(said().back(), std::string("HP 20>"));
        press(input, Qt::Key_0, Qt::AltModifier);
        QCOMPARE(said().back(), std::string("Copied"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("HP 20>"));
        // From the output as well.
        out()->setFocus();
        // The same key works with the output focused; the input stays empty, so the digit is not
        // typed anywhere.
        press(out(), Qt::Key_2, Qt::AltModifier);
        QCOMPARE(said().back(), std::string("first"));
        QCOMPARE(input->text(), QString());
    }

    void reviewKeysDoNothingWithTheSettingOff() {
        show("first\nsecond\n");
        host->s.m_screenReader = 0;
        host->service->SettingsChanged();
        const std::size_t before = said().size();
        CInputEdit* input = view->input();
        input->setFocus();
        // Built as a ShortcutOverride with the "1" text, so the input's handling of it can be
        // checked directly.
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_1, Qt::AltModifier, QStringLiteral("1"));
        override.ignore(); // as the shortcut map sends it
        QCoreApplication::sendEvent(input, &override);
        QVERIFY(!override.isAccepted()); // the frame's shortcuts still see the key
        press(input, Qt::Key_1, Qt::AltModifier);
        // With the setting off the real key press adds nothing to what was said.
        QCOMPARE(said().size(), before);
    }

    // What triggers change on the screen is what is heard: a gagged line
    // not at all, a substituted one as shown.
    void gaggedLinesAreNotHeardSubstitutionsAre() {
        CTriggerArray* set = host->doc.FindTriggerSet("Default");
        // A gag trigger removes its line from the output, and with it from speech.
        auto gag = std::make_shared<CTrigger>("spams the channel", "");
        gag->m_extras.gag = true;
        set->Add(gag);
        auto hungry = std::make_shared<CTrigger>("hungry", "");
        // The substitution replaces the matched "hungry", so the second line is both shown and
        // heard as "You are starving.".
        hungry->m_extras.substitute = true;
        hungry->m_extras.substitution = "starving";
        set->Add(hungry);
        connectView();
        QTRY_COMPARE(host->voice->opens, 1);

        server->send("Bob spams the channel.\r\nYou are \x1b[33mhungry\x1b[0m.\r\n"
                     "Bob spams the channel again.\r\nA rat scurries past.\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(OutputText(*out()).find("rat") != std::string::npos, 5000);
        // Of four lines sent only two are heard: both channel lines are gagged.
        QTRY_COMPARE_WITH_TIMEOUT(GameLines(said()),
                                  (Said{"You are starving.", "A rat scurries past."}), 5000);
        QVERIFY(OutputText(*out()).find("spams") == std::string::npos);
        QVERIFY(OutputText(*out()).find("You are starving.") != std::string::npos);
    }

    void ctrlStopsSpeechAtOnce() {
        // With the voice held the test expects two lines already spoken and the other two waiting
        // in the queue.
        host->voice->hold = true;
        show("one\ntwo\nthree\nfour\n");
        QCOMPARE(said(), (Said{"one", "two"}));
        QCOMPARE(host->service->queue().Waiting(), 2u);
        // A lone Ctrl press cancels the voice once and empties the queue.
        press(view->input(), Qt::Key_Control);
        QCOMPARE(host->voice->cancels, 1);
        QVERIFY(host->service->queue().IsIdle());
        // Releasing the held voice afterwards speaks nothing more, because "three" and "four" were
        // dropped rather than paused.
        host->voice->Finish();
        QCoreApplication::processEvents();
        QCOMPARE(said(), (Said{"one", "two"}));
        // Speech goes on with what comes next.
        show("five\n");
        QCOMPARE(said().back(), std::string("five"));
    }

    void aMissingSpeechServerIsToldOnceAndChangesNothingElse_data() {
        QTest::addColumn<QStringList>("spawn");
        QTest::newRow("nothing to start it with") << QStringList{};
        QTest::newRow("started, still not there") << QStringList{QStringLiteral("true")};
        QTest::newRow("the starter is missing")
            << QStringList{QStringLiteral("/nonexistent/speech-dispatcher")};
    }
    void aMissingSpeechServerIsToldOnceAndChangesNothingElse() {
        QFETCH(QStringList, spawn);
        // Enough refusals that every open fails for the whole test.
        host->voice->refusals = 1000;
        host->voice->spawn = spawn;
        show("one\n");
        const std::string line = kSpeechUnavailableLine;
        // The unavailable-server notice is written into the output, once.
        QTRY_COMPARE_WITH_TIMEOUT(Count(OutputText(*out()), line), 1, 5000);
        show("two\nthree\n");
        // A short wait gives any retry or second notice time to appear before the count is checked
        // again.
        QTest::qWait(50);
        show("four\n");
        QCOMPARE(Count(OutputText(*out()), line), 1);
        QVERIFY(OutputText(*out()).find("four\n") != std::string::npos);
        QCOMPARE(said(), Said{});
        // Switching the setting on again tries once more.
        host->service->SettingsChanged();
        show("five\n");
        // A second notice shows that a fresh attempt was made after the settings change.
        QTRY_COMPARE_WITH_TIMEOUT(Count(OutputText(*out()), line), 2, 5000);
    }

    void aSpeechServerThatIsStartedIsUsed() {
        // One refusal, then the spawn command runs and the next open succeeds, so no line is lost
        // and no notice is shown.
        host->voice->refusals = 1;
        host->voice->spawn = QStringList{QStringLiteral("true")};
        show("one\ntwo\n");
        QTRY_COMPARE_WITH_TIMEOUT(said(), (Said{"one", "two"}), 5000);
        QCOMPARE(Count(OutputText(*out()), kSpeechUnavailableLine), 0);
    }

    void aSpeechServerThatWentAwayIsReachedAgain() {
        show("one\n");
        QCOMPARE(host->voice->opens, 1);
        // One failed say makes the service reopen the voice (opens goes from 1 to 2) and resend,
        // so "two" and "three" are both heard.
        host->voice->failSays = 1;
        show("two\nthree\n");
        QCOMPARE(host->voice->opens, 2);
        show("four\n");
        QCOMPARE(said(), (Said{"one", "two", "three", "four"}));
        QCOMPARE(Count(OutputText(*out()), kSpeechUnavailableLine), 0);
        // Gone for good: told once.
        host->voice->failSays = 10;
        show("five\n");
        QTRY_COMPARE_WITH_TIMEOUT(Count(OutputText(*out()), kSpeechUnavailableLine), 1, 5000);
    }
};

TARN_WIDGET_TEST(WorldSpeechTest)
#include "WorldSpeechTest.moc"
