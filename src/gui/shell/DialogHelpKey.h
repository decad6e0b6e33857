#pragma once

#include <QObject>

#include <functional>

class QWidget;

// F1 inside a dialog opens that dialog's help: what its Help button does,
// or else the topic the dialog was given with SetDialogHelp. In the main
// window F1 is a macro key, but a dialog is a window of its own, where that
// shortcut does not reach.
class DialogHelpKey : public QObject {
    Q_OBJECT
public:
    // Watches every key press of the application; showTopic opens a help
    // topic (the program's user interface's showHelp).
    explicit DialogHelpKey(std::function<void(int)> showTopic, QObject* parent = nullptr);

    // The help topic of a dialog without a Help button.
    static void SetDialogHelp(QWidget* dialog, int topic);
    // The topic F1 opens in a dialog without a Help button, or -1.
    static int TopicOf(const QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(int)> m_showTopic;
};
