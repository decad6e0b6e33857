/*
 * Builds the map sentences shown in the map text view and spoken aloud. RoomLabel names a room
 * with its id, and the other functions build their sentences around it. WhereAmI and Exits start
 * from the room Find gives for Current() and fall back to a fixed sentence when there is none.
 */
#include "map/MapText.h"

// A room whose ShownName is empty still gets a label that can be read aloud.
QString MapText::RoomLabel(const MapRoom& room) {
    const QString name = QString::fromStdString(room.ShownName());
    return QStringLiteral("%1 (%2)").arg(name.isEmpty() ? QStringLiteral("A room without a name") : name).arg(room.id);
}

QString MapText::WhereAmI(const RoomMap& map) {
    const MapRoom* room = map.Find(map.Current());
    if (!room)
        return QStringLiteral("The map does not know where you are yet.");
    QString text = RoomLabel(*room);
    if (!room->area.empty())
        text += QStringLiteral(", in ") + QString::fromStdString(room->area);
    text += QLatin1Char('.');
    if (!room->note.empty())
        text += QStringLiteral(" Note: ") + QString::fromStdString(room->note) + QLatin1Char('.');
    return text;
}

QString MapText::Exits(const RoomMap& map) {
    const MapRoom* room = map.Find(map.Current());
    if (!room)
        return QStringLiteral("No exits known.");
    if (room->exits.empty())
        return QStringLiteral("No exits.");
    QStringList parts;
    for (const MapExit& exit : room->exits) {
        QString part = QString::fromStdString(exit.direction);
        // When Find gives no room for the exit's target, the exit is reported as not mapped yet,
        // and no one-way check is made.
        if (const MapRoom* to = map.Find(exit.target)) {
            part += QStringLiteral(" to ") + RoomLabel(*to);
            if (map.IsOneWay(*room, exit))
                part += QStringLiteral(", one-way");
        } else {
            part += QStringLiteral(", not mapped yet");
        }
        parts << part;
    }
    return QStringLiteral("Exits: ") + parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

// Three outcomes are told apart: nullopt means no known way, an empty path means the target is
// where you stand, and anything else is a list of steps.
QString MapText::PathTo(const RoomMap& map, RoomId target,
                        const std::optional<std::vector<PathStep>>& path) {
    const MapRoom* to = map.Find(target);
    if (!to)
        return QStringLiteral("No room chosen.");
    if (!path)
        return QStringLiteral("No known way leads to ") + RoomLabel(*to) + QLatin1Char('.');
    if (path->empty())
        return QStringLiteral("You are in ") + RoomLabel(*to) + QLatin1Char('.');
    QStringList steps;
    for (const PathStep& step : *path)
        steps << QString::fromStdString(step.direction);
    // For example: "Path to Temple (1002), 3 steps: north, north, east."
    return QStringLiteral("Path to %1, %2 steps: %3.")
        .arg(RoomLabel(*to))
        .arg(path->size())
        .arg(steps.join(QStringLiteral(", ")));
}
