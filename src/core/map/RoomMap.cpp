/*
 * Keeps the rooms in a vector with an id-to-position index beside it, so Rooms() keeps the order
 * rooms arrived in and lookups stay fast. The code here removes rooms only all at once, in Clear,
 * so positions stay valid until then. Apply and Insert bring rooms in and keep the layout's
 * occupied cells in step: they vacate a room's old cell before its place or area changes, then
 * occupy the new one. Every change goes through touch, which moves the revision on and records the
 * room for TakeChanged. Placement prefers the game's coordinates, then the exits' directions, then
 * a spot beside the current room.
 */
#include "map/RoomMap.h"

#include "map/Direction.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// True when part occurs anywhere in text, comparing bytes after std::tolower, so only single-byte
// letters fold; an empty part matches any non-empty text.
bool containsNoCase(std::string_view text, std::string_view part) {
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

// Holds a computed place within the same bounds the room reader puts on game coordinates, so a
// step taken from a room at the edge cannot leave them.
int clampCoordinate(int value) {
    return std::clamp(value, -RoomLimits::kMaxCoordinate, RoomLimits::kMaxCoordinate);
}

} // namespace

const MapRoom* RoomMap::Find(RoomId id) const {
    auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : &m_rooms[it->second];
}

// The writable twin of Find; the pointer stays valid only until the next push_back into m_rooms.
MapRoom* RoomMap::edit(RoomId id) {
    auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : &m_rooms[it->second];
}

std::ptrdiff_t RoomMap::IndexOf(RoomId id) const {
    auto it = m_index.find(id);
    return it == m_index.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
}

// Every change to a room's data ends here: the revision lets views notice, and the set, which
// ignores duplicates, holds each room once until TakeChanged.
void RoomMap::touch(RoomId id) {
    ++m_revision;
    m_changed.insert(id);
}

// Called by Apply for a new room after its exits are stored, so the second rule can read them. In,
// Out and unreadable directions give no offset and are passed over, and so are exits that lead
// back to the room itself.
MapLayout::Cell RoomMap::placeWithoutCoordinates(const MapRoom& room) const {
    // The room the player came from says best where this one lies: its exit
    // that leads here gives the direction.
    const MapRoom* from = Find(m_current);
    if (from && from->id != room.id) {
        if (const MapExit* exit = from->FindExit(room.id)) {
            const Direction d = ParseDirection(exit->direction);
            if (d != Direction::Other && d != Direction::In && d != Direction::Out) {
                const Offset o = StepOffset(d);
                return {from->x + o.dx, from->y + o.dy, from->z + o.dz};
            }
        }
    }
    // Else an exit of this room into a room already drawn.
    for (const MapExit& exit : room.exits) {
        const MapRoom* to = Find(exit.target);
        const Direction d = ParseDirection(exit.direction);
        if (!to || to->id == room.id || d == Direction::Other || d == Direction::In ||
            d == Direction::Out)
            continue;
        const Offset o = StepOffset(d);
        // This room's exit points to the drawn room, so the step is taken backwards from that
        // room.
        return {to->x - o.dx, to->y - o.dy, to->z - o.dz};
    }
    // Nothing links it to the map yet: beside where the player was, or at
    // the centre of a first room.
    if (from && from->id != room.id)
        return {from->x + 1, from->y, from->z};
    // A default cell; Apply still clamps it and asks the layout for a cell from it.
    return {};
}

RoomId RoomMap::Apply(const RoomReport& report) {
    MapRoom* room = edit(report.id);
    const bool isNew = room == nullptr;
    if (isNew) {
        // Only new rooms count against kMaxRooms; rooms already held are still updated when the
        // map is full.
        if (m_rooms.size() >= kMaxRooms)
            return 0;
        MapRoom fresh;
        fresh.id = report.id;
        // The index entry is the position the room is about to take at the back of m_rooms.
        m_index.emplace(report.id, m_rooms.size());
        m_rooms.push_back(std::move(fresh));
        room = &m_rooms.back();
    } else if (room->name == report.name && room->area == report.area &&
               (!report.hasCoordinates || room->gameCoordinates) &&
               room->exits.size() == report.exits.size() &&
               std::equal(room->exits.begin(), room->exits.end(), report.exits.begin(),
                          [](const MapExit& a, const MapExit& b) {
                              return a.direction == b.direction && a.target == b.target;
                          })) {
        // The same room again, as most messages are: nothing to write.
        return report.id;
    }
    // Past this point something differs. A room that already has game coordinates is not moved by
    // new ones: only a change of area, or coordinates arriving for the first time, make it be
    // placed again.
    const bool areaMoved = !isNew && room->area != report.area;
    const bool gainsCoordinates = report.hasCoordinates && !room->gameCoordinates;
    // Vacate must see the room's old area and cell, so it runs before the fields below are
    // overwritten.
    if (!isNew && (areaMoved || gainsCoordinates))
        m_layout.Vacate(*room);
    room->name = report.name;
    room->area = report.area;
    // The exits are stored before placement so that placeWithoutCoordinates can use this room's
    // own exits.
    room->exits = report.exits;
    if (isNew || areaMoved || gainsCoordinates) {
        MapLayout::Cell wanted;
        // Game coordinates win; a new room without them is placed from its neighbours; a room that
        // only changed area keeps its old x, y and z as the wish in its new area.
        if (report.hasCoordinates)
            wanted = {report.x, report.y, report.z};
        else if (isNew)
            wanted = placeWithoutCoordinates(*room);
        else
            wanted = {room->x, room->y, room->z};
        wanted = {clampCoordinate(wanted.x), clampCoordinate(wanted.y), clampCoordinate(wanted.z)};
        // The cell the layout hands back for the room's area replaces the wanted one and is then
        // marked occupied.
        const MapLayout::Cell cell = m_layout.NearestFree(room->area, wanted);
        room->x = cell.x;
        room->y = cell.y;
        room->z = cell.z;
        // Records whether the place came from the game; a later report with coordinates re-places
        // a room only while this is false.
        room->gameCoordinates = report.hasCoordinates;
        m_layout.Occupy(*room);
    }
    touch(room->id);
    return room->id;
}

