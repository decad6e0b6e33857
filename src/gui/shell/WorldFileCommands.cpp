/*
 * Runs the world window's Logging and Paste File commands, putting every file question through
 * WorldFileDialogs hooks so tests can answer in place of the desktop dialogs. Logging stops an
 * active log, or asks for a path and starts the log with a callback that puts the existing-file
 * question. Paste asks for a file, wraps send and show so they go quiet once the window is gone,
 * and reports progress in kibibytes to a delayed dialog whose Cancel ends the paste.
 */
#include "shell/WorldFileCommands.h"

#include "shell/FileExistsDlg.h"
#include "shell/PatternFileDialog.h"
#include "shell/QtUserInterface.h"

#include <QFileDialog>

#include <QPointer>
#include <QProgressDialog>
#include <algorithm>
#include <climits>

namespace {

// Progress is counted in kibibytes so that any file fits the dialog's int.
int Kib(std::uint64_t bytes) {
    // Example: a 5 GiB file is 5,242,880 KiB, far below INT_MAX; only files of about 2 TiB and
    // more clamp.
    return static_cast<int>(std::min<std::uint64_t>(bytes / 1024, INT_MAX));
}

} // namespace

WorldFileDialogs WorldFileDialogs::Desktop() {
    WorldFileDialogs d;
    d.chooseLogFile = [](QWidget* parent) {
        FileChoice choice;
        choice.mode = QFileDialog::AcceptSave;
        choice.caption = QStringLiteral("Log File");
        choice.pattern = QStringLiteral("*.log");
        choice.filters = {QStringLiteral("Log Files (*.log)"), QStringLiteral("All Files (*)")};
        choice.defaultSuffix = QStringLiteral("log");
        // An existing file is the "File already exists" dialog's question.
        choice.options = QFileDialog::DontConfirmOverwrite;
        return ChooseFile(parent, choice);
    };
    d.askExisting = [](QWidget* parent, const QString& path) {
        CFileExistsDlg dialog(parent);
        dialog.m_fileName = path;
        switch (dialog.exec()) {
        case CFileExistsDlg::Overwrite:
            return ExistingLogChoice::Overwrite;
        case CFileExistsDlg::Append:
            return ExistingLogChoice::Append;
        // Any other result, closing the dialog among them, counts as Cancel.
        default:
            return ExistingLogChoice::Cancel;
        }
    };
    d.choosePasteFile = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            QStringLiteral("All Files (*)"));
    };
    return d;
}

void RunLoggingCommand(QWidget* parent, WorldLog& log, UserInterface& ui,
                       const WorldFileDialogs& dialogs) {
    if (log.IsLogging()) {
        ui.notice(log.Stop());
        return;
    }
    const QString path = dialogs.chooseLogFile(parent);
    if (path.isEmpty())
        return;
    const auto message =
        log.Start(toLatin1(path), [&] { return dialogs.askExisting(parent, path); });
    if (!message)
        return;
    if (*message == LogText::Cancelled)
        ui.notice(*message);
    else
        ui.message(*message);
}

PasteResult RunPasteFileCommand(QWidget* parent, UserInterface& ui, const WorldFileDialogs& dialogs,
                                std::function<void(std::string_view)> send,
                                std::function<void(std::string_view)> show) {
    const QString path = dialogs.choosePasteFile(parent);
    if (path.isEmpty())
        return {};

    // The dialog lets events through while the paste runs, so the world
    // window may go away meanwhile; then the paste stops.
    QPointer<QWidget> owner(parent);
    QPointer<QProgressDialog> progress = new QProgressDialog(
        QStringLiteral("Pasting %1").arg(path), QStringLiteral("&Cancel"), 0, 1, parent);
    progress->setWindowTitle(QtUserInterface::caption());
    progress->setWindowModality(Qt::WindowModal);
    // Shown only when the paste looks like taking longer than this.
    progress->setMinimumDuration(700);
    // With both off, reaching the maximum neither hides nor resets the dialog, so it stays as it
    // is until it is deleted below.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);

    PasteTarget target;
    // QPointer becomes null when the parent widget is destroyed, so later pieces are dropped.
    target.send = [owner, send = std::move(send)](std::string_view piece) {
        if (owner)
            send(piece);
    };
    target.show = [owner, show = std::move(show)](std::string_view piece) {
        if (owner)
            show(piece);
    };
    std::uint64_t lastKib = 0;
    target.progress = [&](std::uint64_t done, std::uint64_t total) {
        // Updating the dialog lets the connection send meanwhile; do it once
        // per kibibyte, not once per line.
        if (progress && (done / 1024 != lastKib || done == total)) {
            lastKib = done / 1024;
            // The floor of 1 keeps a range for a file under 1 KiB, whose Kib total is 0.
            progress->setMaximum(std::max(1, Kib(total)));
            progress->setValue(Kib(done));
        }
        // Returning false stops the paste: the window is gone, the dialog was deleted, or Cancel
        // was pressed.
        return owner && progress && !progress->wasCanceled();
    };
    PasteResult result = PasteFile(toLatin1(path), target);
    // If the dialog was already destroyed with its parent, data() is null and the delete does
    // nothing.
    delete progress.data();
    if (!owner)
        return result;
    if (result.error)
        ui.message(*result.error);
    return result;
}
