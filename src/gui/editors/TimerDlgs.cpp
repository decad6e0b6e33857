/*
 * Timer dialogs. CTimerEditDlg edits one TimerFields value: name, interval text, repeat or once,
 * commands and enabled. CTimerListDlg shows a set's timers through a TimerListEditor, which adds,
 * edits and deletes them in place. Add and Edit run the edit dialog in a loop: when the editor
 * refuses the fields, the same dialog opens again with what was typed, until the editor takes them
 * or the user cancels. After each change the list is rebuilt with signals blocked, and the row to
 * select is chosen by the caller.
 */
#include "editors/TimerDlgs.h"

#include "editors/EditorWidgets.h"
#include "model/Timer.h"
#include "shell/ShownText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace editorwidgets;

namespace {

// The explicit size makes the whole string convert, embedded null bytes included.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CTimerEditDlg::CTimerEditDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Edit Timer"));
    m_name = new QLineEdit(this);
    m_seconds = new QLineEdit(this);
    m_seconds->setAccessibleDescription(QStringLiteral("Seconds, from 0.1 to 86400"));
    m_repeat = new QRadioButton(QStringLiteral("&Repeat"), this);
    m_once = new QRadioButton(QStringLiteral("Only &once"), this);
    m_commands = multiLineBox(this);
    m_commands->setAccessibleDescription(
        QStringLiteral("One command a line, sent as if typed"));
    m_enabled = new QCheckBox(QStringLiteral("&Enabled"), this);
    auto* ok = button(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = button(QStringLiteral("&Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* kind = new QHBoxLayout;
    kind->addWidget(m_repeat);
    kind->addWidget(m_once);
    kind->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), m_name);
    form->addRow(QStringLiteral("&Interval (seconds):"), m_seconds);
    form->addRow(QString(), kind);
    form->addRow(QStringLiteral("Co&mmands:"), m_commands);
    form->addRow(QString(), m_enabled);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Default fields fill the boxes, so a fresh dialog shows them and fields() returns them even
    // after Cancel.
    setFields(TimerFields{});
    m_name->setFocus();
}

void CTimerEditDlg::setFields(const TimerFields& fields) {
    // Kept so that fields() after Cancel returns these, not whatever the boxes hold.
    m_fields = fields;
    m_name->setText(FromUtf8(fields.name));
    m_seconds->setText(FromUtf8(fields.seconds));
    // The two radios are set opposite each other, so exactly one of them is checked.
    m_repeat->setChecked(fields.repeat);
    m_once->setChecked(!fields.repeat);
    m_commands->setPlainText(FromUtf8(fields.commands));
    m_enabled->setChecked(fields.enabled);
}

void CTimerEditDlg::accept() {
    // Only the name is trimmed; the interval text goes on exactly as typed.
    m_fields.name = utf8Text(m_name->text().trimmed());
    m_fields.seconds = utf8Text(m_seconds->text());
    m_fields.repeat = m_repeat->isChecked();
    m_fields.commands = utf8Text(m_commands->toPlainText());
    m_fields.enabled = m_enabled->isChecked();
    QDialog::accept();
}

CTimerListDlg::CTimerListDlg(QWidget* parent, CTimerArray& set, UserInterface& ui)
    : QDialog(parent), m_editor(set, ui) {
    setWindowTitle(QStringLiteral("Edit Timers"));
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(QStringLiteral("Timers"));
    auto* listLabel = new QLabel(QStringLiteral("&Timers"), this);
    listLabel->setBuddy(m_list);
    auto* add = button(QStringLiteral("&Add"), this);
    auto* edit = button(QStringLiteral("&Edit"), this);
    auto* del = button(QStringLiteral("&Delete"), this);
    auto* cancel = button(QStringLiteral("&Cancel"), this);
    auto* ok = button(QStringLiteral("&OK"), this);
    ok->setDefault(true);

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
    for (auto* b : {ok, cancel})
        buttons->addWidget(b);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(listLabel);
    listColumn->addWidget(m_list, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(listColumn, 1);
    layout->addLayout(buttons);
    QWidget* order[] = {m_list, add, edit, del, ok, cancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Initial size only; the layout still governs the minimum.
    resize(520, 300);
    refill();
}

void CTimerListDlg::refill(int select) {
    // Blocks the list's signals while it is cleared and filled, so no change of current row
    // reaches other code.
    QSignalBlocker block(m_list);
    m_list->clear();
    for (const std::string& entry : m_editor.Entries())
        m_list->addItem(FromUtf8(entry));
    // A negative row leaves no current item, and the following line also clears any selection. For
    // example, refill(2) makes the third line current.
    m_list->setCurrentRow(select);
    if (select < 0)
        m_list->clearSelection();
}

void CTimerListDlg::add() {
    CTimerEditDlg dlg(this);
    TimerFields fields;
    // Cancel ends the loop with no change. On success, the row at the old count (one past the old
    // last row) is selected: with three timers, a new fourth one is row 3.
    while (dlg.exec() == QDialog::Accepted) {
        fields = dlg.fields();
        if (m_editor.Add(fields)) {
            refill(m_list->count());
            return;
        }
        // Refused: the dialog opens again with what was typed.
        dlg.setFields(fields);
    }
}

void CTimerListDlg::edit() {
    // With nothing selected, -1 is passed to TimerAt. A null timer ends the edit before any dialog
    // opens.
    const int line = hasSelection(m_list) ? m_list->currentRow() : -1;
    CTimer* timer = m_editor.TimerAt(line);
    if (!timer)
        return;
    CTimerEditDlg dlg(this);
    dlg.setFields(TimerListEditor::FieldsOf(*timer));
    // A refusal reopens the dialog with the typed fields. Success rebuilds the list with the same
    // row selected.
    while (dlg.exec() == QDialog::Accepted) {
        const TimerFields fields = dlg.fields();
        if (m_editor.Edit(*timer, fields)) {
            refill(line);
            return;
        }
        dlg.setFields(fields);
    }
}

void CTimerListDlg::remove() {
    const int line = hasSelection(m_list) ? m_list->currentRow() : -1;
    // The list is rebuilt, with nothing selected, only when Delete reports that it removed
    // something.
    if (m_editor.Delete(line))
        refill();
}
