#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QTimer>
#include <QWidget>

// The child button showing a caption; null when there is none.
template <typename Button = QAbstractButton>
Button* findButton(const QWidget* parent, const QString& text) {
    for (Button* button : parent->findChildren<Button*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Runs the dialog modally and, once it is up, lets `act` press its buttons;
// returns what exec() returned.
template <typename Action> int execAnd(QDialog& dialog, Action act) {
    QTimer::singleShot(0, &dialog, [&dialog, act] {
        act();
        // A dialog the action did not close must not hang the test.
        if (dialog.isVisible())
            dialog.done(-99);
    });
    return dialog.exec();
}
