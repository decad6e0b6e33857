/*
 * Tests the map window on its own: a WorldMap is fed Room.Info GMCP messages, the commands it
 * would send are kept in sent, and text the window speaks is kept in spoken. init builds Gate,
 * Road and Square in Town joined north and south, Loft up from Road, and Glade alone in Forest,
 * then names Gate again so it is the player's room. Each test drives the window's boxes, keys and
 * canvas, then checks the commands, speech, view and room marks that result. All tests rely on
 * init rebuilding the map and window.
 */
#include "WidgetTest.h"

#include "map/MapCanvas.h"
#include "map/MapWindow.h"
#include "map/WorldMap.h"
#include "model/Rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

// The map window on its own: a map fed by room messages, commands recorded
// instead of sent.
class MapControlsTest : public QObject {
    Q_OBJECT

    std::vector<QString> sent;
    // Text the window hands to its speech callback, in order.
    std::vector<QString> spoken;
    std::unique_ptr<WorldMap> map;
    std::unique_ptr<MapWindow> window;

    // Feeds a message as the game would; the tests rely on the last room named being where the
    // player stands.
    void room(const char* json) { map->GmcpMessage("Room.Info", json); }

private slots:
    void init() {
        sent.clear();
        spoken.clear();
        map = std::make_unique<WorldMap>([this](const QString& c) { sent.push_back(c); });
        map->Open({});
        // Exits map directions to room numbers.
        room(R"({"num":1,"name":"Gate","area":"Town","exits":{"n":2}})");
        room(R"({"num":2,"name":"Road","area":"Town","exits":{"s":1,"n":3,"u":5}})");
        room(R"({"num":3,"name":"Square","area":"Town","exits":{"s":2}})");
        room(R"({"num":5,"name":"Loft","area":"Town","exits":{"d":2}})");
        // Glade has coordinates but no exits, and no other room leads to it.
        room(R"({"num":9,"name":"Glade","area":"Forest","coords":"0,40,40,0","exits":{}})");
        // Naming Gate last makes it the starting room for every walk.
        room(R"({"num":1,"name":"Gate","area":"Town","exits":{"n":2}})");
        window = std::make_unique<MapWindow>(*map, [this](const QString& t) { spoken.push_back(t); });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        // The window holds a reference to the map, so it goes first.
        window.reset();
        map.reset();
    }

    void walksAtThePaceOrAsOneSpeedwalk() {
        // A pace of zero sends steps with no delay; QTRY_COMPARE lets the event loop run until
        // both are out.
        window->paceBox()->setValue(0);
        window->WalkTo(3);
        QTRY_COMPARE(sent, (std::vector<QString>{"n", "n"}));
        // No room has been confirmed yet, so a walk still running keeps Road and Square in its
        // path.
        QVERIFY(!map->IsWalking() || map->WalkRooms().size() == 2);

        sent.clear();
        CSpeedWalkArray keys("Default");
        keys.FillWithDefaults();
        // The path Gate to Loft is n then u, sent as one command: the "#" prefix then the keys,
        // giving "#NU".
        map->SetSpeedwalkSource([&] { return WorldMap::Speedwalk{"#", UsableSpeedwalkKeys(&keys)}; });
        map->SetWalkAsSpeedwalk(true);
        window->WalkTo(5);
        QCOMPARE(sent, (std::vector<QString>{"#NU"}));

        // Speedwalking off for the world: step by step after all.
        sent.clear();
        // An empty Speedwalk means the world has none, so the walk goes step by step although
        // walking as a speedwalk is still on.
        map->SetSpeedwalkSource([] { return WorldMap::Speedwalk{}; });
        window->WalkTo(5);
        QTRY_COMPARE(sent, (std::vector<QString>{"n", "u"}));
    }

    void escapeStopsAndArrivingEnds() {
        // A large pace holds the walk after its first step for the length of the test.
        window->paceBox()->setValue(60000);
        window->WalkTo(3);
        QCOMPARE(sent, (std::vector<QString>{"n"}));
        QVERIFY(map->IsWalking());
        // The game says where the first step led: the path shown shrinks.
        room(R"({"num":2,"name":"Road","area":"Town","exits":{"s":1,"n":3,"u":5}})");
        // Arriving at Road drops it from the path, leaving only Square.
        QCOMPARE(map->WalkRooms(), (std::vector<RoomId>{3}));
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!map->IsWalking());
        QCOMPARE(spoken.back(), QStringLiteral("Walk stopped."));
        // A short wait shows no further step goes out after the stop.
        QTest::qWait(20);
        QCOMPARE(sent.size(), std::size_t{1});

