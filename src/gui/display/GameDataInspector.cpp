/*
 * Builds the dialog's tree from the game data's JSON tree and keeps the reader's place across
 * rebuilds. A rebuild, when the dialog shows or when DataChanged comes while it is visible, first
 * asks the absent callback: a non-empty reason turns the stacked page to the label and clears the
 * tree and the raw pane. Otherwise it records the open rows and the current row as dotted paths,
 * builds every row anew, then reopens those paths, reselects the row, reapplies the filter and
 * refreshes the raw pane. Rows are found again only by walking their key text, never through kept
 * pointers.
 */
#include "display/GameDataInspector.h"

#include "gamedata/GameData.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Strings show without quotes; an object or array shows only its size, so an object of 3 keys
// reads "{3}" and an array of 5 reads "[5]"; numbers, booleans and null show as JSON, so 340 reads
// "340".
QString ValueText(const GameJson& v) {
    if (v.is_string())
        return FromUtf8(v.get<std::string>());
    if (v.is_object())
        return QStringLiteral("{%1}").arg(v.size());
    if (v.is_array())
        return QStringLiteral("[%1]").arg(v.size());
    return FromUtf8(v.dump());
}

// The dotted path of a row, from its own key and its parents'. Rows do not
// keep it: a deep tree would hold a long path in each of thousands of rows.
QString PathOf(const QTreeWidgetItem* item) {
    QStringList parts;
    for (; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(QLatin1Char('.'));
}

// Recurses through every level; array elements take their index as key, so a row's path can read
// "Room.Exits.0".
void AddChildren(QTreeWidgetItem* parent, const GameJson& value) {
    auto add = [&](const QString& key, const GameJson& child) {
        auto* item = new QTreeWidgetItem(parent, {key, ValueText(child)});
        if (child.is_structured())
            AddChildren(item, child);
    };
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            add(FromUtf8(it.key()), *it);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            add(QString::number(i), value[i]);
    }
}

// Shows the item when it or something below it matches; true when it does.
bool Filter(QTreeWidgetItem* item, const QString& text) {
    // An empty filter matches every row, so clearing the field shows the whole tree again.
    bool any = text.isEmpty() || item->text(0).contains(text, Qt::CaseInsensitive) ||
               item->text(1).contains(text, Qt::CaseInsensitive);
    const bool self = any;
    // Once a row matches, its children get an empty filter, so a matching package shows its whole
    // subtree. The recursive call stands before `|| any` so it runs for every child even after a
    // match; each child's hidden state must be set.
    for (int i = 0; i < item->childCount(); ++i)
        any = Filter(item->child(i), self ? QString() : text) || any;
    item->setHidden(!any);
    return any;
}

// Only open rows are remembered, and a closed row's children are not
// visited: their paths are built on the way down, never stored.
void Remember(QTreeWidgetItem* item, const QString& path, std::set<QString>& open) {
    // A new item starts closed, so a row that was never opened leaves nothing to record.
    if (!item->isExpanded())
        return;
    open.insert(path);
    for (int i = 0; i < item->childCount(); ++i)
        Remember(item->child(i), path + QLatin1Char('.') + item->child(i)->text(0), open);
}

void Restore(QTreeWidgetItem* item, const QString& path, const std::set<QString>& open,
             int depth) {
    // With nothing recorded (the first build, or every row closed), depth 0 and 1 open, so "Char"
    // and "Char.Vitals" show open and deeper rows stay closed.
    const bool expand = open.count(path) > 0 || (open.empty() && depth < 2);
    item->setExpanded(expand);
    if (!expand)
        return;
    for (int i = 0; i < item->childCount(); ++i)
        Restore(item->child(i), path + QLatin1Char('.') + item->child(i)->text(0), open,
                depth + 1);
}

// Walks one key per level and takes the first child whose key is equal; null when any key is gone,
// such as a row the new data no longer has.
QTreeWidgetItem* FindPath(QTreeWidget* tree, const QString& path) {
    const QStringList parts = path.split(QLatin1Char('.'));
    QTreeWidgetItem* item = nullptr;
    for (const QString& part : parts) {
        const int count = item ? item->childCount() : tree->topLevelItemCount();
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* child = item ? item->child(i) : tree->topLevelItem(i);
            if (child->text(0) == part)
                next = child;
        }
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

} // namespace

