#pragma once

#include <QWidget>

#include <array>
#include <string>

class QPushButton;

// The macro bar: ten buttons stacked from top to bottom, "F1" to "F10"
// beside them, each captioned with the start of its macro's text. A click
// asks the frame to send that macro. Neither the bar nor its buttons take the
// keyboard focus, so the focus stays where the user was typing.
class CMacroBar : public QWidget {
    Q_OBJECT
public:
    explicit CMacroBar(QWidget* parent = nullptr);

    void SetCaptions(const std::array<std::string, 10>& captions);
    void ClearCaptions();

    // Button n (1..10).
    QPushButton* button(int n) const { return m_buttons[static_cast<std::size_t>(n - 1)]; }
    // The caption as the core gave it (the button shows it with '&' doubled).
    QString caption(int n) const;

signals:
    void macroRequested(int n);

private:
    std::array<QPushButton*, 10> m_buttons{};
};
