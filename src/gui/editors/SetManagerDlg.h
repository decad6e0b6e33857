#pragma once

#include "editors/NameDlg.h"
#include "editors/SetManager.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class CSelArray;
class CSetList;
class CWorld;
class QListWidget;
class QPushButton;
class UserInterface;

// Shows the sets of one kind and lets the user pick one. In managing mode it
// also creates, copies, deletes and edits sets, at once and for good; in
// choosing mode it only picks.
class CSetManagerDlg : public QDialog {
    Q_OBJECT
public:
    // worlds may be null when no world can be using the sets (pack export).
    CSetManagerDlg(QWidget* parent, CSetList& sets, SetKind kind,
                   std::vector<std::shared_ptr<CWorld>>* worlds, UserInterface& ui);

    void setSelected(const std::string& name);
    void setCaption(const std::string& caption);
    void setChoosingMode(bool choosing);
    // The chosen set's name after the dialog closed (see the handlers for
    // what Cancel leaves here).
    std::string selected() const { return m_manager.m_selected; }

    void accept() override;

private:
    void takeSelection();
    void refill();
    void edit();

    UserInterface& m_ui;
    QtNamePrompts m_prompts;
    SetManager m_manager;
    QListWidget* m_list;
    QPushButton* m_edit;
    QPushButton* m_copy;
    QPushButton* m_new;
    QPushButton* m_delete;
    QPushButton* m_rename = nullptr;
    QPushButton* m_cancel;
};

// Opens the editor of the set's kind on it, modally.
void openSetEditor(QWidget* parent, CSelArray& set, SetKind kind, UserInterface& ui);

// Runs the set manager; returns the dialog's result and puts the selection
// into `selected` (which also carries the preselection in).
int runSetManager(QWidget* parent, CSetList& sets, SetKind kind,
                  std::vector<std::shared_ptr<CWorld>>* worlds, UserInterface& ui,
                  std::string& selected, const std::string& caption, bool choosingMode);
