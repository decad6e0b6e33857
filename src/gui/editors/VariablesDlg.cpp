/*
 * Edits one world's variables through a VariablesEditor. The list dialog shows the editor's entry
 * lines, and a small name-and-value dialog collects input for add and edit. Each change goes to
 * the editor's Set or Delete. When Set refuses, the edit dialog opens again with what was typed;
 * on success the list is rebuilt with the changed name selected. Names and values pass between the
 * dialogs and the editor as UTF-8 std::string.
 */
#include "editors/VariablesDlg.h"

#include "editors/EditorWidgets.h"
#include "model/WorldVariables.h"
#include "shell/ShownText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace editorwidgets;

namespace {

// Passing the size reads exactly that many bytes, so no terminator is needed and embedded NUL
// bytes are kept.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CVariableEditDlg::CVariableEditDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Edit Variable"));
    m_nameBox = new QLineEdit(this);
    m_nameBox->setMaxLength(static_cast<int>(WorldVariables::kMaxNameLength));
    m_nameBox->setAccessibleDescription(QStringLiteral("Used in commands as @{v.name}"));
    m_valueBox = new QLineEdit(this);
    m_valueBox->setMaxLength(static_cast<int>(WorldVariables::kMaxValueLength));
    auto* ok = button(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = button(QStringLiteral("&Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), m_nameBox);
    form->addRow(QStringLiteral("&Value:"), m_valueBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    m_nameBox->setFocus();
}

// The members are set too, so name() and value() return these until accept overwrites them.
void CVariableEditDlg::setValues(const std::string& name, const std::string& value) {
    m_name = name;
    m_value = value;
    m_nameBox->setText(FromUtf8(name));
    m_valueBox->setText(FromUtf8(value));
}

void CVariableEditDlg::accept() {
    // Only the name is trimmed of surrounding whitespace; the value is kept as typed.
    m_name = utf8Text(m_nameBox->text().trimmed());
    m_value = utf8Text(m_valueBox->text());
    QDialog::accept();
}

CVariablesDlg::CVariablesDlg(QWidget* parent, const QString& worldName,
                             WorldVariables& variables, UserInterface& ui)
    : QDialog(parent), m_editor(variables, ui) {
    setWindowTitle(QStringLiteral("Variables - ") + worldName);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(QStringLiteral("Variables"));
    auto* listLabel = new QLabel(QStringLiteral("&Variables"), this);
    listLabel->setBuddy(m_list);
    auto* add = button(QStringLiteral("&Add"), this);
    auto* edit = button(QStringLiteral("&Edit"), this);
    auto* del = button(QStringLiteral("&Delete"), this);
    auto* close = button(QStringLiteral("C&lose"), this);
    close->setDefault(true);
    connect(add, &QPushButton::clicked, this, [this] { this->add(); });
    connect(edit, &QPushButton::clicked, this, [this] { this->edit(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { this->edit(); });
    connect(del, &QPushButton::clicked, this, [this] { remove(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QVBoxLayout;
    for (auto* b : {add, edit, del})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(listLabel);
    listColumn->addWidget(m_list, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(listColumn, 1);
    layout->addLayout(buttons);
    QWidget* order[] = {m_list, add, edit, del, close};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    resize(460, 300);
    refill();
}

void CVariablesDlg::refill(const std::string& select) {
    // Keeps clear and setCurrentRow from emitting the list's signals while it is rebuilt.
    QSignalBlocker block(m_list);
    m_list->clear();
    int row = -1;
    const auto entries = m_editor.Entries();
    // The row is matched by the editor's NameAt, not by the shown line. With select empty or
    // unmatched, row stays -1 and no line is current or selected.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        m_list->addItem(FromUtf8(entries[i]));
        if (!select.empty() && m_editor.NameAt(static_cast<int>(i)) == select)
            row = static_cast<int>(i);
    }
    m_list->setCurrentRow(row);
    if (row < 0)
        m_list->clearSelection();
}

void CVariablesDlg::add() {
    CVariableEditDlg dlg(this);
    while (dlg.exec() == QDialog::Accepted) {
        // Cancel or close ends the loop with nothing changed. When Set refuses, setValues refills
        // the boxes, so the dialog reopens showing what was typed. Here Set gets an empty first
        // argument, while edit passes the old name.
        if (m_editor.Set({}, dlg.name(), dlg.value())) {
            refill(dlg.name());
            return;
        }
        dlg.setValues(dlg.name(), dlg.value());
    }
}

void CVariablesDlg::edit() {
    // Nothing happens without a selection, or when the selected row yields an empty name.
    const std::string name =
        hasSelection(m_list) ? m_editor.NameAt(m_list->currentRow()) : std::string();
    if (name.empty())
        return;
    CVariableEditDlg dlg(this);
    const auto all = m_editor.Entries();
    // The value is cut from the entry line past the name and one more character; for the name
    // "hp", the value starts at offset 3 of the line.
    const std::string line = all[static_cast<std::size_t>(m_list->currentRow())];
    dlg.setValues(name, line.substr(name.size() + 1));
    while (dlg.exec() == QDialog::Accepted) {
        if (m_editor.Set(name, dlg.name(), dlg.value())) {
            refill(dlg.name());
            return;
        }
        dlg.setValues(dlg.name(), dlg.value());
    }
}

void CVariablesDlg::remove() {
    const std::string name =
        hasSelection(m_list) ? m_editor.NameAt(m_list->currentRow()) : std::string();
    // Delete is called even with an empty name when nothing is selected. refill runs only when
    // Delete reports a change, and then it leaves no line selected.
    if (m_editor.Delete(name))
        refill();
}
