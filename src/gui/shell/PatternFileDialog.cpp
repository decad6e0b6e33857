/*
 * Builds a file dialog from a FileChoice and keeps it open while the typed name holds '*' or '?'.
 * ChooseFile adds a loop for native dialogs that bypass accept(), reopening the chooser until it
 * is cancelled or returns a name with no wildcard.
 */
#include "shell/PatternFileDialog.h"

#include <QFileInfo>
#include <QLineEdit>

PatternFileDialog::PatternFileDialog(QWidget* parent, const FileChoice& choice)
    : QFileDialog(parent, choice.caption) {
    setAcceptMode(choice.mode);
    // Save takes any new name; Open takes only files that already exist.
    setFileMode(choice.mode == AcceptSave ? AnyFile : ExistingFile);
    setOptions(choice.options);
    if (!choice.filters.isEmpty())
        setNameFilters(choice.filters);
    if (!choice.defaultSuffix.isEmpty())
        setDefaultSuffix(choice.defaultSuffix);
    if (!choice.pattern.isEmpty())
        selectFile(choice.pattern);
}

bool PatternFileDialog::isPattern(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

void PatternFileDialog::accept() {
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && isPattern(QFileInfo(files.first()).fileName()))
        return;
    QFileDialog::accept();
}

QString ChooseFile(QWidget* parent, const FileChoice& choice) {
    // A desktop's own dialog does not call accept() above; it is asked again
    // rather than a file named after the pattern being returned.
    for (;;) {
        // Each round builds a fresh dialog, so the name box starts again at choice.pattern.
        PatternFileDialog dialog(parent, choice);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        const QString path = dialog.selectedFiles().first();
        if (!PatternFileDialog::isPattern(QFileInfo(path).fileName()))
            return path;
    }
}
