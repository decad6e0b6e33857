/*
 * Builds CMudApp from its Options rather than from a shared helper, so each test picks the world
 * list folder, a profile path under cfg and, when needed, a HOMEPATH holding an old list. Every
 * app asks for its folder to be created, and the FakeUserInterface records the messages start-up
 * shows, which the tests compare after InitInstance.
 */
#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "persistence/File.h"
#include "shell/CMudApp.h"
#include "shell/Profile.h"

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>

// A world list folder given on the command line (--world-list-dir, or --xdg
// from the menu entry) takes the start-up folder's place: it is created on
// first use, holds the world list and the default sounds folder, and an old
// world list under HOMEPATH still moves into it.
class WorldListDirTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    FakeUserInterface ui;

    std::string path(const char* name) const { return dir->filePath(name).toStdString(); }

    // An empty home means no old world list is looked for.
    std::unique_ptr<CMudApp> makeApp(const std::string& listDir, std::string home = {}) {
        CMudApp::Options o;
        o.startupDirectory = listDir;
        o.createStartupDirectory = true;
        o.profilePath = path("cfg/tarn32.INI");
        o.homePath = std::move(home);
        o.ui = &ui;
        return std::make_unique<CMudApp>(std::move(o));
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        ui = FakeUserInterface{};
    }

    void missingFolderIsCreatedAndHoldsTheListAndTheSounds() {
        // Several levels of this path are missing, so creation must make every parent.
        const std::string listDir = path("data/deeper/tarn32");
        {
            auto app = makeApp(listDir);
            QVERIFY(app->InitInstance());
            QCOMPARE(ui.messages, std::vector<std::string>{
                                      "Could not find World List, Creating new world list"});
            // The list and the sounds folder are both derived from the given folder: listDir +
            // "/WorldLis.mud" and listDir + "/Sounds".
            QCOMPARE(app->worldListPath(), listDir + "/WorldLis.mud");
            QCOMPARE(app->appSettings().SoundsDirectory(), listDir + "/Sounds");
            app->Shutdown();
        }
        QVERIFY(FileExists(listDir + "/WorldLis.mud"));
        QVERIFY(QFileInfo(QString::fromStdString(listDir + "/Sounds")).isDir());
        Profile profile(path("cfg/tarn32.INI"));
        // The sounds folder is expected in the profile under section Sounds, key directory.
        QCOMPARE(profile.GetProfileString("Sounds", "directory", ""), listDir + "/Sounds");

        // The next start finds the list there and says nothing.
        ui = FakeUserInterface{};
        auto again = makeApp(listDir);
        QVERIFY(again->InitInstance());
        QVERIFY(ui.messages.empty());
    }

    void oldListUnderHomePathMovesIntoTheFolder() {
        QVERIFY(QDir(dir->path()).mkpath("old"));
        {
            // A world list made in the old place.
            auto first = makeApp(path("scratch"));
            QVERIFY(first->InitInstance());
            // Pointing the document at old/ makes Shutdown write the list there, which sets up the
            // old place.
            first->document()->SetPathName(path("old/WorldLis.mud"));
            first->Shutdown();
        }
        QVERIFY(FileExists(path("old/WorldLis.mud")));
        ui = FakeUserInterface{};
        const std::string listDir = path("xdg/tarn32");
        {
            auto app = makeApp(listDir, path("old"));
            QVERIFY(app->InitInstance());
            QCOMPARE(ui.messages,
                     std::vector<std::string>{"Moving world list data file from " +
                                              path("old/WorldLis.mud") + " to " + listDir +
                                              "/WorldLis.mud"});
            app->Shutdown();
        }
        QVERIFY(FileExists(listDir + "/WorldLis.mud"));
        // The old file is still there after the move message, so the list is copied rather than
        // removed from HOMEPATH.
        QVERIFY(FileExists(path("old/WorldLis.mud")));
    }

    void aFileInTheWayEndsStartUpAndWritesNothing() {
        QVERIFY(QDir(dir->path()).mkpath("cfg"));
        // A plain file named "taken" stands where the folder should be created, and the profile
        // already holds known text.
        std::ofstream(path("taken")) << "not a folder";
        std::ofstream(path("cfg/tarn32.INI")) << "[Wrap]\nScreen=1\n";
        {
            auto app = makeApp(path("taken"));
            QVERIFY(!app->InitInstance());
            QCOMPARE(ui.messages.size(), std::size_t(1));
            const std::string& message = ui.messages[0];
            // Only the prefix (rfind at position 0) and the suffix are compared; the text after
            // the colon is left unchecked.
            QVERIFY2(message.rfind("Could not create the world list folder " + path("taken") + ": ",
                                   0) == 0,
                     message.c_str());
            QVERIFY(message.ends_with(", aborting program."));
        }
        std::ifstream in(path("cfg/tarn32.INI"));
        const std::string profile((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        // A failed start-up leaves the profile byte for byte as it was.
        QCOMPARE(profile, std::string("[Wrap]\nScreen=1\n"));
    }
};

TARN_WIDGET_TEST(WorldListDirTest)
#include "WorldListDirTest.moc"
