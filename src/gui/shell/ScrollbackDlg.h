#pragma once

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QSpinBox;

// "Scroll-back": how many lines each world window keeps, whether
// scrolling back splits the window so the newest lines stay in sight, and
// whether lines that triggers gag still go into the log.
class ScrollbackDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFewestLines = 100;
    static constexpr int kMostLines = 1000000;

    explicit ScrollbackDlg(QWidget* parent = nullptr);

    std::int32_t m_lines = 500;
    std::int32_t m_split = 1;
    std::int32_t m_logGagged = 1;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* m_linesBox;
    QCheckBox* m_splitBox;
    QCheckBox* m_logGaggedBox;
};
