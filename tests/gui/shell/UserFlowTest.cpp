#include "WidgetTest.h"
#include "FlowTestSupport.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CInputEdit.h"
#include "display/CMudView.h"
#include "shell/MacroBar.h"

#include <QCheckBox>
#include <QPlainTextEdit>

// A user sets up a world with sets of every kind from nothing, only through
// the menus and the editors, connects it to a local server and uses every
// rule; the world list written at exit holds all of it.
class UserFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<RecordingUi> ui;
    std::unique_ptr<CMudApp> app;
    QString bell;

    CMainFrame* frame() const { return app->frame(); }

    // Sends what the user types into the active world's input line.
    void typeCommand(const QString& text) {
        CInputEdit* input = frame()->activeView()->input();
        QTest::keyClicks(input, text);
        QTest::keyClick(input, Qt::Key_Return);
    }

    // The set manager in its managing mode: a new set, named at the prompt
    // that follows in the script, then its editor, then Ok to take it.
    static ModalScript::Action newSetAndEdit() {
        return [](QWidget* w) {
            clickButton(w, "New");
            clickButton(w, "Edit");
            clickButton(w, "Ok");
        };
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir->path()).mkpath("start"));
        QVERIFY(QDir(dir->path()).mkpath("wav"));
        bell = dir->filePath("wav/bell.wav");
        QFile f(bell);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RIFF-not-really-a-wave");
        f.close();
        server = std::make_unique<LoopbackServer>();
        QVERIFY(server->isListening());
        ui = std::make_unique<RecordingUi>();
        app = MakeTestApp(*dir, *ui);
        ModalScript notice;
        notice.then(ModalScript::enter());
        QVERIFY(app->InitInstance());
        VERIFY_SCRIPT(notice);
        QCOMPARE(notice.seen,
                 QStringList{"Tarn32: Could not find World List, Creating new world list"});
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
    }
    void cleanup() {
        if (app && frame())
            app->Shutdown();
        app.reset();
        ui.reset();
        server.reset();
    }

    void newWorldWithItsOwnSetsWorksAndIsSaved();
};

