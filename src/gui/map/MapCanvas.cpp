/*
 * Draws one area and level of a RoomMap around a floating grid centre. A room at grid (x, y) is
 * drawn at the widget's centre plus (x − m_centre) times the cell size, and roomAt runs that
 * mapping backwards for clicks. setMap and mapChanged follow the map's current room, showArea and
 * setLevel choose what is drawn and emit viewChanged, and select brings a chosen room into view
 * before emitting roomSelected. Dragging and the arrow keys move m_centre, while the wheel and +/-
 * change m_cell.
 */
#include "map/MapCanvas.h"

#include "map/Direction.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Bounds for the pixels per grid cell; zoomBy clamps its result into this range.
constexpr int kMinCell = 8;
constexpr int kMaxCell = 96;
} // namespace

MapCanvas::MapCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    setAccessibleName(QStringLiteral("Map"));
    setAutoFillBackground(true);
}

// Resetting m_followed makes mapChanged treat the new map's current room as newly seen, even if
// its id matches the room followed on the old map.
void MapCanvas::setMap(const RoomMap* map) {
    m_map = map;
    m_followed = 0;
    mapChanged();
}

void MapCanvas::showArea(const std::string& area, int level) {
    m_area = area;
    m_level = level;
    emit viewChanged();
    update();
}

void MapCanvas::setLevel(int level) {
    m_level = level;
    emit viewChanged();
    update();
}

// The early return keeps a repeated choice from emitting roomSelected again. A room on another
// area or level switches the view first, which emits viewChanged. roomSelected is emitted even
// when the id names no room in the map.
void MapCanvas::select(RoomId id) {
    if (id == m_selected)
        return;
    m_selected = id;
    if (const MapRoom* room = m_map ? m_map->Find(id) : nullptr) {
        if (!shown(*room))
            showArea(room->area, room->z);
        centreOn(id);
    }
    emit roomSelected(id);
    update();
}

// Each step in adds a quarter plus one pixel and each step out drops a fifth, in integer
// arithmetic. From 32, one step in gives 32*5/4+1 = 41 and one step out gives 32*4/5 = 25. The +1
// keeps small sizes growing: 8 becomes 11. The clamp comes after all the steps, and steps = 0
// changes nothing.
void MapCanvas::zoomBy(int steps) {
    int cell = m_cell;
    for (int i = 0; i < std::abs(steps); ++i)
        cell = steps > 0 ? cell * 5 / 4 + 1 : cell * 4 / 5;
    m_cell = std::clamp(cell, kMinCell, kMaxCell);
    update();
}

void MapCanvas::centreOn(RoomId id) {
    if (const MapRoom* room = m_map ? m_map->Find(id) : nullptr) {
        m_centre = QPointF(room->x, room->y);
        update();
    }
}

// Grid to pixels. On a 400x300 widget with cell 32 and centre (0,0), a room at (2,-1) is drawn at
// (200+64, 150-32) = (264, 118).
QPointF MapCanvas::roomPoint(const MapRoom& room) const {
    return QPointF(width() / 2.0 + (room.x - m_centre.x()) * m_cell,
                   height() / 2.0 + (room.y - m_centre.y()) * m_cell);
}

// Undoes roomPoint, rounds to the nearest grid point and accepts the point only within 0.35 cell
// of it. That is a little wider than the drawn box, whose half-width is 0.3 cell.
RoomId MapCanvas::roomAt(QPointF point) const {
    if (!m_map)
        return 0;
    const QPointF grid((point.x() - width() / 2.0) / m_cell + m_centre.x(),
                       (point.y() - height() / 2.0) / m_cell + m_centre.y());
    const int x = static_cast<int>(std::lround(grid.x()));
    const int y = static_cast<int>(std::lround(grid.y()));
    // Within the box, not the gap around it.
    if (std::abs(grid.x() - x) > 0.35 || std::abs(grid.y() - y) > 0.35)
        return 0;
    // Linear scan. When several shown rooms share a grid point, the first in Rooms() wins.
    for (const MapRoom& room : m_map->Rooms()) {
        if (room.x == x && room.y == y && shown(room))
            return room.id;
    }
    return 0;
}

