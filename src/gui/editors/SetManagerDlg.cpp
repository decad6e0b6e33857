/*
 * Lists the sets of one kind and either manages them or lets the user choose one. The buttons call
 * the set manager, which holds the chosen name in m_selected. Each handler that works on a line
 * first copies the list's selection into it, and after a change refill redraws the list and
 * reselects m_selected. Edit opens the matching editor through openSetEditor. runSetManager wraps
 * the whole dialog for callers, passing the selection in and back out.
 */
#include "editors/SetManagerDlg.h"

#include "editors/AliasEditDlg.h"
#include "editors/EditorWidgets.h"
#include "editors/MacroEditDlg.h"
#include "editors/SpeedWalkDlgs.h"
#include "editors/TimerDlgs.h"
#include "editors/TriggerEditDlg.h"
#include "model/Rules.h"
#include "model/SetList.h"
#include "model/Timer.h"
#include "model/Trigger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace editorwidgets;

CSetManagerDlg::CSetManagerDlg(QWidget* parent, CSetList& sets, SetKind kind,
                               std::vector<std::shared_ptr<CWorld>>* worlds, UserInterface& ui)
    : QDialog(parent), m_ui(ui), m_prompts(this), m_manager(sets, kind, worlds, ui, m_prompts) {
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(QStringLiteral("Sets"));
    // The list's letter, as every control has one.
    auto* listLabel = new QLabel(QStringLiteral("&Sets"), this);
    listLabel->setBuddy(m_list);
    auto* ok = button(QStringLiteral("&Ok"), this);
    ok->setDefault(true);
    m_edit = button(QStringLiteral("&Edit"), this);
    m_copy = button(QStringLiteral("&Copy"), this);
    m_new = button(QStringLiteral("&New"), this);
    m_delete = button(QStringLiteral("&Delete"), this);
    // Timer sets, which the world list file never held, can be renamed.
    m_rename = button(QStringLiteral("&Rename"), this);
    m_cancel = button(QStringLiteral("&Cancel"), this);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_edit, &QPushButton::clicked, this, [this] { edit(); });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        takeSelection();
        // The list is refilled only when the manager reports a change.
        if (m_manager.Copy())
            refill();
    });
    connect(m_new, &QPushButton::clicked, this, [this] {
        // New works without a selection, so the list's current line is not copied first.
        if (m_manager.New())
            refill();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        takeSelection();
        if (m_manager.Delete())
            refill();
    });
    connect(m_rename, &QPushButton::clicked, this, [this] {
        takeSelection();
        if (m_manager.Rename())
            refill();
    });
    // Cancel keeps what the last handler left in the selection.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click takes the line's bytes and closes through QDialog::accept, which skips the Ok
    // check done by accept below.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_manager.m_selected = lineBytes(item);
        QDialog::accept();
    });

    auto* buttons = new QVBoxLayout;
    for (auto* b : {ok, m_edit, m_copy, m_new, m_delete, m_rename, m_cancel})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(listLabel);
    listColumn->addWidget(m_list, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(listColumn, 1);
    layout->addLayout(buttons);

    // The dialog starts in managing mode; runSetManager switches the mode afterwards.
    setChoosingMode(false);
    refill();
}

void CSetManagerDlg::setSelected(const std::string& name) {
    m_manager.m_selected = name;
    refill();
}

void CSetManagerDlg::setCaption(const std::string& caption) {
    setWindowTitle(fromLatin1(caption));
}

void CSetManagerDlg::setChoosingMode(bool choosing) {
    for (auto* b : {m_delete, m_new, m_edit, m_copy})
        b->setVisible(!choosing);
    // Rename is shown only when managing timer sets.
    m_rename->setVisible(!choosing && m_manager.Kind() == SetKind::Timer);
    // In managing mode Escape and the close box still end the dialog as
    // Cancel; only the button is gone.
    m_cancel->setVisible(choosing);
}

void CSetManagerDlg::takeSelection() {
    // When no line is selected, the manager's selection becomes an empty string.
    m_manager.m_selected = selectedLine(m_list);
}

void CSetManagerDlg::refill() {
    // Selects m_selected's line by its exact bytes, else by NamesEqual, else no line.
    fillList(m_list, m_manager.ListNames(), m_manager.m_selected);
}

void CSetManagerDlg::edit() {
    takeSelection();
    // EditTarget gives null when there is nothing to edit, and the list is not refilled after the
    // editor closes.
    if (CSelArray* set = m_manager.EditTarget())
        openSetEditor(this, *set, m_manager.Kind(), m_ui);
}

void CSetManagerDlg::accept() {
    takeSelection();
    // When Ok refuses, the dialog stays open.
    if (m_manager.Ok())
        QDialog::accept();
}

void openSetEditor(QWidget* parent, CSelArray& set, SetKind kind, UserInterface& ui) {
    switch (kind) {
    case SetKind::Trigger: {
        // Each cast holds only when kind matches the set's real type.
        CTriggerEditDlg dlg(parent, static_cast<CTriggerArray&>(set), ui);
        // The editor's result is ignored; whether the edits are kept is up to the editor itself.
        dlg.exec();
        break;
    }
    case SetKind::Macro: {
        CMacroEditDlg dlg(parent, static_cast<CMacroArray&>(set), ui);
        dlg.exec();
        break;
    }
    case SetKind::Alias: {
        CAliasEditDlg dlg(parent, static_cast<CAliasArray&>(set), ui);
        dlg.exec();
        break;
    }
    case SetKind::SpeedWalk: {
        CSpeedWalkListDlg dlg(parent, static_cast<CSpeedWalkArray&>(set), ui);
        dlg.exec();
        break;
    }
    case SetKind::Timer: {
        CTimerListDlg dlg(parent, static_cast<CTimerArray&>(set), ui);
        dlg.exec();
        break;
    }
    }
}

int runSetManager(QWidget* parent, CSetList& sets, SetKind kind,
                  std::vector<std::shared_ptr<CWorld>>* worlds, UserInterface& ui,
                  std::string& selected, const std::string& caption, bool choosingMode) {
    CSetManagerDlg dlg(parent, sets, kind, worlds, ui);
    // setSelected refills the list with the caller's name selected, then setChoosingMode switches
    // the buttons.
    dlg.setSelected(selected);
    dlg.setCaption(caption);
    dlg.setChoosingMode(choosingMode);
    const int result = dlg.exec();
    // The selection is copied back whatever the result, so after Cancel the caller gets what the
    // last handler left.
    selected = dlg.selected();
    return result;
}
