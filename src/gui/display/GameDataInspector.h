#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

class GameData;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// View -> Game Data: the game's data of one world window as a live tree
// (package, key, value), the last message of each name as it came, a
// filter, and copying. For players, and for people who write servers.
class GameDataInspector : public QDialog {
    Q_OBJECT
public:
    // `data` is asked each time the tree is rebuilt; it outlives the dialog
    // (the world window owns both).
    GameDataInspector(std::function<const GameData&()> data, QWidget* parent = nullptr);

    // The data changed: the tree follows shortly, once for a burst.
    void DataChanged();
    // Rebuilds at once.
    void Rebuild();

    QTreeWidget* tree() const { return m_tree; }
    QLineEdit* filter() const { return m_filter; }
    QPlainTextEdit* raw() const { return m_raw; }
    // The text Copy puts on the clipboard: the chosen row as "path = value",
    // or the shown raw message when no row is chosen.
    QString CopyText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyFilter();
    void showRaw();

    std::function<const GameData&()> m_data;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_filter = nullptr;
    QPlainTextEdit* m_raw = nullptr;
    QTimer m_refresh;
};
