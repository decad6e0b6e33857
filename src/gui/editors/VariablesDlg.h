#pragma once

#include "editors/VariablesEditor.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class UserInterface;
class WorldVariables;

// Asks for one variable's name and value.
class CVariableEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit CVariableEditDlg(QWidget* parent = nullptr);
    void setValues(const std::string& name, const std::string& value);
    std::string name() const { return m_name; }
    std::string value() const { return m_value; }
    void accept() override;

private:
    std::string m_name;
    std::string m_value;
    QLineEdit* m_nameBox;
    QLineEdit* m_valueBox;
};

// The Variables window of one world: its variables by name, added, edited
// and deleted in place.
class CVariablesDlg : public QDialog {
    Q_OBJECT
public:
    CVariablesDlg(QWidget* parent, const QString& worldName, WorldVariables& variables,
                  UserInterface& ui);

    QListWidget* list() const { return m_list; }
    void add();
    void edit();
    void remove();

private:
    void refill(const std::string& select = {});

    VariablesEditor m_editor;
    QListWidget* m_list;
};
