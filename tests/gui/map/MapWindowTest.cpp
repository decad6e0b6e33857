/*
 * Drives a world view against a loopback server that plays a scripted game. After the GMCP
 * exchange, four room messages build a four-room map. The map window is then opened and a room is
 * double-clicked to walk there. The walk is checked by what the client sends back, which
 * commands() cuts out of everything the server received. Every test gets a fresh host, server and
 * view from init(), and cleanup() destroys them in reverse order.
 */
#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CInputEdit.h"
#include "map/MapCanvas.h"
#include "map/MapWindow.h"
#include "map/WorldMap.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

namespace {

// Wraps a payload between fixed opening and closing byte sequences; commands() relies on the same
// closing sequence to find where the client's own messages end.
std::string gmcp(const std::string& payload) { return "\xff\xfa\xc9" + payload + "\xff\xf0"; }

// A row of rooms 1 - 2 - 3 and room 4 north of 3, with a one-way trapdoor
// from 1 down to 4.
const char* const kWalk[] = {
    R"(Room.Info {"num":1,"name":"Gate","area":"Town","exits":{"e":2,"d":4}})",
    R"(Room.Info {"num":"2","name":"Road","area":"Town","exits":{"w":"1","e":"3"}})",
    R"(Room.Info {"num":3,"name":"Well","area":"Town","exits":[{"dir":"w","to":2},{"dir":"n","to":4}]})",
    R"(Room.Info {"num":4,"name":"Tower","area":"Town","exits":{"s":3}})",
};

} // namespace

// The map of a world window, drawn from a scripted game's room messages
// and walked by double-click.
class MapWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHost> host;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<CMudView> view;

    // Waits for the socket and for the server's single client before the three-byte offer is sent.
    // It then waits for the client's Core.Supports.Set reply, so room messages only arrive once
    // the client has answered.
    void connectWithGmcp() {
        CWorld* world = host->addWorld("Loop", "127.0.0.1", server->serverPort());
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 5000);
        server->send("\xff\xfb\xc9");
        QTRY_VERIFY_WITH_TIMEOUT(server->received().find("Core.Supports.Set") != std::string::npos, 5000);
    }
    // All four room messages and a plain line go out in one send. The line follows them in the
    // stream, so seeing walked in the output means every room message before it has been handled.
    void walkTheGame() {
        std::string bytes;
        for (const char* message : kWalk)
            bytes += gmcp(message);
        server->send(bytes + "walked\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(OutputText(*view->output()).find("walked") != std::string::npos, 5000);
    }
    // What the client sent after the GMCP greeting, as text.
    std::string commands() {
        const std::string all = server->received();
        const auto hello = all.rfind("\xff\xf0");
        // Keeps whatever follows the last closing sequence, which drops the client's earlier GMCP
        // replies; with no such sequence received it returns everything.
        return hello == std::string::npos ? all : all.substr(hello + 2);
    }
    // Fails the test if the room is not on the map; otherwise double-clicks the canvas at the
    // point where that room is drawn.
    void doubleClickRoom(MapCanvas* canvas, RoomId id) {
        const MapRoom* room = view->worldMap()->map().Find(id);
        QVERIFY(room);
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->roomPoint(*room).toPoint());
    }

private slots:
    void init() {
        host = std::make_unique<TestHost>();
        server = std::make_unique<LoopbackServer>();
        QVERIFY(server->isListening());
        view = std::make_unique<CMudView>(*host);
        view->resize(640, 400);
        view->show();
    }
    void cleanup() {
        // The view was built from the host, so it is destroyed first.
        view.reset();
        server.reset();
        host.reset();
    }

    void theGameDrawsTheMapAndADoubleClickWalksBack() {
        connectWithGmcp();
        walkTheGame();
        const RoomMap& map = view->worldMap()->map();
        // Room 2 gives its number and exits as strings and room 3 gives its exits as a list, yet
        // all four rooms count; the current room is the last one reported.
        QCOMPARE(map.Size(), std::size_t{4});
        QCOMPARE(map.Current(), RoomId{4});
        std::size_t exits = 0;
        for (const MapRoom& room : map.Rooms())
            exits += room.exits.size();
        // Rooms 1, 2 and 3 have two exits each and room 4 has one: 2 + 2 + 2 + 1 = 7.
        QCOMPARE(exits, std::size_t{7});

        view->OnMap();
        MapWindow* window = view->mapWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->textView()->toPlainText().contains(QStringLiteral("Tower (4), in Town.")));
        QVERIFY(window->textView()->toPlainText().contains(QStringLiteral("Exits: s to Well (3).")));
        const MapRoom& gate = *map.Find(1);
        // Room 4's only exit leads to 3, so the exit from 1 that has no way back is the one to 4,
        // and index 1 must select it.
        QVERIFY(map.IsOneWay(gate, gate.exits[1]));
        // A pace of 0 lets all three steps go out within the wait below, unlike the 60000 of the
        // next test.
        window->paceBox()->setValue(0);
        // The trapdoor is one-way: the way back to the gate goes round.
        doubleClickRoom(window->canvas(), 1);
        // From Tower the path runs s to Well, w to Road, then w to Gate: three steps, in that
        // order.
        QTRY_COMPARE_WITH_TIMEOUT(commands(), std::string("s\r\nw\r\nw\r\n"), 5000);
        QVERIFY(window->textView()->toPlainText().contains(QStringLiteral("Path to Gate (1), 3 steps: s, w, w.")));
    }

    void aTypedCommandStopsTheWalk() {
        connectWithGmcp();
        walkTheGame();
        view->OnMap();
        MapWindow* window = view->mapWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A pace this long holds back every step after the first, so the walk is still under way
        // when the command is typed.
        window->paceBox()->setValue(60000);
        doubleClickRoom(window->canvas(), 1);
        QVERIFY(view->worldMap()->IsWalking());
        // These are the rooms the walk will pass through, in order, from Well to Gate.
        QCOMPARE(view->worldMap()->WalkRooms(), (std::vector<RoomId>{3, 2, 1}));
        QTRY_COMPARE_WITH_TIMEOUT(commands(), std::string("s\r\n"), 5000);
        view->input()->setText(QStringLiteral("look"));
        QTest::keyClick(view->input(), Qt::Key_Return);
        // The typed look goes out after s, and the two w steps still pending never do.
        QTRY_COMPARE_WITH_TIMEOUT(commands(), std::string("s\r\nlook\r\n"), 5000);
        QVERIFY(!view->worldMap()->IsWalking());
        QVERIFY(view->worldMap()->WalkRooms().empty());
    }
};

TARN_WIDGET_TEST(MapWindowTest)
#include "MapWindowTest.moc"
