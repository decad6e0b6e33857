/*
 * Builds the map window around a WorldMap: a MapCanvas, area and level pickers, a room search,
 * fields that mark the chosen room, a text view of the map, and the walking controls. WorldMap's
 * mapChanged signal drives refresh, which moves the canvas and then rebuilds the pickers, room
 * fields and text. Edits to a room go through the setters of m_map.map(), followed by
 * m_map.Changed(). Activating a room on the canvas, in the results list, or with Enter in the
 * search box calls WalkTo. say puts a sentence into the text view and passes it to the speak
 * callback.
 */
#include "map/MapWindow.h"

#include "map/MapCanvas.h"
#include "map/MapJson.h"
#include "map/MapText.h"
#include "map/WorldMap.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

MapWindow::MapWindow(WorldMap& map, std::function<void(const QString&)> speak, QWidget* parent)
    : QWidget(parent), m_map(map), m_speak(std::move(speak)) {
    setWindowTitle(QStringLiteral("Map"));
    m_canvas = new MapCanvas(this);
    // Set before the refresh that ends the constructor, so the first refresh can already follow
    // the current room.
    m_canvas->setMap(&m_map.map());

    m_areas = new QComboBox(this);
    m_areas->setAccessibleName(QStringLiteral("Area"));
    m_level = new QSpinBox(this);
    m_level->setRange(-RoomLimits::kMaxCoordinate, RoomLimits::kMaxCoordinate);
    m_level->setAccessibleName(QStringLiteral("Level"));
    m_find = new QLineEdit(this);
    m_find->setPlaceholderText(QStringLiteral("Room name or number"));
    m_find->setAccessibleName(QStringLiteral("Find room"));
    auto* top = new QHBoxLayout;
    auto* areaLabel = new QLabel(QStringLiteral("&Area:"), this);
    areaLabel->setBuddy(m_areas);
    auto* levelLabel = new QLabel(QStringLiteral("&Level:"), this);
    levelLabel->setBuddy(m_level);
    auto* findLabel = new QLabel(QStringLiteral("&Find:"), this);
    findLabel->setBuddy(m_find);
    top->addWidget(areaLabel);
    top->addWidget(m_areas, 1);
    top->addWidget(levelLabel);
    top->addWidget(m_level);
    top->addWidget(findLabel);
    top->addWidget(m_find, 1);

    m_results = new QListWidget(this);
    m_results->setAccessibleName(QStringLiteral("Rooms found"));
    m_room = new QLabel(this);
    m_room->setWordWrap(true);
    m_note = new QLineEdit(this);
    m_note->setAccessibleName(QStringLiteral("Note"));
    m_colour = new QPushButton(QStringLiteral("C&olour..."), this);
    m_avoid = new QCheckBox(QStringLiteral("A&void"), this);
    m_slow = new QCheckBox(QStringLiteral("&Slow"), this);
    auto* marks = new QFormLayout;
    marks->addRow(m_room);
    marks->addRow(QStringLiteral("&Note:"), m_note);
    auto* flags = new QHBoxLayout;
    flags->addWidget(m_colour);
    flags->addWidget(m_avoid);
    flags->addWidget(m_slow);
    marks->addRow(flags);

    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setAccessibleName(QStringLiteral("Map as text"));
    m_text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(m_results, 1);
    sideLayout->addLayout(marks);
    sideLayout->addWidget(m_text, 2);
    auto* split = new QSplitter(this);
    split->addWidget(m_canvas);
    split->addWidget(side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    m_pace = new QSpinBox(this);
    m_pace->setRange(0, 10000);
    m_pace->setSingleStep(100);
    m_pace->setSuffix(QStringLiteral(" ms"));
    m_pace->setValue(m_map.PaceMs());
    m_pace->setAccessibleName(QStringLiteral("Walking pace"));
    m_asSpeedwalk = new QCheckBox(QStringLiteral("Walk as one s&peedwalk"), this);
    m_asSpeedwalk->setChecked(m_map.WalkAsSpeedwalk());
    m_asSpeedwalk->setToolTip(QStringLiteral("Needs speedwalking on (Options, Speed walk)"));
    m_walkState = new QLabel(this);
    auto* stop = new QPushButton(QStringLiteral("S&top"), this);
    auto* exportButton = new QPushButton(QStringLiteral("&Export..."), this);
    auto* importButton = new QPushButton(QStringLiteral("&Import..."), this);
    auto* bottom = new QHBoxLayout;
    auto* paceLabel = new QLabel(QStringLiteral("&Pace:"), this);
    paceLabel->setBuddy(m_pace);
    bottom->addWidget(paceLabel);
    bottom->addWidget(m_pace);
    bottom->addWidget(m_asSpeedwalk);
    bottom->addWidget(stop);
    bottom->addWidget(m_walkState, 1);
    bottom->addWidget(exportButton);
    bottom->addWidget(importButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    connect(&m_map, &WorldMap::mapChanged, this, &MapWindow::refresh);
    // Highlights the rooms of the walk on the canvas and shows the status line only while a walk
    // is running.
    connect(&m_map, &WorldMap::walkChanged, this, [this] {
        m_canvas->setPath(m_map.WalkRooms());
        m_walkState->setText(m_map.IsWalking() ? QStringLiteral("Walking; Escape stops.") : QString());
    });
    connect(m_canvas, &MapCanvas::roomActivated, this, &MapWindow::WalkTo);
    // A new selection changes the room fields and the path line of the text view.
    connect(m_canvas, &MapCanvas::roomSelected, this, [this] {
        refreshRoom();
        refreshText();
    });
    // The blockers stop the combo box and spin box from running their own handlers while they copy
    // the canvas. Otherwise those handlers would call showArea or setLevel back, which emits
    // viewChanged again.
    connect(m_canvas, &MapCanvas::viewChanged, this, [this] {
        const QSignalBlocker a(m_areas), l(m_level);
        m_areas->setCurrentIndex(m_areas->findData(QString::fromStdString(m_canvas->area())));
        m_level->setValue(m_canvas->level());
    });
    // activated fires only on user choice, so the setCurrentIndex calls in refreshAreas and the
    // viewChanged handler never move the view.
    connect(m_areas, &QComboBox::activated, this, [this](int index) {
        m_canvas->showArea(m_areas->itemData(index).toString().toStdString(), m_canvas->level());
    });
    // valueChanged also fires when the value is set from code, which is why those calls are made
    // under a QSignalBlocker.
    connect(m_level, &QSpinBox::valueChanged, this, [this](int z) { m_canvas->setLevel(z); });
    connect(m_find, &QLineEdit::textChanged, this, &MapWindow::find);
    // Enter in the search box walks to the first room found. Nothing happens when the list is
    // empty.
    connect(m_find, &QLineEdit::returnPressed, this, [this] {
        if (m_results->count() > 0)
            WalkTo(m_results->item(0)->data(Qt::UserRole).toLongLong());
    });
    // item is null when find clears the list.
    connect(m_results, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            m_canvas->select(item->data(Qt::UserRole).toLongLong());
    });
    connect(m_results, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        WalkTo(item->data(Qt::UserRole).toLongLong());
    });
    // The note is compared after CleanMapText, so an unchanged note does not mark the map as
    // changed. Without a chosen room nothing is written.
    connect(m_note, &QLineEdit::editingFinished, this, [this] {
        const MapRoom* room = m_map.map().Find(m_canvas->selected());
        const std::string note = CleanMapText(m_note->text().toStdString(), 4096);
        if (room && room->note != note) {
            m_map.map().SetNote(room->id, note);
            m_map.Changed();
        }
    });
    // Changed() is called only when the setter reports that it did something.
    connect(m_avoid, &QCheckBox::toggled, this, [this](bool on) {
        if (m_map.map().SetAvoid(m_canvas->selected(), on))
            m_map.Changed();
    });
    connect(m_slow, &QCheckBox::toggled, this, [this](bool on) {
        if (m_map.map().SetSlow(m_canvas->selected(), on))
            m_map.Changed();
    });
    connect(m_colour, &QPushButton::clicked, this, &MapWindow::chooseColour);
    connect(m_pace, &QSpinBox::valueChanged, this, [this](int ms) { m_map.SetPaceMs(ms); });
    connect(m_asSpeedwalk, &QCheckBox::toggled, this, [this](bool on) { m_map.SetWalkAsSpeedwalk(on); });
    connect(stop, &QPushButton::clicked, &m_map, &WorldMap::StopWalking);
    connect(exportButton, &QPushButton::clicked, this, &MapWindow::exportMap);
    connect(importButton, &QPushButton::clicked, this, &MapWindow::importMap);

    // WindowShortcut makes these keys work while any child of the window has focus.
    auto key = [this](QKeySequence keys, void (MapWindow::*what)()) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, what);
    };
    key(QKeySequence(Qt::ALT | Qt::Key_W), &MapWindow::SayWhereAmI);
    key(QKeySequence(Qt::ALT | Qt::Key_X), &MapWindow::SayExits);
    key(QKeySequence(Qt::ALT | Qt::Key_R), &MapWindow::SayPath);

    // exportMap and importMap call these choosers and treat an empty path as a cancel.
    exportChooser = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export Map"), QString(),
                                            QStringLiteral("Maps (*.json)"));
    };
    importChooser = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Import Map"), QString(),
                                            QStringLiteral("Maps (*.json)"));
    };
    resize(900, 600);
    refresh();
}

