/*
 * Keeps one world's room map in memory, feeds it from GMCP and MSDP room reports, writes it to a
 * map file and walks paths by sending commands. Room reports pass through apply, which puts them
 * on the RoomMap, moves the current room, advances any walk and then calls noteChanges, whose
 * single-shot timer later calls Save to write only the changed rooms through the MapStore. A walk
 * is a list of commands built from the PathFinder's path, which reads the same RoomMap. The pace
 * timer sends them one at a time, and the walk ends when reports show the player in the target
 * room or with nothing left ahead.
 */
#include "map/WorldMap.h"

#include "map/MapStore.h"
#include "map/RoomMessage.h"

#include <algorithm>

namespace {
// Changes reach the file this long after the last one: a walk through ten
// rooms is one write, and a crash loses at most these seconds.
constexpr int kSaveDelayMs = 2000;
// Interval of the pace timer until SetPaceMs changes it.
constexpr int kDefaultPaceMs = 500;
} // namespace

WorldMap::WorldMap(Sender send, QObject* parent) : QObject(parent), m_send(std::move(send)) {
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &WorldMap::Save);
    m_pace.setInterval(kDefaultPaceMs);
    connect(&m_pace, &QTimer::timeout, this, &WorldMap::sendNext);
}

// Signals are blocked first so the final Save's status and mapChanged reach no receiver; unsaved
// changes are still written.
WorldMap::~WorldMap() {
    // The window that shows status lines may be half gone by now.
    blockSignals(true);
    Save();
}

// A problem is said only when it differs from the last one. Two failed writes with the same error
// give one status line. An empty text clears the stored problem without a line, so the same error
// coming back later is said again.
void WorldMap::reportProblem(const QString& text) {
    if (text == m_problem)
        return;
    m_problem = text;
    if (!text.isEmpty())
        emit status(QStringLiteral("%%% ") + text + QLatin1Char('\n'));
}

// Skipped only when the same path is already open with a store, or when both paths are empty. A
// path whose earlier open failed (store null) is tried again.
void WorldMap::Open(const std::string& path) {
    if (path == m_path && (m_store || path.empty()))
        return;
    // Pending changes go to the old file before its store is dropped, and a walk is stopped
    // because its rooms belong to the old map.
    Save();
    StopWalking();
    m_store.reset();
    m_path = path;
    m_problem.clear();
    m_map.Clear();
    if (!path.empty()) {
        std::string error;
        m_store = MapStore::Open(path, error);
        if (m_store)
            error = m_store->Load(m_map);
        // Whatever Load put into the map before failing is thrown away, so the run starts from an
        // empty map.
        if (!error.empty()) {
            // What the file holds stays as it is; this run maps in memory.
            m_store.reset();
            m_map.Clear();
            reportProblem(QString::fromStdString(error) +
                          QStringLiteral(" The map is kept in memory only for now."));
        }
    }
    emit mapChanged();
}

void WorldMap::GmcpMessage(const std::string& name, const std::string& json) {
    apply(ReadGmcpRoom(name, json));
}

// MSDP sends every variable through here, so the room is compared as dumped JSON (of "ROOM" if
// present, else the whole table) and an unchanged room is not applied twice.
void WorldMap::MsdpChanged(const GameJson& msdp) {
    // Every MSDP variable passes here; only a room that changed counts.
    const RoomMessageRead read = ReadMsdpRoom(msdp);
    if (read.rooms.empty())
        return;
    const GameJson* room = msdp.contains("ROOM") ? &msdp["ROOM"] : nullptr;
    std::string seen = room ? room->dump() : msdp.dump();
    if (seen == m_lastMsdpRoom)
        return;
    m_lastMsdpRoom = std::move(seen);
    apply(read);
}

