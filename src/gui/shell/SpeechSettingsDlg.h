#pragma once

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QSpinBox;

// "Speech Settings": how the game is spoken with the screen reader setting
// on. The caller sets the members, runs the dialog and reads them back after
// OK; Cancel leaves them as they were.
class CSpeechSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSpeechSettingsDlg(QWidget* parent = nullptr);

    std::int32_t m_rate = 0;     // -100 to 100
    std::int32_t m_volume = 100; // -100 to 100
    std::int32_t m_speakInactive = 1;
    std::int32_t m_speakBackground = 0;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* m_rateBox;
    QSpinBox* m_volumeBox;
    QCheckBox* m_inactiveBox;
    QCheckBox* m_backgroundBox;
};
