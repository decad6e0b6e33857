/*
 * Starts a full application in a temporary directory for each test, opens dialogs through their
 * menu commands and presses F1. It then compares the help topics the fake user interface recorded,
 * in order, with the expected list. Modal dialogs are handled by a ModalScript that presses F1 and
 * then Escape. The game data window and a certificate dialog are opened directly. cleanup() shuts
 * the application down only if its frame still exists.
 */
#include "WidgetTest.h"
#include "FlowTestSupport.h"
#include "../core/FakeUserInterface.h"

#include "connection/CertificateDlg.h"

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
        // Shutdown needs the frame; a test that ends without one only destroys the application.
        if (app && app->frame())
            app->Shutdown();
        app.reset();
    }

    void f1OpensTheDialogsHelp_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QList<int>>("topics");
        // Each command is paired with the only topic its dialog may report, so a second topic or
        // none fails the comparison.
        QTest::newRow("world list") << int(Command::WorldList) << QList<int>{4};
        QTest::newRow("command stacking") << int(Command::CommandStacking) << QList<int>{15};
        QTest::newRow("speedwalk settings") << int(Command::SpeedWalk) << QList<int>{16};
        QTest::newRow("pack introduction") << int(Command::ExportPack) << QList<int>{21};
        // Dialogs without a Help button open their own part of the help.
        QTest::newRow("character set") << int(Command::CharacterSet) << QList<int>{30};
        QTest::newRow("screen wrap") << int(Command::ScreenWrap) << QList<int>{31};
        QTest::newRow("color") << int(Command::Color) << QList<int>{32};
        QTest::newRow("sound settings") << int(Command::SoundSettings) << QList<int>{33};
        QTest::newRow("font") << int(Command::Font) << QList<int>{34};
        QTest::newRow("scroll-back") << int(Command::Scrollback) << QList<int>{35};
        QTest::newRow("speech") << int(Command::SpeechSettings) << QList<int>{36};
        QTest::newRow("server information") << int(Command::ServerInfo) << QList<int>{37};
        QTest::newRow("about") << int(Command::About) << QList<int>{40};
        // Both file choosers report the same topic, 41.
        QTest::newRow("file chooser of a pack") << int(Command::ImportPack) << QList<int>{41};
        QTest::newRow("file chooser to paste") << int(Command::PasteFile) << QList<int>{41};
    }
    // The game data window and the certificate question are built elsewhere
    // and given no topic; they still have theirs.
    void f1InWindowsGivenNoTopic() {
        // The data window is not a child of the frame, so it is found among the visible top-level
        // widgets by class name.
        runCommand(app->frame(), Command::GameData);
        QWidget* inspector = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("GameDataInspector") && w->isVisible())
                inspector = w;
        QVERIFY(inspector);
        QTest::keyClick(inspector, Qt::Key_F1);
        inspector->close();

        CertificateQuestion question;
        question.title = "Certificate";
        question.cancelButton = "Cancel";
        question.onceButton = "Connect This Time";
        question.alwaysButton = "Always Trust for Test";
        // Shown without a modal loop, so the key can be sent and the test can go on.
        CCertificateDlg certificate(app->frame(), question);
        certificate.show();
        QTest::keyClick(&certificate, Qt::Key_F1);
        QVERIFY(certificate.isVisible());
        // One topic for each key, in the order pressed: 38 for the data window, then 39 for the
        // certificate question.
        QCOMPARE(QList<int>(ui.helpTopics.begin(), ui.helpTopics.end()), (QList<int>{38, 39}));
    }

    void f1OpensTheDialogsHelp() {
        QFETCH(int, command);
        QFETCH(QList<int>, topics);
        bool stillOpen = false;
        ModalScript script;
        script.then([&stillOpen](QWidget* w) {
            QWidget* focus = QApplication::focusWidget();
            // The key goes to the focused widget when it belongs to the dialog, where a real key
            // press would land, and to the dialog itself otherwise.
            QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_F1);
            // F1 must leave the dialog open; Escape then closes it so the command returns.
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
