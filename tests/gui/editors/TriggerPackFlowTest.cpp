#include "WidgetTest.h"
#include "FlowTestSupport.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CMudView.h"
#include "model/Trigger.h"
#include "persistence/MudDoc.h"

#include <QDir>
#include <QProgressBar>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A copy's progress window, whatever class it is: the shown window that a
// progress bar belongs to.
static QWidget* visibleProgressWindow() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* bar = qobject_cast<QProgressBar*>(w); bar && bar->window()->isVisible())
            return bar->window();
    return nullptr;
}

// Counts the progress windows that show, however briefly.
class ProgressWatcher : public QObject {
public:
    ProgressWatcher() { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && w && w->isWindow() && w->findChild<QProgressBar*>())
            ++shown;
        return false;
    }
};

// Feeds a file through a named pipe: the first `head` bytes at once, the rest
// in pieces with a pause after each, as a large pack read from a slow disk
// arrives. With `cutAt` the writer stops there and closes, as a pack that
// ends early. Stops when the reader goes away.
class SlowPipeWriter {
public:
    SlowPipeWriter(const QString& fifo, QByteArray bytes, qsizetype head, qsizetype cutAt,
                   int pauseMs)
        : m_thread([=, this] { run(fifo.toStdString(), bytes, head, cutAt, pauseMs); }) {}
    ~SlowPipeWriter() {
        m_stop = true;
        m_thread.join();
    }

private:
    void run(const std::string& fifo, const QByteArray& bytes, qsizetype head, qsizetype cutAt,
             int pauseMs) {
        int fd = -1;
        // Not blocking while no reader has opened it: a flow that fails before
        // the import must not hang the test.
        for (int tries = 0; fd < 0 && !m_stop && tries < 6000; ++tries) {
            fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const qsizetype end = std::min(cutAt, bytes.size());
        qsizetype at = 0;
        while (at < end && !m_stop) {
            const qsizetype piece = at < head ? head : std::min<qsizetype>(64000, end - at);
            const ssize_t put = ::write(fd, bytes.constData() + at, std::min(piece, end - at));
            if (put <= 0)
                break; // the reader has closed
            at += put;
            if (at > head)
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        ::close(fd);
    }

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Trigger packs between the command-line tool and the client's File menu, in
// both directions, with the sound travelling byte for byte.
class TriggerPackFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<RecordingUi> ui;
    std::unique_ptr<CMudApp> app;
    QByteArray roar;

    QString path(const QString& name) const { return dir->filePath(name); }
    CMainFrame* frame() const { return app->frame(); }

    // A world list with the trigger set Combat: a trigger with the sound and
    // one without.
    void buildWorldList(const QString& file) {
        const QJsonObject dragon{
            {"pattern", "dragon"}, {"response", "flee"}, {"soundFile", path("src/roar.wav")}};
        const QJsonObject bows{{"pattern", "* bows"}, {"response", "bow %1"}, {"soundFile", ""}};
        const QJsonObject list{
            {"triggerSets",
             QJsonArray{QJsonObject{{"name", "Default"}, {"items", QJsonArray{}}},
                        QJsonObject{{"name", "Combat"}, {"items", QJsonArray{dragon, bows}}}}}};
        const ToolRun run =
            runTarnctl({"build", file}, QJsonDocument(list).toJson(QJsonDocument::Compact));
        QVERIFY2(run.exitCode == 0, run.err.constData());
    }

    // Checks a world list's Combat set as it arrives at the importing side.
    static void verifyImportedCombat(const QJsonObject& saved, const QString& setName,
                                     const QString& soundsDir) {
        const QJsonArray items = named(saved["triggerSets"], setName)["items"].toArray();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].toObject(), (QJsonObject{{"pattern", "dragon"},
                                                   {"response", "flee"},
                                                   {"soundFile", soundsDir + "/roar.wav"}}));
        QCOMPARE(items[1].toObject(),
                 (QJsonObject{{"pattern", "* bows"}, {"response", "bow %1"}, {"soundFile", ""}}));
    }

