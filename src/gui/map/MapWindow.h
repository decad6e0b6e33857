#pragma once

#include "map/RoomMap.h"

#include <QWidget>

#include <functional>

class MapCanvas;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class WorldMap;

// The map window of one world: the drawn map with its area and level,
// finding rooms, the player's marks on the chosen room, walking, and the
// map as text for a screen reader.
class MapWindow : public QWidget {
    Q_OBJECT
public:
    // `speak` says a sentence through the client's voice where the player
    // has asked for one; the text view shows it either way.
    MapWindow(WorldMap& map, std::function<void(const QString&)> speak, QWidget* parent = nullptr);

    MapCanvas* canvas() const { return m_canvas; }
    QPlainTextEdit* textView() const { return m_text; }
    QLineEdit* findBox() const { return m_find; }
    QListWidget* findResults() const { return m_results; }
    QLineEdit* noteBox() const { return m_note; }
    QCheckBox* avoidBox() const { return m_avoid; }
    QCheckBox* slowBox() const { return m_slow; }
    QSpinBox* paceBox() const { return m_pace; }
    QComboBox* areaBox() const { return m_areas; }
    QSpinBox* levelBox() const { return m_level; }

    // The keys' sentences: where am I, the exits, the path to the chosen room.
    void SayWhereAmI();
    void SayExits();
    void SayPath();
    // Walks to a room, saying why not when no way is known.
    void WalkTo(RoomId id);

    // File choosers of Export and Import (the desktop's by default).
    std::function<QString()> exportChooser;
    std::function<QString()> importChooser;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void refreshAreas();
    void refreshRoom();
    void refreshText();
    void find();
    void chooseColour();
    void exportMap();
    void importMap();
    void say(const QString& text);

    WorldMap& m_map;
    std::function<void(const QString&)> m_speak;
    MapCanvas* m_canvas;
    QComboBox* m_areas;
    QSpinBox* m_level;
    QLineEdit* m_find;
    QListWidget* m_results;
    QLabel* m_room;
    QLineEdit* m_note;
    QPushButton* m_colour;
    QCheckBox* m_avoid;
    QCheckBox* m_slow;
    QSpinBox* m_pace;
    QCheckBox* m_asSpeedwalk;
    QLabel* m_walkState;
    QPlainTextEdit* m_text;
    QString m_said;
};
