#pragma once

#include "editors/SpeedWalkListEditor.h"

#include <QDialog>

#include <string>

class CSpeedWalkArray;
class QLineEdit;
class QListWidget;
class UserInterface;

// Asks for one speedwalk's key (one character) and text.
class CSpeedWalkEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSpeedWalkEditDlg(QWidget* parent = nullptr);

    void setValues(const std::string& key, const std::string& text);
    std::string key() const { return m_key; }
    std::string text() const { return m_text; }

    void accept() override;

private:
    std::string m_key;
    std::string m_text;
    QLineEdit* m_keyBox;
    QLineEdit* m_textBox;
};

// Lists one speedwalk set and adds, edits and deletes its entries in place;
// OK and Cancel only close.
class CSpeedWalkListDlg : public QDialog {
    Q_OBJECT
public:
    CSpeedWalkListDlg(QWidget* parent, CSpeedWalkArray& set, UserInterface& ui);

private:
    void refill();
    void add();
    void edit();
    void remove();

    SpeedWalkListEditor m_editor;
    QListWidget* m_list;
};