// Read problems go straight to status, not through reportProblem, so each one is said every time
// it occurs. RoomMap::Apply returns 0 once the map is full, which ends the loop.
void WorldMap::apply(const RoomMessageRead& read) {
    if (!read.problem.empty())
        emit status(QStringLiteral("%%% ") + QString::fromStdString(read.problem) + QLatin1Char('\n'));
    if (read.rooms.empty())
        return;
    RoomId last = 0;
    for (const RoomReport& report : read.rooms) {
        const RoomId id = m_map.Apply(report);
        if (id == 0) {
            reportProblem(QStringLiteral("The map holds %1 rooms, as many as it takes; new rooms "
                                         "are left off.")
                              .arg(RoomMap::kMaxRooms));
            break;
        }
        last = id;
    }
    // One room is where the player is; a list of rooms is the game telling
    // of its surroundings.
    if (read.rooms.size() == 1 && last != 0)
        m_map.SetCurrent(last);
    if (IsWalking()) {
        // Rooms up to and including the current one are dropped from the walk. Example: rooms
        // ahead [5, 7, 9] and the current room becomes 7 leaves [9]; a room not on the list leaves
        // it as is.
        auto at = std::find(m_walkRooms.begin(), m_walkRooms.end(), m_map.Current());
        if (at != m_walkRooms.end())
            m_walkRooms.erase(m_walkRooms.begin(), at + 1);
        if (m_map.Current() == m_walkTarget || (m_walkRooms.empty() && m_nextCommand >= m_walkCommands.size()))
            StopWalking();
        else
            emit walkChanged();
    }
    noteChanges();
}

void WorldMap::noteChanges() {
    // The timer is started only when idle, so later changes do not push the write back: it comes
    // kSaveDelayMs after the first unsaved change.
    if (m_map.HasChanges() && !m_saveTimer.isActive())
        m_saveTimer.start();
    emit mapChanged();
}

void WorldMap::Save() {
    m_saveTimer.stop();
    if (!m_map.HasChanges())
        return;
    if (!m_store) {
        // Nowhere to write: forget the list, the rooms stay in memory.
        m_map.TakeChanged();
        return;
    }
    // TakeChanged hands over the list of changed rooms and empties it, so the next Save writes
    // only newer changes.
    const std::string error = m_store->Save(m_map, m_map.TakeChanged());
    reportProblem(QString::fromStdString(error));
}

void WorldMap::Replace(std::vector<MapRoom> rooms, RoomId current) {
    StopWalking();
    m_map.Clear();
    for (MapRoom& room : rooms)
        m_map.Insert(std::move(room));
    m_map.SetCurrent(current);
    // The change list is emptied because SaveAll below writes every room anyway.
    m_map.TakeChanged();
    if (m_store)
        reportProblem(QString::fromStdString(m_store->SaveAll(m_map)));
    emit mapChanged();
}

std::optional<std::vector<PathStep>> WorldMap::PathTo(RoomId target) {
    return m_paths.Find(m_map.Current(), target);
}

// Any walk in progress is stopped first. An empty path, meaning the target is already the current
// room, counts as no walk and returns false.
bool WorldMap::WalkTo(RoomId target) {
    StopWalking();
    const auto path = PathTo(target);
    if (!path || path->empty())
        return false;
    m_walkTarget = target;
    for (const PathStep& step : *path)
        m_walkRooms.push_back(step.to);
    Speedwalk speedwalk;
    if (m_asSpeedwalk && m_speedwalkSource)
        speedwalk = m_speedwalkSource();
    // Speedwalking is used only when it is switched on, a source is set, and that source gives a
    // non-empty prefix; otherwise StepCommands gives one command per step.
    m_sendingSpeedwalk = !speedwalk.prefix.empty();
    m_walkCommands = m_sendingSpeedwalk ? SpeedwalkCommands(*path, speedwalk.prefix, speedwalk.keys)
                                        : StepCommands(*path);
    m_nextCommand = 0;
    // The first command goes out at once. The pace timer runs only when commands remain, and a
    // speedwalk usually sends everything in this first call.
    sendNext();
    if (m_nextCommand < m_walkCommands.size())
        m_pace.start();
    emit walkChanged();
    return true;
}

void WorldMap::sendNext() {
    if (m_nextCommand >= m_walkCommands.size()) {
        m_pace.stop();
        return;
    }
    // Speedwalks go out together: the game takes them at its own pace.
    do {
        // The index is advanced before sending, so a sender that reenters this object sees the
        // command as already sent.
        const std::string command = m_walkCommands[m_nextCommand++];
        m_send(QString::fromStdString(command));
    } while (m_sendingSpeedwalk && m_nextCommand < m_walkCommands.size());
    if (m_nextCommand >= m_walkCommands.size())
        m_pace.stop();
}

// walkChanged is emitted only when a walk was really running, so stopping an idle map is silent.
void WorldMap::StopWalking() {
    const bool was = IsWalking();
    m_pace.stop();
    m_walkTarget = 0;
    m_walkRooms.clear();
    m_walkCommands.clear();
    m_nextCommand = 0;
    if (was)
        emit walkChanged();
}
