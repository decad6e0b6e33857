#include "shell/DialogHelpKey.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

DialogHelpKey::DialogHelpKey(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

bool DialogHelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !watched->isWidgetType())
        return false;
    auto* dialog = qobject_cast<QDialog*>(static_cast<QWidget*>(watched)->window());
    if (!dialog)
        return false;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->window() == dialog && button->isVisible() && button->isEnabled() &&
            button->text().remove(QLatin1Char('&')) == QLatin1String("Help")) {
            button->click();
            return true;
        }
    }
    return false;
}