// Acts only when the current room differs from m_followed. Repeated calls for the same room
// therefore leave alone a view the user has panned away. It repaints every time.
void MapCanvas::mapChanged() {
    const MapRoom* current = m_map ? m_map->Find(m_map->Current()) : nullptr;
    if (current && current->id != m_followed) {
        m_followed = current->id;
        if (!shown(*current))
            showArea(current->area, current->z);
        // Kept in view: moved back to the centre once it nears the edge.
        const QPointF at = roomPoint(*current);
        // At cell 32 on a 400 px wide widget, a current room drawn left of 48 px or right of 352
        // px puts the centre back on it.
        const double margin = 1.5 * m_cell;
        if (at.x() < margin || at.y() < margin || at.x() > width() - margin ||
            at.y() > height() - margin)
            m_centre = QPointF(current->x, current->y);
    }
    update();
}

// Kept as a set so that paintEvent can test each room with count.
void MapCanvas::setPath(const std::vector<RoomId>& rooms) {
    m_path = {rooms.begin(), rooms.end()};
    update();
}

void MapCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    if (!m_map)
        return;
    // Used for the length of exit stubs: 0.8 of a little more than half a cell.
    const double half = m_cell / 2.0 + 1;
    // Widened by one cell on each side so that rooms just past the edge still go into near and
    // draw their exits into view.
    const QRectF visible = QRectF(rect()).adjusted(-m_cell, -m_cell, m_cell, m_cell);
    // The box is 0.6 of a cell, never under 4 px; roomAt's 0.35 tolerance is measured against
    // this.
    const double box = std::max(4.0, m_cell * 0.6);
    const QColor line = palette().text().color();
    QPen exitPen(line, 1);
    QPen oneWayPen(QColor(200, 80, 0), 1, Qt::DashLine);
    // Rooms near the view only: the others cost a comparison each.
    std::vector<const MapRoom*> near;
    for (const MapRoom& room : m_map->Rooms()) {
        if (shown(room) && visible.contains(roomPoint(room)))
            near.push_back(&room);
    }
    for (const MapRoom* room : near) {
        const QPointF from = roomPoint(*room);
        for (const MapExit& exit : room->exits) {
            const Direction d = ParseDirection(exit.direction);
            const MapRoom* to = m_map->Find(exit.target);
            // Lines go only to rooms on the shown area and level. Any other exit falls to the
            // compass stub below, or draws nothing when its direction is not a compass point.
            if (to && shown(*to)) {
                const bool oneWay = m_map->IsOneWay(*room, exit);
                // Two-way exits are drawn once, from the lower number.
                if (!oneWay && to->id < room->id && to->FindExit(room->id))
                    continue;
                p.setPen(oneWay ? oneWayPen : exitPen);
                const QPointF end = roomPoint(*to);
                p.drawLine(from, end);
                if (oneWay) {
                    // An arrow head where it arrives.
                    const QPointF dir = (end - from) / std::max(1.0, std::hypot((end - from).x(), (end - from).y()));
                    // The tip sits half a box before the target's centre. Each of the two strokes
                    // goes back 6 px and out 4 px to one side.
                    const QPointF tip = end - dir * box / 2;
                    const QPointF side(-dir.y(), dir.x());
                    p.drawLine(tip, tip - dir * 6 + side * 4);
                    p.drawLine(tip, tip - dir * 6 - side * 4);
                }
            } else if (IsCompass(d)) {
                // A stub toward a room not mapped yet (or elsewhere).
                const Offset o = StepOffset(d);
                p.setPen(exitPen);
                p.drawLine(from, from + QPointF(o.dx, o.dy) * half * 0.8);
            }
        }
    }
    // Label font: half the box height, at least 6 px.
    const QFont small = [&] {
        QFont f = font();
        f.setPixelSize(std::max(6, static_cast<int>(box / 2)));
        return f;
    }();
    p.setFont(small);
    for (const MapRoom* room : near) {
        const QPointF c = roomPoint(*room);
        const QRectF r(c.x() - box / 2, c.y() - box / 2, box, box);
        // An empty colour falls back to the palette's button colour. Rooms on the walk path are
        // filled with a fixed blue, whatever their own colour.
        QColor fill = room->colour.empty() ? palette().button().color()
                                           : QColor(QString::fromStdString(room->colour));
        if (m_path.count(room->id))
            fill = QColor(90, 140, 230);
        p.setBrush(fill);
        p.setPen(QPen(line, 1));
        p.drawRect(r);
        if (room->avoid) {
            p.setPen(QPen(QColor(200, 0, 0), 2));
            p.drawLine(r.topLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomLeft());
        }
        // Special exits as marks inside the box: up, down, and any other.
        QString marks;
        // Each mark appears at most once, in the order the exits first give it.
        for (const MapExit& exit : room->exits) {
            const Direction d = ParseDirection(exit.direction);
            if (d == Direction::Up && !marks.contains(QLatin1Char('^')))
                marks += QLatin1Char('^');
            else if (d == Direction::Down && !marks.contains(QLatin1Char('v')))
                marks += QLatin1Char('v');
            else if ((d == Direction::In || d == Direction::Out || d == Direction::Other) &&
                     !marks.contains(QLatin1Char('*')))
                marks += QLatin1Char('*');
        }
        // Marks are drawn only once the box is at least 10 px, which is from cell 17 on (0.6*17 =
        // 10.2).
        if (!marks.isEmpty() && box >= 10) {
            p.setPen(line);
            p.drawText(r, Qt::AlignCenter, marks);
        }
        // The current-room frame sits 3 px outside the box and the selection frame 6 px outside,
        // so both show on the same room.
        if (room->id == m_map->Current()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(230, 180, 0), 3));
            p.drawRect(r.adjusted(-3, -3, 3, 3));
        }
        if (room->id == m_selected) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(palette().highlight().color(), 2, Qt::DotLine));
            p.drawRect(r.adjusted(-6, -6, 6, 6));
        }
    }
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    // One zoom step per wheel event, whatever the size of the delta.
    zoomBy(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
}

