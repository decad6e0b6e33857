#include "shell/WorldBar.h"

#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>

CWorldBar::CWorldBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CWorldBar"));
    QFont small = font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.85));
    setFont(small);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    m_list = new QListWidget(this);
    m_list->setSortingEnabled(false);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setAccessibleName(QStringLiteral("Connected Worlds"));
    layout->addWidget(m_list);
    // The list is rebuilt under the pointer; the row is read at once.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit entryChosen(m_list->row(item)); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit entryChosen(m_list->row(item)); });
}

void CWorldBar::SetEntries(const QStringList& entries, const QList<bool>& secure) {
    m_list->clear();
    m_list->addItems(entries);
    // The mark is a "*" or a space before the title; a reader says it.
    // The lock is as high as the text; while any entry has one, the others
    // keep its room empty so that the titles stay in line.
    const bool anySecure = secure.contains(true);
    const int side = m_list->fontMetrics().height();
    m_list->setIconSize(QSize(side, side));
    QPixmap blank(side, side);
    blank.fill(Qt::transparent);
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const QString text = item->text();
        const bool news = text.startsWith(QLatin1Char('*'));
        QString spoken = text.mid(1);
        if (anySecure)
            item->setIcon(QIcon(blank));
        if (i < secure.size() && secure[i]) {
            item->setIcon(QIcon(QStringLiteral(":/icons/secure.svg")));
            item->setData(Qt::UserRole, true);
            spoken += QStringLiteral(", secure");
        }
        item->setData(Qt::AccessibleTextRole,
                      news ? spoken + QStringLiteral(", new text") : spoken);
    }
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
}

bool CWorldBar::IsSecureEntry(int row) const {
    const QListWidgetItem* item = m_list->item(row);
    return item && item->data(Qt::UserRole).toBool();
}

QStringList CWorldBar::entries() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}