        window->paceBox()->setValue(0);
        window->WalkTo(3);
        room(R"({"num":3,"name":"Square","area":"Town","exits":{"s":2}})");
        // Reaching the destination ends the walk without a key.
        QVERIFY(!map->IsWalking());
        // Nowhere to go from a room cut off.
        spoken.clear();
        window->WalkTo(9);
        QCOMPARE(spoken, (std::vector<QString>{"No known way leads to Glade (9)."}));
    }

    // Alt+W, Alt+X and Alt+R speak the player's room, its exits and the path to the selected room,
    // in that order.
    void keysSpeakWhereExitsAndPath() {
        window->canvas()->select(3);
        QTest::keyClick(window.get(), Qt::Key_W, Qt::AltModifier);
        QTest::keyClick(window.get(), Qt::Key_X, Qt::AltModifier);
        QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
        QCOMPARE(spoken, (std::vector<QString>{
                             "Gate (1), in Town.",
                             "Exits: n to Road (2).",
                             "Path to Square (3), 2 steps: n, n.",
                         }));
        // The spoken path is also written to the window's text view.
        QVERIFY(window->textView()->toPlainText().contains(QStringLiteral("Path to Square (3), 2 steps: n, n.")));
    }

    void findAndMarkRooms() {
        QTest::keyClicks(window->findBox(), QStringLiteral("a"));
        // Every room whose name holds an "a", in the map's order.
        QCOMPARE(window->findResults()->count(), 4);
        window->findBox()->setText(QStringLiteral("squ"));
        QCOMPARE(window->findResults()->count(), 1);
        window->findResults()->setCurrentRow(0);
        QCOMPARE(window->canvas()->selected(), RoomId{3});
        window->avoidBox()->setChecked(true);
        // The tab is stored as a space.
        window->noteBox()->setText(QStringLiteral("market\ttoday"));
        // setText does not emit editingFinished, so it is emitted here to make the window store
        // the note.
        emit window->noteBox()->editingFinished();
        const MapRoom* square = map->map().Find(3);
        QVERIFY(square->avoid);
        QCOMPARE(square->note, std::string("market today"));
        // Walking in, the game's message leaves the marks alone.
        room(R"({"num":3,"name":"Square","area":"Town","exits":{"s":2,"e":4}})");
        QVERIFY(map->map().Find(3)->avoid);
        QCOMPARE(map->map().Find(3)->note, std::string("market today"));
        // Enter in the find box walks to the first room found.
        window->paceBox()->setValue(0);
        window->findBox()->setText(QStringLiteral("gate"));
        QTest::keyClick(window->findBox(), Qt::Key_Return);
        // The player now stands in Square, so reaching Gate takes s then s.
        QTRY_COMPARE(sent, (std::vector<QString>{"s", "s"}));
    }

    void canvasZoomsPansAndFollowsTheCurrentRoom() {
        MapCanvas* canvas = window->canvas();
        canvas->setFocus();
        // Zoom is measured by the cell size: one plus enlarges it, two minuses bring it below the
        // start.
        const int cell = canvas->cellSize();
        QTest::keyClick(canvas, Qt::Key_Plus);
        QVERIFY(canvas->cellSize() > cell);
        QTest::keyClick(canvas, Qt::Key_Minus);
        QTest::keyClick(canvas, Qt::Key_Minus);
        QVERIFY(canvas->cellSize() < cell);
        const QPointF before = canvas->centre();
        QTest::keyClick(canvas, Qt::Key_Right);
        QVERIFY(canvas->centre().x() > before.x());
        QTest::keyClick(canvas, Qt::Key_Up);
        // Screen y grows downward, so panning up lowers the centre's y.
        QVERIFY(canvas->centre().y() < before.y());
        // The player goes up a level into the loft: the view follows.
        QCOMPARE(canvas->level(), 0);
        room(R"({"num":5,"name":"Loft","area":"Town","exits":{"d":2}})");
        // Loft lies up from Road, so the view and the level box move to level 1.
        QCOMPARE(canvas->level(), 1);
        QCOMPARE(window->levelBox()->value(), 1);
        // And into another area far away, which comes into view.
        room(R"({"num":9,"name":"Glade","area":"Forest","coords":"0,40,40,0","exits":{}})");
        QCOMPARE(canvas->area(), std::string("Forest"));
        // The view centres on Glade's position, 40,40, taken from its coords.
        QCOMPARE(canvas->centre(), QPointF(40, 40));
        // Mapping Glade to a point and back must find the same room.
        QCOMPARE(canvas->roomAt(canvas->roomPoint(*map->map().Find(9))), RoomId{9});
        // The area list names each area with its rooms.
        QCOMPARE(window->areaBox()->currentText(), QStringLiteral("Forest (1 rooms)"));
        QCOMPARE(window->areaBox()->count(), 2);
    }
};

TARN_WIDGET_TEST(MapControlsTest)
#include "MapControlsTest.moc"