// Only records where a drag would start. Whether it becomes a drag is decided in mouseMoveEvent.
void MapCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_dragFrom = event->position().toPoint();
    m_dragCentre = m_centre;
    m_dragging = false;
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint moved = event->position().toPoint() - m_dragFrom;
    // Moves under 4 px (Manhattan distance) are not a drag yet, so a slightly shaky click still
    // selects a room. Once dragging, every move pans.
    if (!m_dragging && moved.manhattanLength() < 4)
        return;
    m_dragging = true;
    // Pixels divided by the cell size give grid units. The centre moves the opposite way so the
    // map follows the pointer: dragging 64 px right at cell 32 moves the centre 2 cells left.
    m_centre = m_dragCentre - QPointF(moved) / m_cell;
    update();
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // Selects only when no drag took place. A click on empty space keeps the current selection.
    if (event->button() == Qt::LeftButton && !m_dragging) {
        if (const RoomId id = roomAt(event->position()))
            select(id);
    }
    m_dragging = false;
}

// Selects before emitting roomActivated, so listeners see the activated room as the selection.
void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (const RoomId id = roomAt(event->position())) {
        select(id);
        emit roomActivated(id);
    }
}

void MapCanvas::keyPressEvent(QKeyEvent* event) {
    // A quarter of the widget's width in grid units, at least one: 400 px at cell 32 gives 3.125.
    const double step = std::max(1.0, width() / 4.0 / m_cell);
    switch (event->key()) {
    case Qt::Key_Left: m_centre.rx() -= step; break;
    case Qt::Key_Right: m_centre.rx() += step; break;
    case Qt::Key_Up: m_centre.ry() -= step; break;
    case Qt::Key_Down: m_centre.ry() += step; break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomBy(1); break;
    case Qt::Key_Minus: zoomBy(-1); break;
    case Qt::Key_Home:
        if (m_map)
            centreOn(m_map->Current());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_selected)
            emit roomActivated(m_selected);
        break;
    // Other keys go to QWidget and return without the repaint below.
    default: QWidget::keyPressEvent(event); return;
    }
    update();
}
