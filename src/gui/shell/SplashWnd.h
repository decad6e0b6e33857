#pragma once

#include <QAbstractButton>
#include <QFrame>

// The program icon drawn large, framed, with a drop shadow. It is a disabled
// button that takes no input; it only paints.
class CBigIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CBigIconButton(QWidget* parent = nullptr);

    // Twice the standard icon size plus 8 pixels each way.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The start-up screen: a frameless window with a thin border, the enlarged
// icon at the left and a few lines about the program at the right. It takes
// no input of its own; start-up closes it after its time or at the first key
// or mouse press anywhere in the program.
class CSplashWnd : public QFrame {
    Q_OBJECT
public:
    // How long the screen stays up without input, in milliseconds.
    static constexpr int ShowMilliseconds = 5001;

    explicit CSplashWnd(QWidget* owner = nullptr);

    CBigIconButton* iconButton() const { return m_icon; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    CBigIconButton* m_icon;
};
