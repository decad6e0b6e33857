#pragma once

#include <QDialog>

#include <functional>

class GameData;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// View -> Game Data: the game's data of one world window as a live tree
// (package, key, value), the last message of each name as it came, a
// filter, and copying. For players, and for people who write servers.
class GameDataInspector : public QDialog {
    Q_OBJECT
public:
    // `data` is asked each time the tree is rebuilt; it outlives the dialog
    // (the world window owns both). `absent` says why there is no data to
    // show (game data off, not connected), or nothing when there is.
    GameDataInspector(std::function<const GameData&()> data,
                      std::function<QString()> absent = {}, QWidget* parent = nullptr);

    // The data changed: rebuilds at once when shown. The world window calls
    // it in the same refresh as the gauges bar, so both show the same values.
    void DataChanged();
    // Rebuilds at once.
    void Rebuild();

    QTreeWidget* tree() const { return m_tree; }
    QLineEdit* filter() const { return m_filter; }
    QPlainTextEdit* raw() const { return m_raw; }
    QSplitter* splitter() const { return m_split; }
    // What is shown instead of the tree when there is no data, empty when
    // the tree is shown.
    QString AbsentText() const;
    // The text Copy puts on the clipboard: the chosen row as "path = value",
    // or the shown raw message when no row is chosen.
    QString CopyText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyFilter();
    void showRaw();

    std::function<const GameData&()> m_data;
    std::function<QString()> m_absent;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_absentLabel = nullptr;
    QSplitter* m_split = nullptr;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_filter = nullptr;
    QPlainTextEdit* m_raw = nullptr;
};
