/*
 * Makes F1 in any dialog open help. An application-wide event filter catches unmodified F1 presses
 * and finds the window of the widget that got them. It then either clicks that dialog's visible,
 * enabled Help button or passes the dialog's topic to the showTopic callback. Topics come from a
 * dynamic property set by SetDialogHelp, falling back to a fixed list of dialogs that have no such
 * property.
 */
#include "shell/DialogHelpKey.h"

#include "shell/HelpViewer.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include <cstring>

namespace {

const char* const kHelpTopic = "tarnHelpTopic";

// Dialogs that are Qt's own, or built where no topic is handed to them: the
// file choosers and the font chooser, whoever opens them, and the windows
// of the connection and of the game data.
int builtInTopic(const QWidget* dialog) {
    if (dialog->inherits("QFileDialog"))
        return HelpViewer::Files;
    if (dialog->inherits("QFontDialog"))
        return HelpViewer::Font;
    // Matched on the exact class name, so a subclass of these two dialogs gets no topic here.
    const char* name = dialog->metaObject()->className();
    if (std::strcmp(name, "CCertificateDlg") == 0)
        return HelpViewer::Certificate;
    if (std::strcmp(name, "GameDataInspector") == 0)
        return HelpViewer::GameData;
    return -1;
}

} // namespace

DialogHelpKey::DialogHelpKey(std::function<void(int)> showTopic, QObject* parent)
    : QObject(parent), m_showTopic(std::move(showTopic)) {
    qApp->installEventFilter(this);
}

void DialogHelpKey::SetDialogHelp(QWidget* dialog, int topic) {
    dialog->setProperty(kHelpTopic, topic);
}

int DialogHelpKey::TopicOf(const QWidget* dialog) {
    const QVariant topic = dialog->property(kHelpTopic);
    return topic.isValid() ? topic.toInt() : builtInTopic(dialog);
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
        // findChildren also returns buttons inside child dialogs; the window test keeps only those
        // shown in this dialog. The caption is compared without its mnemonic ampersand, so "&Help"
        // matches.
        if (button->window() == dialog && button->isVisible() && button->isEnabled() &&
            button->text().remove(QLatin1Char('&')) == QLatin1String("Help")) {
            button->click();
            return true;
        }
    }
    const int topic = TopicOf(dialog);
    if (topic < 0 || !m_showTopic)
        return false;
    m_showTopic(topic);
    return true;
}
