#pragma once

#include "gamedata/GameSummary.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;
class QProgressBar;

// The strip under a world window's output with a gauge for each value the
// game sends with its maximum (health, mana, moves ...) and the room's name
// and exits. Each gauge reads to a screen reader as its label and "340 of
// 400". Shows nothing, and takes no room, while the game sends no such data.
class GameDataBar : public QWidget {
    Q_OBJECT
public:
    explicit GameDataBar(QWidget* parent = nullptr);

    // Shows what the data holds now.
    void Refresh(const GameData& data);
    // There is something to show.
    bool HasContent() const { return !m_gauges.empty() || !m_room.name.empty() || !m_room.exits.empty(); }

    QList<QProgressBar*> gaugeWidgets() const;
    QLabel* roomLabel() const { return m_roomLabel; }

    // The colour of a gauge filled to value/max: green, then yellow below
    // half, red below a quarter.
    static QColor ColourFor(long long value, long long max);

private:
    // Sets the gauges that differ from `before`, and the room line when it
    // changed.
    void rebuild(const std::vector<Gauge>& before, bool roomChanged);

    QHBoxLayout* m_layout = nullptr;
    QLabel* m_roomLabel = nullptr;
    std::vector<QProgressBar*> m_bars;
    std::vector<Gauge> m_gauges;
    RoomSummary m_room;
};
