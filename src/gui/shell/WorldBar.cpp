#include "shell/WorldBar.h"

#include <QListWidget>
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
    layout->addWidget(m_list);
    // The list is rebuilt under the pointer; the row is read at once.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit entryChosen(m_list->row(item)); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit entryChosen(m_list->row(item)); });
}

void CWorldBar::SetEntries(const QStringList& entries) {
    m_list->clear();
    m_list->addItems(entries);
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
}

QStringList CWorldBar::entries() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}