GameDataInspector::GameDataInspector(std::function<const GameData&()> data,
                                     std::function<QString()> absent, QWidget* parent)
    : QDialog(parent), m_data(std::move(data)), m_absent(std::move(absent)) {
    setWindowTitle(QStringLiteral("Game Data"));
    setObjectName(QStringLiteral("GameDataInspector"));
    resize(560, 480);
    auto* layout = new QVBoxLayout(this);
    auto* find = new QLabel(QStringLiteral("&Find:"), this);
    m_filter = new QLineEdit(this);
    m_filter->setClearButtonEnabled(true);
    find->setBuddy(m_filter);
    auto* top = new QHBoxLayout;
    top->addWidget(find);
    top->addWidget(m_filter, 1);
    layout->addLayout(top);

    // Page one holds the tree over the raw pane; page two holds the label that explains why there
    // is no data.
    m_pages = new QStackedWidget(this);
    auto* split = new QSplitter(Qt::Vertical, m_pages);
    m_split = split;
    m_tree = new QTreeWidget(split);
    m_tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    m_tree->setAccessibleName(QStringLiteral("Game data"));
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_raw = new QPlainTextEdit(split);
    m_raw->setReadOnly(true);
    m_raw->setAccessibleName(QStringLiteral("Last message"));
    m_raw->setPlaceholderText(QStringLiteral("The last message of the chosen package"));
    // The tree is what is read; the message as it came is a detail.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({360, 120});
    m_absentLabel = new QLabel(m_pages);
    m_absentLabel->setObjectName(QStringLiteral("GameDataAbsent"));
    m_absentLabel->setAlignment(Qt::AlignCenter);
    m_absentLabel->setWordWrap(true);
    // Plain text, so a reason holding markup characters shows exactly as given.
    m_absentLabel->setTextFormat(Qt::PlainText);
    // Tab focus lets a keyboard user reach the label and hear the reason.
    m_absentLabel->setFocusPolicy(Qt::TabFocus);
    m_pages->addWidget(split);
    m_pages->addWidget(m_absentLabel);
    layout->addWidget(m_pages, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    // The Close button reports rejected, which closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(CopyText()); });
    connect(m_filter, &QLineEdit::textChanged, this, &GameDataInspector::applyFilter);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &GameDataInspector::showRaw);
}

// DataChanged does nothing while the dialog is hidden, so each show rebuilds to catch up with what
// changed meanwhile.
void GameDataInspector::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Rebuild();
}

void GameDataInspector::DataChanged() {
    if (isVisible())
        Rebuild();
}

QString GameDataInspector::AbsentText() const {
    return m_pages->currentWidget() == m_absentLabel ? m_absentLabel->text() : QString();
}

void GameDataInspector::Rebuild() {
    const QString absent = m_absent ? m_absent() : QString();
    if (!absent.isEmpty()) {
        m_absentLabel->setText(absent);
        m_absentLabel->setAccessibleName(absent);
        m_pages->setCurrentWidget(m_absentLabel);
        m_tree->clear();
        m_raw->clear();
        return;
    }
    m_pages->setCurrentWidget(m_split);
    std::set<QString> open;
    // The open rows and the current row are read before clear(), which deletes every item they
    // live in.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        Remember(m_tree->topLevelItem(i), m_tree->topLevelItem(i)->text(0), open);
    const QString current = m_tree->currentItem() ? PathOf(m_tree->currentItem()) : QString();
    m_tree->clear();
    // AddChildren needs a parent item; this temporary root gathers the top-level rows, hands them
    // to the tree through takeChildren, and is deleted empty.
    auto* root = new QTreeWidgetItem;
    AddChildren(root, m_data().Tree());
    m_tree->addTopLevelItems(root->takeChildren());
    delete root;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        Restore(m_tree->topLevelItem(i), m_tree->topLevelItem(i)->text(0), open, 0);
    if (!current.isEmpty())
        if (QTreeWidgetItem* item = FindPath(m_tree, current))
            m_tree->setCurrentItem(item);
    // Run after the rows are restored so the new rows obey the text already in the field.
    applyFilter();
    // Refreshes the raw pane from the new messages whatever row ends up current, including none.
    showRaw();
}

void GameDataInspector::applyFilter() {
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        Filter(m_tree->topLevelItem(i), m_filter->text());
}

void GameDataInspector::showRaw() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) {
        m_raw->clear();
        return;
    }
    const QString path = PathOf(item);
    // The messages whose names lie on the chosen path: choosing "Char"
    // shows each of its messages, choosing "Char.Vitals.hp" its message.
    QStringList lines;
    for (const auto& [name, text] : m_data().RawMessages()) {
        // The dot in each prefix test keeps "Char.Vitalsx" from matching the path "Char.Vitals";
        // all three tests ignore case.
        const QString n = FromUtf8(name);
        if (n.compare(path, Qt::CaseInsensitive) == 0 ||
            n.startsWith(path + QLatin1Char('.'), Qt::CaseInsensitive) ||
            path.startsWith(n + QLatin1Char('.'), Qt::CaseInsensitive))
            lines << n + (text.empty() ? QString() : QLatin1Char(' ') + FromUtf8(text));
    }
    m_raw->setPlainText(lines.join(QLatin1Char('\n')));
}

// Looks the path up again in the live data; a string comes out without quotes, anything else as
// JSON, so an hp row copies as "Char.Vitals.hp = 340". With no row chosen, or a path the data no
// longer holds, it falls back to the raw pane's text.
QString GameDataInspector::CopyText() const {
    if (QTreeWidgetItem* item = m_tree->currentItem()) {
        const QString path = PathOf(item);
        if (const GameJson* v = m_data().Find(path.toStdString()))
            return path + QStringLiteral(" = ") +
                   (v->is_string() ? FromUtf8(v->get<std::string>()) : FromUtf8(v->dump()));
    }
    return m_raw->toPlainText();
}