// A stored room replaces one with the same number in place, keeping its position in Rooms(). Its
// x, y and z are used as given, with no clamping or search for a cell.
void RoomMap::Insert(MapRoom room) {
    if (MapRoom* old = edit(room.id)) {
        m_layout.Vacate(*old);
        *old = std::move(room);
        m_layout.Occupy(*old);
        touch(old->id);
        return;
    }
    m_index.emplace(room.id, m_rooms.size());
    m_rooms.push_back(std::move(room));
    m_layout.Occupy(m_rooms.back());
    touch(m_rooms.back().id);
}

// The revision goes up rather than back to 0, so a view that saw the old map still sees a change;
// pending changes are dropped along with the rooms.
void RoomMap::Clear() {
    m_rooms.clear();
    m_index.clear();
    m_layout.Clear();
    m_changed.clear();
    m_current = 0;
    ++m_revision;
}

// Only a real change of room moves the revision; the id need not be a room the map holds.
void RoomMap::SetCurrent(RoomId id) {
    if (id == m_current)
        return;
    m_current = id;
    ++m_revision;
}

// Each setter writes one of the player's marks and touches the room so the database writes it;
// Apply writes only name, area, exits and place, so it leaves these fields alone.
bool RoomMap::SetPlayerName(RoomId id, std::string name) {
    MapRoom* room = edit(id);
    if (!room)
        return false;
    room->playerName = std::move(name);
    touch(id);
    return true;
}

bool RoomMap::SetNote(RoomId id, std::string note) {
    MapRoom* room = edit(id);
    if (!room)
        return false;
    room->note = std::move(note);
    touch(id);
    return true;
}

bool RoomMap::SetColour(RoomId id, std::string colour) {
    MapRoom* room = edit(id);
    if (!room)
        return false;
    room->colour = std::move(colour);
    touch(id);
    return true;
}

bool RoomMap::SetAvoid(RoomId id, bool avoid) {
    MapRoom* room = edit(id);
    if (!room)
        return false;
    room->avoid = avoid;
    touch(id);
    return true;
}

bool RoomMap::SetSlow(RoomId id, bool slow) {
    MapRoom* room = edit(id);
    if (!room)
        return false;
    room->slow = slow;
    touch(id);
    return true;
}

// Self-loops and exits to unknown rooms are not one-way; otherwise this asks whether the target
// has any exit back to this room, in whatever direction.
bool RoomMap::IsOneWay(const MapRoom& room, const MapExit& exit) const {
    const MapRoom* to = Find(exit.target);
    return to && to->id != room.id && !to->FindExit(room.id);
}

std::vector<RoomId> RoomMap::Search(std::string_view text, std::size_t max) const {
    std::vector<RoomId> found;
    if (text.empty() || max == 0)
        return found;
    if (auto number = ReadWholeNumber(text); number && Find(*number))
        found.push_back(*number);
    for (const MapRoom& room : m_rooms) {
        if (found.size() >= max)
            break;
        // Example: text "12" with room 12 held puts 12 first. When the loop reaches room 12 it is
        // skipped, so it is not listed twice even if its name holds "12". The number's room counts
        // towards max.
        if (!found.empty() && found.front() == room.id)
            continue;
        if (containsNoCase(room.ShownName(), text))
            found.push_back(room.id);
    }
    return found;
}

// A sorted std::map gathers the counts, so the result comes ordered by area name; rooms without an
// area count under the empty name.
std::vector<std::pair<std::string, std::size_t>> RoomMap::Areas() const {
    std::map<std::string, std::size_t> counts;
    for (const MapRoom& room : m_rooms)
        ++counts[room.area];
    return {counts.begin(), counts.end()};
}

// Sorted because the set's order is arbitrary; the set is emptied, so each change is handed out
// once.
std::vector<RoomId> RoomMap::TakeChanged() {
    std::vector<RoomId> out(m_changed.begin(), m_changed.end());
    m_changed.clear();
    std::sort(out.begin(), out.end());
    return out;
}
