#pragma once

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QCheckBox;

// "Output window wrapping": where lines wrap and how. Each radio group
// exchanges the position of its checked button (0 or 1; -1 when none is
// checked); a value outside the group opens with neither button checked.
class CWrapDlg : public QDialog {
    Q_OBJECT
public:
    explicit CWrapDlg(QWidget* parent = nullptr);

    std::int32_t m_wrapToScreen = 0; // 0: "&80 columns", 1: "Wrap to &screen"
    std::int32_t m_wordWrap = 0;     // 0: "&Character", 1: "&Word"
    std::int32_t m_indentWrapped = 0;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QButtonGroup* m_screenGroup;
    QButtonGroup* m_wordGroup;
    QCheckBox* m_indentBox;
};
