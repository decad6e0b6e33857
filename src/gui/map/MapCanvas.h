#pragma once

#include "map/RoomMap.h"

#include <QPointF>
#include <QWidget>

#include <string>
#include <unordered_set>
#include <vector>

// Draws one area and level of a map: rooms as boxes, exits as lines, the
// current room highlighted and kept in view. Wheel and +/- zoom, dragging
// and the arrow keys pan, a click chooses a room and a double-click or
// Enter asks to walk there.
class MapCanvas : public QWidget {
    Q_OBJECT
public:
    explicit MapCanvas(QWidget* parent = nullptr);

    void setMap(const RoomMap* map);
    // The map changed: follows the current room into its area and level and
    // keeps it in view.
    void mapChanged();
    void setPath(const std::vector<RoomId>& rooms);

    const std::string& area() const { return m_area; }
    int level() const { return m_level; }
    void showArea(const std::string& area, int level);
    void setLevel(int level);
    RoomId selected() const { return m_selected; }
    void select(RoomId id);
    // Pixels a grid cell takes.
    int cellSize() const { return m_cell; }
    void zoomBy(int steps);
    QPointF centre() const { return m_centre; }
    void centreOn(RoomId id);
    // Where a room is drawn, and the room at a point (0: none).
    QPointF roomPoint(const MapRoom& room) const;
    RoomId roomAt(QPointF point) const;

signals:
    void roomSelected(RoomId id);
    void roomActivated(RoomId id);
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool shown(const MapRoom& room) const { return room.area == m_area && room.z == m_level; }

    const RoomMap* m_map = nullptr;
    std::string m_area;
    int m_level = 0;
    int m_cell = 32;
    QPointF m_centre; // the grid position at the widget's centre
    RoomId m_selected = 0;
    RoomId m_followed = 0; // the current room as last seen
    std::unordered_set<RoomId> m_path;
    QPoint m_dragFrom;
    QPointF m_dragCentre;
    bool m_dragging = false;
};