// Escape is taken only while a walk runs. Otherwise it goes on to QWidget.
void MapWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_map.IsWalking()) {
        m_map.StopWalking();
        say(QStringLiteral("Walk stopped."));
        return;
    }
    QWidget::keyPressEvent(event);
}

// m_said is kept so that later calls to refreshText still show the last sentence spoken.
void MapWindow::say(const QString& text) {
    m_said = text;
    refreshText();
    if (m_speak)
        m_speak(text);
}

void MapWindow::SayWhereAmI() { say(MapText::WhereAmI(m_map.map())); }
void MapWindow::SayExits() { say(MapText::Exits(m_map.map())); }
// With nothing chosen, MapText::PathTo answers that no room is chosen when Find gives nothing for
// the id.
void MapWindow::SayPath() {
    const RoomId target = m_canvas->selected();
    say(MapText::PathTo(m_map.map(), target, m_map.PathTo(target)));
}

void MapWindow::WalkTo(RoomId id) {
    m_canvas->select(id);
    // When WorldMap::WalkTo returns false and the target is not where you stand, the no-way
    // sentence is spoken. Walking to the current room stays silent.
    if (!m_map.WalkTo(id) && id != m_map.map().Current())
        say(MapText::PathTo(m_map.map(), id, std::nullopt));
}

