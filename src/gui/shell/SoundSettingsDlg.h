#pragma once

#include <QDialog>

#include <cstdint>

class QCheckBox;

// "TARN Sound Settings": the three sound switches. The caller sets the
// members, runs the dialog and reads them back after OK; Cancel leaves them
// as they were.
class CSoundSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSoundSettingsDlg(QWidget* parent = nullptr);

    std::int32_t m_bellSound = 0;
    std::int32_t m_triggerSounds = 0;
    std::int32_t m_connectSound = 0;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* m_bellBox;
    QCheckBox* m_triggerBox;
    QCheckBox* m_connectBox;
};