void UserFlowTest::newWorldWithItsOwnSetsWorksAndIsSaved() {
    const QString port = QString::number(server->serverPort());

    // Options > Edit World List: the world and its four new sets. The windows
    // come in the order the clicks open them. (One script lives at a time: a
    // finished one would close the next command's window as unexpected.)
    {
        ModalScript edit;
        edit.then(step([&](QWidget* w) {
                clickButton(w, "Add");
                auto* host = fieldOf<QLineEdit>(w, "Host Name:");
                auto* portBox = fieldOf<QLineEdit>(w, "Port:");
                QVERIFY(host && portBox);
                host->clear();
                QTest::keyClicks(host, "127.0.0.1");
                portBox->clear();
                QTest::keyClicks(portBox, port);
                clickButton(w, "Change Trigger set");
                clickButton(w, "Change Alias set");
                clickButton(w, "Change Macro set");
                clickButton(w, "Change Speedwalk");
                clickButton(w, "Exit");
            }))
            .then(ModalScript::type("Realm"))
            // Triggers: one answering with its captured words and playing a
            // sound picked with Browse, one answering plainly.
            .then(newSetAndEdit())
            .then(ModalScript::type("Combat"))
            .then(step([](QWidget* w) {
                clickButton(w, "Add");
                auto* output = fieldOf<QPlainTextEdit>(w, "Output Text to MUD when triggered.");
                QVERIFY(output);
                QTest::keyClicks(output, "tell %1 I heard %2");
                clickButton(w, "Browse");
                clickButton(w, "Add");
                QTest::keyClicks(output, "flee");
                clickButton(w, "OK");
            }))
            .then(ModalScript::type("* tells you *"))
            .then(choosePath(bell))
            .then(ModalScript::type("dragon"))
            // Aliases.
            .then(newSetAndEdit())
            .then(ModalScript::type("Shortcuts"))
            .then(step([](QWidget* w) {
                clickButton(w, "Add");
                auto* translation = fieldOf<QPlainTextEdit>(w, "Alias Translation");
                QVERIFY(translation);
                QTest::keyClicks(translation, "kill");
                clickButton(w, "OK");
            }))
            .then(ModalScript::type("k"))
            // Macros.
            .then(newSetAndEdit())
            .then(ModalScript::type("Keys"))
            .then(step([](QWidget* w) {
                auto* f5 = w->findChild<QPlainTextEdit*>("F5");
                QVERIFY(f5);
                QTest::keyClicks(f5, "cast heal");
                clickButton(w, "OK");
            }))
            // Speedwalks.
            .then(newSetAndEdit())
            .then(ModalScript::type("Paths"))
            .then(step([](QWidget* w) {
                clickButton(w, "Add");
                clickButton(w, "Add");
                clickButton(w, "OK");
            }))
            .then(ModalScript::fill({"n", "north"}))
            .then(ModalScript::fill({"e", "east"}));
        runCommand(frame(), Command::WorldList);
        VERIFY_SCRIPT(edit);
        QVERIFY2(!QTest::currentTestFailed(), qPrintable(edit.seen.join(" / ")));
    }

    // Options > Speed Walk: switched on with '#'.
    {
        ModalScript speedWalk;
        speedWalk.then(step([](QWidget* w) {
            auto* check = w->findChild<QCheckBox*>();
            QVERIFY(check);
            if (!check->isChecked())
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
            QVERIFY(check->isChecked());
            auto* prefix = fieldOf<QLineEdit>(w, "Speed Walk Prefix");
            QVERIFY(prefix);
            prefix->clear();
            QTest::keyClicks(prefix, "#");
            clickButton(w, "OK");
        }));
        runCommand(frame(), Command::SpeedWalk);
        VERIFY_SCRIPT(speedWalk);
    }

    // File > Connect: the world from the list.
    {
        ModalScript connect;
        connect.then(ModalScript::fromWords("line:Realm;click:Connect"));
        runCommand(frame(), Command::Connect);
        VERIFY_SCRIPT(connect);
    }
    CMudView* view = frame()->activeView();
    QVERIFY(view);
    QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
    QVERIFY(view->currentWorld());
    QCOMPARE(view->currentWorld()->m_name, std::string("Realm"));

    // Both triggers fire on the server's text; the sound plays once.
    std::string sent;
    server->send("Bob tells you hello\r\nA dragon arrives.\r\n");
    sent += "tell Bob I heard hello\nflee\n";
    QTRY_COMPARE_WITH_TIMEOUT(server->received(), sent, 5000);
    QCOMPARE(ui->sounds, std::vector<std::string>{bell.toStdString()});

    // The alias, a macro key (its caption on the bar too) and a speedwalk.
    typeCommand("k orc");
    sent += "kill orc\n";
    QTRY_COMPARE_WITH_TIMEOUT(server->received(), sent, 5000);

    QCOMPARE(frame()->macroBar()->caption(5), QString("cast heal"));
    // Function keys are the main window's shortcuts: they need it active,
    // as the desktop leaves it once the last dialog has closed.
    frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame()));
    QTest::keyClick(view->input(), Qt::Key_F5);
    sent += "cast heal\n";
    QTRY_COMPARE_WITH_TIMEOUT(server->received(), sent, 5000);

    typeCommand("#2ne");
    sent += "north\nnorth\neast\n\n";
    QTRY_COMPARE_WITH_TIMEOUT(server->received(), sent, 5000);

    // File > Exit asks before the live connection is dropped, then saves
    // the world list.
    ModalScript exit;
    exit.then(ModalScript::click("Quit"));
    runCommand(frame(), Command::Exit);
    QTRY_VERIFY_WITH_TIMEOUT(!frame() || !frame()->isVisible(), 5000);
    VERIFY_SCRIPT(exit);
    QCOMPARE(exit.seen, QStringList{"Tarn32: 1 world is connected. Disconnect and quit?"});

    const QJsonObject saved = dumpWorldList(dir->filePath("start/WorldLis.mud"));
    QVERIFY(!saved.isEmpty());
    const QJsonObject world = named(saved["worlds"], "Realm");
    QCOMPARE(world["host"].toString(), QString("127.0.0.1"));
    QCOMPARE(world["port"].toInt(), int(server->serverPort()));
    QCOMPARE(world["triggerSet"].toString(), QString("Combat"));
    QCOMPARE(world["aliasSet"].toString(), QString("Shortcuts"));
    QCOMPARE(world["macroSet"].toString(), QString("Keys"));
    QCOMPARE(world["speedWalkSet"].toString(), QString("Paths"));
    QCOMPARE(saved["speedWalkEnabled"].toInt(), 1);
    QCOMPARE(saved["speedWalkPrefix"].toString(), QString("#"));

    const QJsonArray triggers = named(saved["triggerSets"], "Combat")["items"].toArray();
    QCOMPARE(triggers.size(), 2);
    const QJsonObject told = triggers[0].toObject();
    const QJsonObject dragon = triggers[1].toObject();
    QCOMPARE(told["pattern"].toString(), QString("* tells you *"));
    QCOMPARE(told["response"].toString(), QString("tell %1 I heard %2"));
    QCOMPARE(told["soundFile"].toString(), bell);
    QCOMPARE(dragon["pattern"].toString(), QString("dragon"));
    QCOMPARE(dragon["response"].toString(), QString("flee"));
    QCOMPARE(dragon["soundFile"].toString(), QString());

    QCOMPARE(named(saved["aliasSets"], "Shortcuts")["items"].toArray(),
             QJsonArray({QJsonObject{{"name", "k"}, {"text", "kill"}}}));
    QJsonArray keys;
    for (int i = 1; i <= 10; ++i)
        keys.append(QJsonObject{{"key", QString("F%1").arg(i)},
                                {"text", i == 5 ? QString("cast heal") : QString()}});
    QCOMPARE(named(saved["macroSets"], "Keys")["items"].toArray(), keys);
    QCOMPARE(named(saved["speedWalkSets"], "Paths")["items"].toArray(),
             QJsonArray({QJsonObject{{"key", "n"}, {"text", "north"}},
                         QJsonObject{{"key", "e"}, {"text", "east"}}}));
    // The sets every kind keeps are still there beside the new ones.
    QCOMPARE(names(saved["triggerSets"]), QStringList({"Default", "Combat"}));
    QCOMPARE(names(saved["aliasSets"]), QStringList({"Default", "Shortcuts"}));
}

TARN_WIDGET_TEST(UserFlowTest)
#include "UserFlowTest.moc"