// The canvas goes first because mapChanged may switch its area and level, which refreshAreas then
// reads.
void MapWindow::refresh() {
    m_canvas->mapChanged();
    refreshAreas();
    refreshRoom();
    refreshText();
}

// The combo box is rebuilt under a blocker. Each item's data holds the raw area name, while the
// label shows "(no area)" for an empty name, together with the room count.
void MapWindow::refreshAreas() {
    const auto areas = m_map.map().Areas();
    const QSignalBlocker block(m_areas);
    m_areas->clear();
    for (const auto& [name, count] : areas) {
        const QString shown = name.empty() ? QStringLiteral("(no area)") : QString::fromStdString(name);
        m_areas->addItem(QStringLiteral("%1 (%2 rooms)").arg(shown).arg(count),
                         QString::fromStdString(name));
    }
    // findData gives -1 when the canvas's area has no item, which leaves the combo box with
    // nothing selected.
    m_areas->setCurrentIndex(m_areas->findData(QString::fromStdString(m_canvas->area())));
    const QSignalBlocker blockLevel(m_level);
    m_level->setValue(m_canvas->level());
}

// Without a chosen room the mark fields are disabled. The blockers stop setChecked from running
// the toggled handlers, which would write the values back to the map.
void MapWindow::refreshRoom() {
    const MapRoom* room = m_map.map().Find(m_canvas->selected());
    for (QWidget* w : {static_cast<QWidget*>(m_note), static_cast<QWidget*>(m_colour),
                       static_cast<QWidget*>(m_avoid), static_cast<QWidget*>(m_slow)})
        w->setEnabled(room != nullptr);
    const QSignalBlocker a(m_avoid), s(m_slow);
    m_room->setText(room ? MapText::RoomLabel(*room) : QStringLiteral("No room chosen."));
    // A note being typed is not overwritten while its field has focus.
    if (!m_note->hasFocus())
        m_note->setText(room ? QString::fromStdString(room->note) : QString());
    m_avoid->setChecked(room && room->avoid);
    m_slow->setChecked(room && room->slow);
}

