/*
 * Shows the lines it is given, each decoded as UTF-8, as one item apiece in a list that allows
 * several rows to be selected. Copy puts every line on the clipboard, and Close accepts the
 * dialog. Focus goes to the list and its first row is made current, so reading starts at the top.
 */
#include "shell/ServerInfoDlg.h"

#include "shell/DialogHelpKey.h"
#include "shell/HelpViewer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CServerInfoDlg::CServerInfoDlg(QWidget* parent, const QString& world,
                               const std::vector<std::string>& lines)
    : QDialog(parent) {
    DialogHelpKey::SetDialogHelp(this, HelpViewer::ServerInfo);
    setWindowTitle(QStringLiteral("Server Information - ") + world);
    auto* label = new QLabel(QStringLiteral("&Information:"), this);
    m_list = new QListWidget(this);
    label->setBuddy(m_list);
    m_list->setAccessibleName(QStringLiteral("Server information"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Long lines (a certificate's names) wrap rather than hide.
    m_list->setWordWrap(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the horizontal scroll bar off, Adjust lays the items out again when the width changes,
    // so wrapped lines refit.
    m_list->setResizeMode(QListView::Adjust);
    for (const std::string& line : lines)
        m_list->addItem(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    // On an empty list there is no row 0, and no row becomes current.
    m_list->setCurrentRow(0);

    auto* copy = new QPushButton(QStringLiteral("&Copy"), this);
    // Turning off auto-default on Copy keeps Enter on Close, which is the default button.
    copy->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("C&lose"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(CopyText()); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(560, 420);
    m_list->setFocus();
}

QString CServerInfoDlg::CopyText() const {
    // The whole list: the first row is always current (and so selected) for
    // the screen reader, so "the selection" would be one line.
    QStringList text;
    for (int i = 0; i < m_list->count(); ++i)
        text << m_list->item(i)->text();
    // Rows "a" and "b" give "a\nb\n". An empty list gives just "\n".
    return text.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
