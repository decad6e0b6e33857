#pragma once

#include <QObject>

// F1 inside a dialog does what the dialog's Help button does. In the main
// window F1 is a macro key, but a dialog is a window of its own, where that
// shortcut does not reach; without this, F1 there did nothing at all. A
// dialog without a Help button ignores the key.
class DialogHelpKey : public QObject {
    Q_OBJECT
public:
    // Watches every key press of the application.
    explicit DialogHelpKey(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
