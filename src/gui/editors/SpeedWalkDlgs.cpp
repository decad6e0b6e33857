/*
 * Two speedwalk dialogs. CSpeedWalkEditDlg asks for a one-character key and a text.
 * CSpeedWalkListDlg shows one set's entries and runs add, edit and delete through its
 * SpeedWalkListEditor, which changes the set at once. The list dialog opens the edit dialog
 * modally, hands its key and text to the editor, and rebuilds the list from the editor's entries
 * after each change. A refused change leaves the list as it was.
 */
#include "editors/SpeedWalkDlgs.h"

#include "editors/EditorWidgets.h"
#include "model/Rules.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace editorwidgets;

CSpeedWalkEditDlg::CSpeedWalkEditDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Edit SpeedWalk String"));
    m_keyBox = new QLineEdit(this);
    // A key is one character, so the box takes no more than that.
    m_keyBox->setMaxLength(1);
    m_textBox = new QLineEdit(this);
    auto* ok = button(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = button(QStringLiteral("&Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Speed Walk &Key:"), m_keyBox);
    form->addRow(QStringLiteral("Speed Walk &Text:"), m_textBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    m_keyBox->setFocus();
}

// The values are stored as well as shown, so after Cancel key() and text() still return them.
void CSpeedWalkEditDlg::setValues(const std::string& key, const std::string& text) {
    m_key = key;
    m_text = text;
    m_keyBox->setText(fromLatin1(key));
    setLineText(m_textBox, text);
}

void CSpeedWalkEditDlg::accept() {
    m_key = toLatin1(m_keyBox->text());
    m_text = lineText(m_textBox);
    QDialog::accept();
}

// m_editor is built on the set before the body runs, so the refill at the end can already read its
// entries.
CSpeedWalkListDlg::CSpeedWalkListDlg(QWidget* parent, CSpeedWalkArray& set, UserInterface& ui)
    : QDialog(parent), m_editor(set, ui) {
    setWindowTitle(QStringLiteral("Edit Speedwalk List"));
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(QStringLiteral("Speedwalks"));
    // The list's letter, as every control has one.
    auto* listLabel = new QLabel(QStringLiteral("&Speedwalks"), this);
    listLabel->setBuddy(m_list);
    auto* help = button(QStringLiteral("&Help"), this);
    auto* add = button(QStringLiteral("&Add"), this);
    auto* edit = button(QStringLiteral("&Edit"), this);
    auto* del = button(QStringLiteral("&Delete"), this);
    auto* cancel = button(QStringLiteral("&Cancel"), this);
    auto* ok = button(QStringLiteral("&OK"), this);
    ok->setDefault(true);

    // The help button of this list has never had a topic; it does nothing.
    connect(add, &QPushButton::clicked, this, [this] { this->add(); });
    connect(edit, &QPushButton::clicked, this, [this] { this->edit(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { this->edit(); });
    connect(del, &QPushButton::clicked, this, [this] { remove(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QVBoxLayout;
    for (auto* b : {add, edit, del})
        buttons->addWidget(b);
    buttons->addStretch();
    for (auto* b : {help, ok, cancel})
        buttons->addWidget(b);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(listLabel);
    listColumn->addWidget(m_list, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(listColumn, 1);
    layout->addLayout(buttons);
    // Tab goes down the screen, not in the order the buttons were made.
    QWidget* order[] = {m_list, add, edit, del, help, ok, cancel};
    // Each pass links one widget to the next: the seven widgets give six links, from the list down
    // to Cancel.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    refill();
}

void CSpeedWalkListDlg::refill() {
    fillList(m_list, m_editor.Entries());
}

void CSpeedWalkListDlg::add() {
    CSpeedWalkEditDlg dlg(this);
    // After Cancel the list is still rebuilt. Only an entry the editor refuses skips the refill
    // and leaves the list untouched.
    if (dlg.exec() == QDialog::Accepted && !m_editor.AddEntry(dlg.key(), dlg.text()))
        return;
    refill();
}

void CSpeedWalkListDlg::edit() {
    // The selected line's text is looked up as an entry. If nothing is selected, or no walk is
    // found, the list is rebuilt from the set and no dialog opens.
    CSpeedWalk* walk = m_editor.WalkOfEntry(selectedLine(m_list));
    if (!walk) {
        refill();
        return;
    }
    CSpeedWalkEditDlg dlg(this);
    dlg.setValues(walk->GetName(), walk->m_text);
    // Cancel rebuilds the list. A refused edit returns before the refill.
    if (dlg.exec() == QDialog::Accepted && !m_editor.EditEntry(*walk, dlg.key(), dlg.text()))
        return;
    refill();
}

void CSpeedWalkListDlg::remove() {
    const std::string entry = selectedLine(m_list);
    // With nothing selected the line is empty and nothing is deleted.
    if (entry.empty())
        return;
    m_editor.DeleteEntry(entry);
    refill();
}