    // The client over the start-up folder; `notices` answers what start-up shows.
    void startClient(const QStringList& notices) {
        ModalScript script;
        for (int i = 0; i < notices.size(); ++i)
            script.then(ModalScript::enter());
        app = MakeTestApp(*dir, *ui);
        QVERIFY(app->InitInstance());
        VERIFY_SCRIPT(script);
        QCOMPARE(script.seen, notices);
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        for (const char* sub : {"start", "src", "elsewhere"})
            QVERIFY(QDir(dir->path()).mkpath(sub));
        // More than one copy buffer, and no two buffers alike.
        roar.clear();
        for (int i = 0; i < 150000; ++i)
            roar.append(char((i * 7 + i / 251) & 0xFF));
        QFile f(path("src/roar.wav"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(roar), roar.size());
        f.close();
        ui = std::make_unique<RecordingUi>();
    }
    void cleanup() {
        if (app && frame())
            app->Shutdown();
        app.reset();
        ui.reset();
    }

    void initTestCase() {
        // A pipe whose reader gave up must fail the write, not end the test.
        std::signal(SIGPIPE, SIG_IGN);
    }

    void toolPackImportsThroughTheMenuAndPlaysFromTheSoundsFolder();
    void importProgressComesWithTheCopyOnly_data();
    void importProgressComesWithTheCopyOnly();
    void menuExportImportsWithTheTool_data();
    void menuExportImportsWithTheTool();
};

void TriggerPackFlowTest::toolPackImportsThroughTheMenuAndPlaysFromTheSoundsFolder() {
    buildWorldList(path("elsewhere/WorldLis.mud"));
    const ToolRun exported = runTarnctl(
        {"pack", "export", path("elsewhere/WorldLis.mud"), "Combat", path("combat.tpk")});
    QVERIFY2(exported.exitCode == 0, exported.err.constData());

    startClient({"Tarn32: Could not find World List, Creating new world list"});
    const QString sounds = QString::fromStdString(app->appSettings().SoundsDirectory());
    QCOMPARE(sounds, path("start/Sounds"));
    QVERIFY(!QFile::exists(sounds + "/roar.wav"));

    // File > Import Sound Pack.
    {
        ModalScript import;
        import.then(choosePath(path("combat.tpk"))).then(ModalScript::enter());
        runCommand(frame(), Command::ImportPack);
        VERIFY_SCRIPT(import);
        QCOMPARE(import.seen.last(),
                 QString("Tarn32: Import completed successfully, new set is named: Combat"));
    }
    CTriggerArray* set = app->document()->FindTriggerSet("Combat");
    QVERIFY(set);
    QCOMPARE(set->GetCount(), 2);
    QCOMPARE(QString::fromStdString(set->GetTrigger(0)->m_soundFile), sounds + "/roar.wav");
    QCOMPARE(readAll(sounds + "/roar.wav"), roar);

    // A world using the imported set, connected from the list, hears the
    // server's dragon: the answer goes out and the extracted sound plays.
    LoopbackServer server;
    QVERIFY(server.isListening());
    const QString port = QString::number(server.serverPort());
    {
        ModalScript connect;
        connect
            .then(step([&](QWidget* w) {
                clickButton(w, "Add");
                auto* host = fieldOf<QLineEdit>(w, "Host Name:");
                auto* portBox = fieldOf<QLineEdit>(w, "Port:");
                QVERIFY(host && portBox);
                QTest::keyClicks(host, "127.0.0.1");
                portBox->clear();
                QTest::keyClicks(portBox, port);
                clickButton(w, "Change Trigger set");
                clickButton(w, "Connect");
            }))
            .then(ModalScript::type("Keep"))
            .then(ModalScript::fromWords("line:Combat;click:Ok"));
        runCommand(frame(), Command::Connect);
        VERIFY_SCRIPT(connect);
    }
    CMudView* view = frame()->activeView();
    QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
    QCOMPARE(view->currentWorld()->m_triggerSet, std::string("Combat"));
    server.send("A dragon arrives.\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(server.received(), std::string("flee\n"), 5000);
    QCOMPARE(ui->sounds, std::vector<std::string>{(sounds + "/roar.wav").toStdString()});

    // The import marked the world list changed; the exit keeps the set.
    ModalScript exit;
    exit.then(ModalScript::click("Quit")); // the world is still connected
    runCommand(frame(), Command::Exit);
    QTRY_VERIFY_WITH_TIMEOUT(!frame() || !frame()->isVisible(), 5000);
    VERIFY_SCRIPT(exit);
    const QJsonObject saved = dumpWorldList(path("start/WorldLis.mud"));
    QCOMPARE(names(saved["triggerSets"]), QStringList({"Default", "Combat"}));
    verifyImportedCombat(saved, "Combat", sounds);
}

void TriggerPackFlowTest::importProgressComesWithTheCopyOnly_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QStringList>("outcome");
    QTest::newRow("copied whole") << false << false
                                  << QStringList{"Tarn32: Import completed successfully, new set "
                                                 "is named: Combat"};
    QTest::newRow("cancelled half-way") << true << false << QStringList{"Tarn32: Import Canceled."};
    QTest::newRow("pack ends half-way")
        << false << true
        << QStringList{"Tarn32: couldn't read SOUNDS/roar.wav from archive",
                       "Tarn32: Error extracting sound file from trigger pack.\nAborting import "
                       "operation."};
}

// A big pack read slowly: while the user is still in the file dialog no
// progress window exists; during the copy one names the file and the bytes
// done and can be cancelled; it is gone before any message box comes up.
void TriggerPackFlowTest::importProgressComesWithTheCopyOnly() {
    QFETCH(bool, cancel);
    QFETCH(bool, cut);
    QFETCH(QStringList, outcome);
    QByteArray big;
    for (int i = 0; i < 2000000; ++i)
        big.append(char((i * 13 + i / 509) & 0xFF));
    {
        QFile f(path("src/roar.wav"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(big), big.size());
    }
    buildWorldList(path("elsewhere/WorldLis.mud"));
    const ToolRun exported = runTarnctl(
        {"pack", "export", path("elsewhere/WorldLis.mud"), "Combat", path("combat.tpk")});
    QVERIFY2(exported.exitCode == 0, exported.err.constData());
    const QByteArray pack = readAll(path("combat.tpk"));
    QVERIFY(pack.endsWith(big));
    startClient({"Tarn32: Could not find World List, Creating new world list"});
    const QString sounds = QString::fromStdString(app->appSettings().SoundsDirectory());
    outcome.replaceInStrings("SOUNDS", sounds);

    const QString fifo = path("slow.tpk");
    QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // About 2.5 s of copying, in pieces of the copy's own size.
    const qsizetype head = pack.size() - big.size();
    SlowPipeWriter writer(fifo, pack, head, cut ? head + big.size() / 2 : pack.size(), 80);

    // What the user sees of a progress window, sampled all along the flow.
    enum Stage { InDialog, Copying, AtMessage };
    Stage stage = InDialog;
    QStringList seenInDialog;
    QStringList copyTexts;
    bool cancelClicked = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* w = visibleProgressWindow();
        if (!w)
            return;
        QStringList labels;
        for (auto* l : w->findChildren<QLabel*>())
            labels << l->text();
        const QString text = labels.join(" | ");
        if (stage == InDialog) {
            seenInDialog << text;
            return;
        }
        if (copyTexts.isEmpty() || copyTexts.last() != text)
            copyTexts << text;
        static const QRegularExpression bytes("([\\d,. ]+) of ([\\d,. ]+) bytes");
        const auto m = bytes.match(text);
        static const QRegularExpression notDigit("\\D");
        const qint64 done =
            m.hasMatch() ? QString(m.captured(1)).remove(notDigit).toLongLong() : 0;
        if (cancel && !cancelClicked && done >= 500000) {
            if (QPushButton* b = findButton(w, "Cancel")) {
                cancelClicked = true;
                QTest::mouseClick(b, Qt::LeftButton);
            }
        }
    });
    watch.start();

