#pragma once

#include <QString>

#include <functional>

class QWidget;
class OutputBuffer;
class UserInterface;
struct AppSettings;

// Where File -> Save Scroll-back writes, and in which form: an empty path
// when the user cancelled. The desktop's is a save-file dialog whose filter
// (or the name's .html/.htm ending) picks HTML.
struct ScrollbackFileChoice {
    QString path;
    bool html = false;
};
using ScrollbackFileChooser = std::function<ScrollbackFileChoice(QWidget* parent)>;
ScrollbackFileChooser DesktopScrollbackChooser();

// Writes the stored lines of a window to the chosen file: plain text, or
// HTML with the colours as shown. A failure is told to the user; the
// scroll-back, the window and any log are left as they were.
void RunSaveScrollback(QWidget* parent, const OutputBuffer& buffer, const AppSettings& settings,
                       UserInterface& ui, const QString& title,
                       const ScrollbackFileChooser& choose);
