#include "shell/MacroBar.h"

#include "shell/QtUserInterface.h"
#include "shell/ShownText.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// A caption shows the macro's characters as they are: no mnemonic from an
// '&', and line breaks of a multi-line macro as spaces so the button keeps
// one line.
QString ButtonText(const std::string& caption) {
    QString text = shownText(caption);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// What a screen reader says for a button: its key, then its caption
// ("F1: look"), or the key alone for an empty macro.
QString AccessibleName(int n, const std::string& caption) {
    QString name = QStringLiteral("F%1").arg(n);
    QString text = shownText(caption).simplified();
    if (!text.isEmpty())
        name += QStringLiteral(": ") + text;
    return name;
}

} // namespace

CMacroBar::CMacroBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CMacroBar"));
    setFocusPolicy(Qt::NoFocus);
    QFont small = font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.85));
    setFont(small);
    setAccessibleName(QStringLiteral("Macros"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    const int buttonWidth = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 12 + 12;
    for (int n = 1; n <= 10; ++n) {
        auto* label = new QLabel(QStringLiteral("F%1").arg(n), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("macro%1").arg(n));
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumWidth(buttonWidth);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, n] { emit macroRequested(n); });
        m_buttons[static_cast<std::size_t>(n - 1)] = button;
        grid->addWidget(label, n - 1, 0);
        grid->addWidget(button, n - 1, 1);
    }
    grid->setRowStretch(10, 1);

    // Should the focus land here anyway (a program asking for it, a
    // platform style), it goes straight back to the window that had it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!now || (now != this && !isAncestorOf(now)))
            return;
        if (old && old != this && !isAncestorOf(old)) {
            QPointer<QWidget> back(old);
            QMetaObject::invokeMethod(
                this,
                [back] {
                    if (back)
                        back->setFocus(Qt::OtherFocusReason);
                },
                Qt::QueuedConnection);
        }
    });
}

void CMacroBar::SetCaptions(const std::array<std::string, 10>& captions) {
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setText(ButtonText(captions[i]));
        m_buttons[i]->setProperty("caption", shownText(captions[i]));
        m_buttons[i]->setAccessibleName(AccessibleName(static_cast<int>(i) + 1, captions[i]));
    }
}

void CMacroBar::ClearCaptions() {
    SetCaptions({});
}

QString CMacroBar::caption(int n) const {
    return button(n)->property("caption").toString();
}
