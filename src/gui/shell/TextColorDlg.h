#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class CColorCombo;

// "Change Text Color": text and background colour, each picked from the 16
// colours of the colour table. A colour that is not one of the 16 opens with
// its list unselected and is kept unless the user picks another.
class CTextColorDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTextColorDlg(QWidget* parent = nullptr);

    // The colours offered, in table order (0x00BBGGRR).
    static const std::array<std::uint32_t, 16>& colours();

    std::uint32_t m_background = 0;
    std::uint32_t m_foreground = 0;
    // Selected positions of the two lists after OK; -1 for no selection.
    std::int32_t m_textPosition = -1;
    std::int32_t m_backgroundPosition = -1;

    CColorCombo* textCombo() const { return m_textCombo; }
    CColorCombo* backgroundCombo() const { return m_backgroundCombo; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CColorCombo* m_textCombo;
    CColorCombo* m_backgroundCombo;
};