    QStringList coveredMessages;
    ModalScript import;
    import
        .then(step([&](QWidget* w) {
            // The user looks for the file for a while.
            QTest::qWait(3000);
            choosePath(fifo)(w);
            stage = Copying;
        }))
        .then([](QWidget*) {}); // the progress window: the watch looks after it
    for (int i = 0; i < outcome.size(); ++i)
        import.then([&](QWidget* w) {
            stage = AtMessage;
            if (QWidget* p = visibleProgressWindow(); p && p != w)
                coveredMessages << ModalScript::describe(w);
            QTest::keyClick(w, Qt::Key_Return);
        });
    runCommand(frame(), Command::ImportPack);
    VERIFY_SCRIPT(import);
    watch.stop();

    QVERIFY2(seenInDialog.isEmpty(), qPrintable(seenInDialog.join(" / ")));
    QVERIFY2(coveredMessages.isEmpty(), qPrintable(coveredMessages.join(" / ")));
    QCOMPARE(import.seen.mid(2), outcome);
    // Several moments of the copy, each naming the file and the bytes done.
    QVERIFY2(copyTexts.size() >= 3, qPrintable(copyTexts.join(" / ")));
    for (const QString& text : copyTexts)
        QVERIFY2(text.contains("roar.wav") && text.contains(" bytes"), qPrintable(text));
    QCOMPARE(cancelClicked, cancel);
    if (cancel || cut) {
        QVERIFY(!app->document()->FindTriggerSet("Combat"));
    } else {
        QVERIFY(app->document()->FindTriggerSet("Combat"));
        QCOMPARE(readAll(sounds + "/roar.wav"), big);
    }
    // An import that stops, cancelled or cut short, leaves no sound behind,
    // whole or in part, nor anything under another name.
    QCOMPARE(QFile::exists(sounds + "/roar.wav"), !cancel && !cut);
    QCOMPARE(QDir(sounds).entryList(QDir::Files | QDir::Hidden).size(), cancel || cut ? 0 : 1);
}

