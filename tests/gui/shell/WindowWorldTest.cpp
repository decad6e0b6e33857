#include "WidgetTest.h"
#include "FlowTestSupport.h"
#include "../core/FakeUserInterface.h"

#include "model/World.h"
#include "persistence/MudDoc.h"

#include <QDir>
#include <QListWidget>

// The world list opens on the world of the active window, the one it is or
// was last connected to, rather than on the line chosen last time.
class WindowWorldTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    FakeUserInterface ui;
    std::unique_ptr<CMudApp> app;

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir->path()).mkpath("start"));
        ui = FakeUserInterface{};
        app = MakeTestApp(*dir, ui);
        QVERIFY(app->InitInstance());
        for (const char* name : {"Zork", "Aardwolf"}) {
            auto w = std::make_shared<CWorld>();
            w->m_name = name;
            // Nothing listens there: the connection ends at once.
            w->m_host = "127.0.0.1";
            w->m_port = 1;
            app->document()->AddWorld(w);
        }
    }
    void cleanup() {
        if (app && app->frame())
            app->Shutdown();
        app.reset();
    }

    void opensOnTheWindowsWorld() {
        // Connect the window to Zork, the second line.
        {
            ModalScript connect;
            connect.then(ModalScript::fromWords("line:Zork;click:Connect"));
            runCommand(app->frame(), Command::Connect);
            VERIFY_SCRIPT(connect);
        }

        // The list then left on Aardwolf still opens on Zork.
        QStringList opened;
        auto look = [&](const QString& then) {
            return [&opened, then](QWidget* w) {
                auto* list = w->findChild<QListWidget*>();
                const auto items = list->selectedItems();
                opened << (items.isEmpty() ? QString() : items.front()->text());
                ModalScript::fromWords(then)(w);
            };
        };
        {
            ModalScript edit;
            edit.then(look("line:Aardwolf;escape")).then(look("line:Aardwolf;escape"));
            runCommand(app->frame(), Command::WorldList);
            runCommand(app->frame(), Command::WorldList);
            VERIFY_SCRIPT(edit);
        }
        QCOMPARE(opened, (QStringList{"Zork", "Zork"}));

        // A world deleted meanwhile does not count: the remembered line does.
        auto& worlds = app->document()->m_worlds;
        worlds.erase(worlds.begin());
        ModalScript after;
        after.then(look("escape"));
        runCommand(app->frame(), Command::WorldList);
        VERIFY_SCRIPT(after);
        QCOMPARE(opened.last(), QString("Aardwolf"));
    }
};

TARN_WIDGET_TEST(WindowWorldTest)
#include "WindowWorldTest.moc"
