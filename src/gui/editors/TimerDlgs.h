#pragma once

#include "editors/TimerListEditor.h"

#include <QDialog>

class CTimerArray;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class UserInterface;

// Asks for one timer: name, interval, once or repeating, commands, enabled.
class CTimerEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTimerEditDlg(QWidget* parent = nullptr);

    void setFields(const TimerFields& fields);
    TimerFields fields() const { return m_fields; }

    void accept() override;

private:
    TimerFields m_fields;
    QLineEdit* m_name;
    QLineEdit* m_seconds;
    QRadioButton* m_repeat;
    QRadioButton* m_once;
    QPlainTextEdit* m_commands;
    QCheckBox* m_enabled;
};

// Lists one timer set and adds, edits and deletes its timers in place; OK
// and Cancel only close, as in the speedwalk list.
class CTimerListDlg : public QDialog {
    Q_OBJECT
public:
    CTimerListDlg(QWidget* parent, CTimerArray& set, UserInterface& ui);

    QListWidget* list() const { return m_list; }

private:
    void refill(int select = -1);
    void add();
    void edit();
    void remove();

    TimerListEditor m_editor;
    QListWidget* m_list;
};
