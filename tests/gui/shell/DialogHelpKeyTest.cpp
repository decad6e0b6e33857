#include "WidgetTest.h"
#include "FlowTestSupport.h"
#include "../core/FakeUserInterface.h"

#include <QDir>

// F1 inside a dialog opens that dialog's help, as its Help button does; in a
// dialog without one it does nothing, and the main window keeps F1 for the
// macro.
class DialogHelpKeyTest : public QObject {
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
    }
    void cleanup() {
        if (app && app->frame())
            app->Shutdown();
        app.reset();
    }

    void f1OpensTheDialogsHelp_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QList<int>>("topics");
        QTest::newRow("world list") << int(Command::WorldList) << QList<int>{4};
        QTest::newRow("command stacking") << int(Command::CommandStacking) << QList<int>{15};
        QTest::newRow("speedwalk settings") << int(Command::SpeedWalk) << QList<int>{16};
        QTest::newRow("pack introduction") << int(Command::ExportPack) << QList<int>{21};
        QTest::newRow("no Help button") << int(Command::ScreenWrap) << QList<int>{};
    }
    void f1OpensTheDialogsHelp() {
        QFETCH(int, command);
        QFETCH(QList<int>, topics);
        bool stillOpen = false;
        ModalScript script;
        script.then([&stillOpen](QWidget* w) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_F1);
            stillOpen = w->isVisible();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        runCommand(app->frame(), static_cast<Command>(command));
        VERIFY_SCRIPT(script);
        QVERIFY(stillOpen);
        QCOMPARE(QList<int>(ui.helpTopics.begin(), ui.helpTopics.end()), topics);
    }
};

TARN_WIDGET_TEST(DialogHelpKeyTest)
#include "DialogHelpKeyTest.moc"
