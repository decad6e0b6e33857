#include "FlowTestSupport.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CMudView.h"
#include "model/Trigger.h"
#include "persistence/MudDoc.h"

#include <QProgressDialog>

// Counts the progress windows that show, however briefly.
class ProgressWatcher : public QObject {
public:
    ProgressWatcher() { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched))
            ++shown;
        return false;
    }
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

    void toolPackImportsThroughTheMenuAndPlaysFromTheSoundsFolder();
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
    runCommand(frame(), Command::Exit);
    QTRY_VERIFY_WITH_TIMEOUT(!frame() || !frame()->isVisible(), 5000);
    const QJsonObject saved = dumpWorldList(path("start/WorldLis.mud"));
    QCOMPARE(names(saved["triggerSets"]), QStringList({"Default", "Combat"}));
    verifyImportedCombat(saved, "Combat", sounds);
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

QTEST_MAIN(TriggerPackFlowTest)
#include "TriggerPackFlowTest.moc"
