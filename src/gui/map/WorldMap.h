#pragma once

#include "gamedata/GameData.h"
#include "map/PathFinder.h"
#include "map/RoomMap.h"
#include "map/WalkCommands.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MapStore;

// The map of one world window: fed by the game's room messages, kept in
// the world's map file, and walked by sending commands at the player's
// pace (or as one speedwalk).
class WorldMap : public QObject {
    Q_OBJECT
public:
    // Sends one command through the window's outgoing pipeline.
    using Sender = std::function<void(const QString&)>;

    explicit WorldMap(Sender send, QObject* parent = nullptr);
    ~WorldMap() override;

    // Opens the map file of a world (empty path: a map kept in memory only).
    // A file that cannot be opened is reported with problem() and left
    // alone; the map then lives in memory for this run.
    void Open(const std::string& path);
    const std::string& Path() const { return m_path; }
    // Why the file could not be opened, read or written; empty when it could.
    const QString& problem() const { return m_problem; }

    // A GMCP message or the MSDP variables changed: rooms they hold go on
    // the map, and the room the player stands in becomes the current one.
    void GmcpMessage(const std::string& name, const std::string& json);
    void MsdpChanged(const GameJson& msdp);

    RoomMap& map() { return m_map; }
    const RoomMap& map() const { return m_map; }
    std::optional<std::vector<PathStep>> PathTo(RoomId target);

    // Walking: the shortest path from the current room, sent step by step
    // every paceMs milliseconds, or as speedwalks when `speedwalkPrefix` is
    // set. Returns false when no known way leads there.
    bool WalkTo(RoomId target);
    void StopWalking();
    bool IsWalking() const { return m_walkTarget != 0; }
    // The rooms still ahead on the walk, for the map to show.
    const std::vector<RoomId>& WalkRooms() const { return m_walkRooms; }
    void SetPaceMs(int ms) { m_pace.setInterval(ms); }
    int PaceMs() const { return m_pace.interval(); }
    // The world's speedwalk prefix and keys as they are when a walk starts;
    // an empty prefix (speedwalking is off) means walks go step by step.
    struct Speedwalk {
        std::string prefix;
        std::vector<SpeedwalkKey> keys;
    };
    void SetSpeedwalkSource(std::function<Speedwalk()> source) { m_speedwalkSource = std::move(source); }
    // Walks go out as speedwalks, where the world has them.
    void SetWalkAsSpeedwalk(bool on) { m_asSpeedwalk = on; }
    bool WalkAsSpeedwalk() const { return m_asSpeedwalk; }

    // The player's marks, written to the file soon after.
    void Changed() { noteChanges(); }
    // Writes what changed now.
    void Save();
    // Replaces the whole map (an imported file) and writes it.
    void Replace(std::vector<MapRoom> rooms, RoomId current);

signals:
    // Rooms, exits, marks or the current room changed.
    void mapChanged();
    void walkChanged();
    // A line for the world's output ("%%% ..."), said once.
    void status(const QString& line);

private:
    void apply(const RoomMessageRead& read);
    void noteChanges();
    void sendNext();
    void reportProblem(const QString& text);

    Sender m_send;
    RoomMap m_map;
    PathFinder m_paths{m_map};
    std::unique_ptr<MapStore> m_store;
    std::string m_path;
    QString m_problem;
    QTimer m_saveTimer;
    std::string m_lastMsdpRoom;

    QTimer m_pace;
    RoomId m_walkTarget = 0;
    std::vector<RoomId> m_walkRooms;
    std::vector<std::string> m_walkCommands;
    std::size_t m_nextCommand = 0;
    std::function<Speedwalk()> m_speedwalkSource;
    bool m_asSpeedwalk = false;
    bool m_sendingSpeedwalk = false;
};
