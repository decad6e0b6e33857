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
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ValueText(const GameJson& v) {
    if (v.is_string())
        return FromUtf8(v.get<std::string>());
    if (v.is_object())
        return QStringLiteral("{%1}").arg(v.size());
    if (v.is_array())
        return QStringLiteral("[%1]").arg(v.size());
    return FromUtf8(v.dump());
}

constexpr int kPathRole = Qt::UserRole + 1;

void AddChildren(QTreeWidgetItem* parent, const GameJson& value, const QString& path) {
    auto add = [&](const QString& key, const GameJson& child) {
        auto* item = new QTreeWidgetItem(parent, {key, ValueText(child)});
        const QString childPath = path.isEmpty() ? key : path + QLatin1Char('.') + key;
        item->setData(0, kPathRole, childPath);
        if (child.is_structured())
            AddChildren(item, child, childPath);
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
    bool any = text.isEmpty() || item->text(0).contains(text, Qt::CaseInsensitive) ||
               item->text(1).contains(text, Qt::CaseInsensitive);
    const bool self = any;
    for (int i = 0; i < item->childCount(); ++i)
        any = Filter(item->child(i), self ? QString() : text) || any;
    item->setHidden(!any);
    return any;
}

void Remember(QTreeWidgetItem* item, std::set<QString>& open) {
    if (item->isExpanded())
        open.insert(item->data(0, kPathRole).toString());
    for (int i = 0; i < item->childCount(); ++i)
        Remember(item->child(i), open);
}

void Restore(QTreeWidgetItem* item, const std::set<QString>& open, int depth) {
    item->setExpanded(open.count(item->data(0, kPathRole).toString()) > 0 ||
                      (open.empty() && depth < 2));
    for (int i = 0; i < item->childCount(); ++i)
        Restore(item->child(i), open, depth + 1);
}

} // namespace

GameDataInspector::GameDataInspector(std::function<const GameData&()> data, QWidget* parent)
    : QDialog(parent), m_data(std::move(data)) {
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

    auto* split = new QSplitter(Qt::Vertical, this);
    m_tree = new QTreeWidget(split);
    m_tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    m_tree->setAccessibleName(QStringLiteral("Game data"));
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_raw = new QPlainTextEdit(split);
    m_raw->setReadOnly(true);
    m_raw->setAccessibleName(QStringLiteral("Last message"));
    m_raw->setPlaceholderText(QStringLiteral("The last message of the chosen package"));
    layout->addWidget(split, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(CopyText()); });
    connect(m_filter, &QLineEdit::textChanged, this, &GameDataInspector::applyFilter);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &GameDataInspector::showRaw);

    m_refresh.setSingleShot(true);
    m_refresh.setInterval(150);
    connect(&m_refresh, &QTimer::timeout, this, &GameDataInspector::Rebuild);
}

void GameDataInspector::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Rebuild();
}

void GameDataInspector::DataChanged() {
    if (isVisible() && !m_refresh.isActive())
        m_refresh.start();
}

void GameDataInspector::Rebuild() {
    std::set<QString> open;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        Remember(m_tree->topLevelItem(i), open);
    const QString current =
        m_tree->currentItem() ? m_tree->currentItem()->data(0, kPathRole).toString() : QString();
    m_tree->clear();
    auto* root = new QTreeWidgetItem;
    AddChildren(root, m_data().Tree(), QString());
    m_tree->addTopLevelItems(root->takeChildren());
    delete root;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        Restore(m_tree->topLevelItem(i), open, 0);
    if (!current.isEmpty()) {
        QTreeWidgetItemIterator it(m_tree);
        for (; *it; ++it)
            if ((*it)->data(0, kPathRole).toString() == current) {
                m_tree->setCurrentItem(*it);
                break;
            }
    }
    applyFilter();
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
    const QString path = item->data(0, kPathRole).toString();
    // The messages whose names lie on the chosen path: choosing "Char"
    // shows each of its messages, choosing "Char.Vitals.hp" its message.
    QStringList lines;
    for (const auto& [name, text] : m_data().RawMessages()) {
        const QString n = FromUtf8(name);
        if (n.compare(path, Qt::CaseInsensitive) == 0 ||
            n.startsWith(path + QLatin1Char('.'), Qt::CaseInsensitive) ||
            path.startsWith(n + QLatin1Char('.'), Qt::CaseInsensitive))
            lines << n + (text.empty() ? QString() : QLatin1Char(' ') + FromUtf8(text));
    }
    m_raw->setPlainText(lines.join(QLatin1Char('\n')));
}

QString GameDataInspector::CopyText() const {
    if (QTreeWidgetItem* item = m_tree->currentItem()) {
        const QString path = item->data(0, kPathRole).toString();
        if (const GameJson* v = m_data().Find(path.toStdString()))
            return path + QStringLiteral(" = ") +
                   (v->is_string() ? FromUtf8(v->get<std::string>()) : FromUtf8(v->dump()));
    }
    return m_raw->toPlainText();
}
