#pragma once

#include "editors/MacroTexts.h"

#include <QDialog>

#include <array>

class CMacroArray;
class QPlainTextEdit;
class UserInterface;

// The ten function-key texts of one macro set on one screen. OK stores all
// ten at once; Cancel, Escape and the close box store none.
class CMacroEditDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 10;

    CMacroEditDlg(QWidget* parent, CMacroArray& set, UserInterface& ui);

    void accept() override;

private:
    CMacroArray& m_set;
    UserInterface& m_ui;
    MacroTexts m_texts;
    std::array<QPlainTextEdit*, 10> m_boxes{};
};