void TriggerPackFlowTest::menuExportImportsWithTheTool_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("overwrite the old pack") << "Overwrite";
    QTest::newRow("keep the old pack") << "Cancel";
}

void TriggerPackFlowTest::menuExportImportsWithTheTool() {
    QFETCH(QString, answer);
    const bool overwrite = answer == "Overwrite";
    buildWorldList(path("start/WorldLis.mud"));
    startClient({});
    const QString pack = path("out.tpk");
    {
        QFile old(pack);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older pack");
    }

    // File > Export Sound Pack: the introduction, the set, the file, the
    // question about the file already there, then the outcome.
    QString setCaption;
    QString preselected;
    bool setManagerOnlyChooses = false;
    bool appendOffered = true;
    ProgressWatcher progress;
    ModalScript exporting;
    exporting
        .then(step([](QWidget* w) {
            // A user takes a moment to read the introduction; the time
            // spent in the dialogs is no reason to show the copy's progress.
            QTest::qWait(800);
            clickButton(w, "OK");
        }))
        .then(step([&](QWidget* w) {
            setCaption = w->windowTitle();
            if (auto* list = w->findChild<QListWidget*>())
                preselected = selectedText(list);
            auto* newButton = findButton(w, "New");
            auto* cancel = findButton(w, "Cancel");
            setManagerOnlyChooses =
                newButton && !newButton->isVisible() && cancel && cancel->isVisible();
            ModalScript::fromWords("line:Combat;click:Ok")(w);
        }))
        .then(choosePath(pack))
        .then(step([&](QWidget* w) {
            auto* append = findButton(w, "Append");
            appendOffered = append && append->isVisible();
            clickButton(w, answer);
        }))
        .then(ModalScript::enter());
    runCommand(frame(), Command::ExportPack);
    VERIFY_SCRIPT(exporting);
    QCOMPARE(setCaption, QString("Select a trigger set to export."));
    QCOMPARE(preselected, QString("Default"));
    QVERIFY(setManagerOnlyChooses);
    QVERIFY(!appendOffered);
    // A sound this small is copied in a moment: no progress window.
    QCOMPARE(progress.shown, 0);
    QCOMPARE(exporting.seen.size(), 5);
    QVERIFY2(exporting.seen[3].startsWith("File already exists: "), qPrintable(exporting.seen[3]));
    QCOMPARE(exporting.seen[4], overwrite ? QString("Tarn32: Export completed successfully")
                                          : QString("Tarn32: Export Canceled."));
    if (!overwrite) {
        QCOMPARE(readAll(pack), QByteArray("an older pack"));
        return;
    }

    // The pack goes into another world list with the tool, the sound into
    // another folder.
    const QString otherList = path("elsewhere/WorldLis.mud");
    const QString otherSounds = path("elsewhere/Sounds");
    QVERIFY(QDir().mkpath(otherSounds));
    const ToolRun built = runTarnctl({"build", otherList}, "{}");
    QVERIFY2(built.exitCode == 0, built.err.constData());
    const ToolRun imported =
        runTarnctl({"pack", "import", otherList, pack, "--sounds", otherSounds});
    QVERIFY2(imported.exitCode == 0, imported.err.constData());
    QCOMPARE(imported.err, QByteArray("Import completed successfully, new set is named: Combat\n"));
    QCOMPARE(readAll(otherSounds + "/roar.wav"), roar);
    verifyImportedCombat(dumpWorldList(otherList), "Combat", otherSounds);
}

TARN_WIDGET_TEST(TriggerPackFlowTest)
#include "TriggerPackFlowTest.moc"
