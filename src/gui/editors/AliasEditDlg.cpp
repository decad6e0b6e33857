/*
 * A dialog over an AliasEditor: the alias list and the translation box show the editor's m_current
 * and m_translation. Every action first copies the box text into the editor, lets the editor act,
 * then refills the widgets from the editor's members, so the editor holds the state between steps.
 * Add, Rename and Delete share one path through run; the list's double-click and OK both end in
 * accept.
 */
#include "editors/AliasEditDlg.h"

#include "editors/EditorWidgets.h"
#include "model/Rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace editorwidgets;

CAliasEditDlg::CAliasEditDlg(QWidget* parent, CAliasArray& set, UserInterface& ui)
    : QDialog(parent), m_ui(ui), m_prompts(this), m_editor(set, ui, m_prompts) {
    setWindowTitle(QStringLiteral("Edit Aliases"));

    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(QStringLiteral("Aliases"));
    // The list's letter, as every control has one.
    auto* listLabel = new QLabel(QStringLiteral("A&liases"), this);
    listLabel->setBuddy(m_list);
    auto* label = new QLabel(QStringLiteral("Alias &Translation"), this);
    m_translation = multiLineBox(this);
    label->setBuddy(m_translation);
    auto* add = button(QStringLiteral("&Add"), this);
    auto* rename = button(QStringLiteral("&Rename"), this);
    auto* del = button(QStringLiteral("&Delete"), this);
    auto* help = button(QStringLiteral("&Help"), this);
    auto* ok = button(QStringLiteral("&OK"), this);
    ok->setDefault(true);

    auto* right = new QVBoxLayout;
    right->addWidget(label);
    right->addWidget(m_translation);
    auto* left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(m_list, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(rename);
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { selectionChanged(); });
    // This accept is the override below, so a double-click also stores the box text before
    // closing.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(add, &QPushButton::clicked, this, [this] { run(&AliasEditor::Add); });
    connect(rename, &QPushButton::clicked, this, [this] { run(&AliasEditor::Rename); });
    connect(del, &QPushButton::clicked, this, [this] { run(&AliasEditor::Delete); });
    connect(help, &QPushButton::clicked, this, [this] { m_ui.showHelp(kHelpTopic); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The editor fills its members first; only then can showMembers show them.
    m_editor.Refill();
    showMembers();
}

void CAliasEditDlg::showMembers() {
    fillList(m_list, m_editor.ListNames(), m_editor.m_current);
    setBoxText(m_translation, m_editor.m_translation);
}

void CAliasEditDlg::selectionChanged() {
    // With no current item, for instance while the list is empty, nothing is stored or switched.
    if (!m_list->currentItem())
        return;
    // The box text is stored under the alias that was selected before the editor switches; the box
    // then shows the new alias's translation.
    m_editor.m_translation = boxText(m_translation);
    m_editor.SelectionChanged(lineBytes(m_list->currentItem()));
    setBoxText(m_translation, m_editor.m_translation);
}

void CAliasEditDlg::run(bool (AliasEditor::*action)()) {
    m_editor.m_translation = boxText(m_translation);
    (m_editor.*action)();
    // The members hold what to show whether or not the set changed.
    showMembers();
}

void CAliasEditDlg::accept() {
    // The box text is taken before Ok, so an edit made without changing selection is not lost.
    m_editor.m_translation = boxText(m_translation);
    m_editor.Ok();
    QDialog::accept();
}