// The path line appears only when the chosen room is not the current one. The text is replaced
// only when it differs, since setPlainText resets the cursor and selection in the view.
void MapWindow::refreshText() {
    const RoomMap& map = m_map.map();
    QStringList lines;
    lines << MapText::WhereAmI(map) << MapText::Exits(map);
    const RoomId chosen = m_canvas->selected();
    if (chosen && chosen != map.Current())
        lines << MapText::PathTo(map, chosen, m_map.PathTo(chosen));
    if (!m_said.isEmpty())
        lines << m_said;
    const QString text = lines.join(QLatin1Char('\n'));
    if (text != m_text->toPlainText())
        m_text->setPlainText(text);
}

// The list is rebuilt on every change to the text. Each item stores its room id under Qt::UserRole
// as a qlonglong, which the handlers above read back.
void MapWindow::find() {
    m_results->clear();
    const RoomMap& map = m_map.map();
    for (RoomId id : map.Search(m_find->text().trimmed().toStdString())) {
        const MapRoom* room = map.Find(id);
        QString label = MapText::RoomLabel(*room);
        if (!room->area.empty())
            label += QStringLiteral(", ") + QString::fromStdString(room->area);
        auto* item = new QListWidgetItem(label, m_results);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(id));
    }
}

// Starts from white when the room has no colour. The colour is stored as QColor::name(), a
// "#rrggbb" string.
void MapWindow::chooseColour() {
    const MapRoom* room = m_map.map().Find(m_canvas->selected());
    if (!room)
        return;
    const QColor old = room->colour.empty() ? QColor(Qt::white) : QColor(QString::fromStdString(room->colour));
    const QColor chosen = QColorDialog::getColor(old, this, QStringLiteral("Room Colour"));
    // An invalid colour means the dialog was cancelled, so the room stays as it was.
    if (!chosen.isValid())
        return;
    m_map.map().SetColour(room->id, chosen.name().toStdString());
    m_map.Changed();
}

void MapWindow::exportMap() {
    const QString path = exportChooser ? exportChooser() : QString();
    if (path.isEmpty())
        return;
    m_map.Save();
    // An empty error string means the file was written. Anything else is shown as a warning.
    const std::string error = WriteMapFile(path.toStdString(), m_map.map());
    if (!error.empty())
        QMessageBox::warning(this, QStringLiteral("Tarn32"), QString::fromStdString(error));
}

// The map is replaced only when the file reads without error and the player confirms with Ok.
void MapWindow::importMap() {
    const QString path = importChooser ? importChooser() : QString();
    if (path.isEmpty())
        return;
    MapImport read = ReadMapFile(path.toStdString());
    if (!read.error.empty()) {
        // The map the player has stays as it is.
        QMessageBox::warning(this, QStringLiteral("Tarn32"), QString::fromStdString(read.error));
        return;
    }
    if (QMessageBox::question(this, QStringLiteral("Tarn32"),
                              QStringLiteral("Replace this world's map of %1 rooms with the %2 rooms "
                                             "of %3?")
                                  .arg(m_map.map().Size())
                                  .arg(read.rooms.size())
                                  .arg(path),
                              QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    m_map.Replace(std::move(read.rooms), read.current);
}
