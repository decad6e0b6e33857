/*
 * Gets a path and a format from a chooser function, builds the whole export in memory as plain
 * text or as HTML with the user's colours, and writes it in one go. A write failure is passed to
 * the user as the error text WriteWholeFile returns.
 */
#include "display/SaveScrollback.h"

#include "display/Colours.h"
#include "display/OutputBuffer.h"
#include "display/ScrollbackExport.h"
#include "base/UserInterface.h"

#include <QFileDialog>

ScrollbackFileChooser DesktopScrollbackChooser() {
    // The filter selected in the dialog comes back through chosen; it starts on plain text.
    return [](QWidget* parent) {
        const QString text = QStringLiteral("Plain text (*.txt)");
        const QString html = QStringLiteral("HTML with colours (*.html *.htm)");
        QString chosen = text;
        QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save Scroll-back"),
                                                    QString(), text + QStringLiteral(";;") + html,
                                                    &chosen);
        ScrollbackFileChoice choice;
        if (path.isEmpty())
            return choice;
        // A name ending in .html or .htm gives HTML whatever the filter. A name with no dot gets
        // the filter's ending: "log" becomes "log.txt" or "log.html".
        const bool htmlName = path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
                              path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive);
        choice.html = htmlName || chosen == html;
        if (!htmlName && !path.contains(QLatin1Char('.')))
            path += choice.html ? QStringLiteral(".html") : QStringLiteral(".txt");
        choice.path = path;
        return choice;
    };
}

void RunSaveScrollback(QWidget* parent, const OutputBuffer& buffer, const AppSettings& settings,
                       UserInterface& ui, const QString& title,
                       const ScrollbackFileChooser& choose) {
    const ScrollbackFileChoice choice = choose(parent);
    // An empty path means the dialog was cancelled; nothing is written and nothing is reported.
    if (choice.path.isEmpty())
        return;
    const CharacterSet charset = settings.m_characterSet;
    const std::string contents =
        choice.html ? ScrollbackHtml(buffer, charset,
                                     UserColours(settings.m_foreground, settings.m_background),
                                     title.toStdString())
                    : ScrollbackPlainText(buffer, charset);
    const std::string error = WriteWholeFile(choice.path.toStdString(), contents);
    if (!error.empty())
        ui.message(error);
}
