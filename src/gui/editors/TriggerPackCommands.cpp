/*
 * Qt dialogs for trigger pack export and import. QtPackDialogs answers the pack code's questions:
 * an introduction with OK, Cancel and Help; choosing a trigger set through the set manager in
 * choosing mode; a save or open file; and whether to overwrite. Cancelling any of them gives false
 * or an empty optional. ExportSoundPack and ImportSoundPack pair these dialogs with a copy
 * progress window and run the pack code on the document's trigger sets. Paths cross into the pack
 * code as Latin-1 strings.
 */
#include "editors/TriggerPackCommands.h"

#include "editors/CopyProgressWnd.h"
#include "editors/SetManagerDlg.h"
#include "persistence/MudDoc.h"
#include "persistence/TriggerPack.h"
#include "shell/DialogButtons.h"
#include "shell/FileExistsDlg.h"
#include "shell/PatternFileDialog.h"
#include "shell/QtUserInterface.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The explicit length is used because a string_view need not end in a null byte.
QString qstr(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// "Tarn Trigger Pack (*.tpk) | *.tpk||" in the form the file dialog reads.
QString dialogFilter(const PackFileRequest&) { return QStringLiteral("Tarn Trigger Pack (*.tpk)"); }

// The request's initial name becomes the starting pattern, and the filter is the same for both
// modes.
FileChoice packFileChoice(const PackFileRequest& request, QFileDialog::AcceptMode mode) {
    FileChoice choice;
    choice.mode = mode;
    choice.pattern = qstr(request.initialName);
    choice.filters = {dialogFilter(request)};
    // The export asks its own question about a file already there, the one
    // without Append; the dialog must not ask first.
    if (mode == QFileDialog::AcceptSave)
        choice.options = QFileDialog::DontConfirmOverwrite;
    return choice;
}

QString withExtension(QString path, const PackFileRequest& request) {
    // The default extension is added only when the path has none. With a default extension of
    // "TPK", "songs" becomes "songs.tpk", while "songs.bak" is left as it is.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + qstr(request.defaultExtension).toLower();
    return path;
}

} // namespace

bool QtPackDialogs::showIntroduction(const PackIntroduction& intro) {
    QDialog dialog(m_parent);
    dialog.setWindowTitle(qstr(intro.title));
    auto* text = new QLabel(qstr(intro.text), &dialog);
    text->setWordWrap(true);
    auto* prompt = new QLabel(qstr(intro.prompt), &dialog);
    auto* ok = resultButton(&dialog, QStringLiteral("&OK"), QDialog::Accepted);
    auto* cancel = resultButton(&dialog, QStringLiteral("&Cancel"), QDialog::Rejected);
    auto* help = new QPushButton(QStringLiteral("&Help"), &dialog);
    // Help is not an auto-default button, so Enter still goes to OK.
    help->setAutoDefault(false);
    ok->setDefault(true);
    // The topic is copied out so the lambda captures an int rather than a reference into intro.
    const int topic = intro.helpTopic;
    QObject::connect(help, &QPushButton::clicked, &dialog, [this, topic] { m_ui.showHelp(topic); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(prompt);
    layout->addLayout(buttons);
    dialog.setMinimumWidth(420);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<std::string> QtPackDialogs::chooseSet(std::string_view caption, const CSetList& sets,
                                                    int preselected) {
    std::string selected;
    // A negative or too-large index leaves the name empty, so no set is preselected.
    if (preselected >= 0 && preselected < sets.GetCount())
        selected = sets.GetAt(preselected)->GetName();
    // Choosing mode never changes the list.
    auto& list = const_cast<CSetList&>(sets);
    // A null worlds list and choosing mode: the dialog only picks, and its selection comes back
    // through selected.
    if (runSetManager(m_parent, list, SetKind::Trigger, nullptr, m_ui, selected,
                      std::string(caption), true) != QDialog::Accepted)
        return std::nullopt;
    return selected;
}

std::optional<std::string> QtPackDialogs::chooseSaveFile(const PackFileRequest& request) {
    QString path = ChooseFile(m_parent, packFileChoice(request, QFileDialog::AcceptSave));
    if (path.isEmpty())
        return std::nullopt;
    // Only a saved file gets the default extension added; an opened path is returned as chosen.
    return toLatin1(withExtension(path, request));
}

std::optional<std::string> QtPackDialogs::chooseOpenFile(const PackFileRequest& request) {
    QString path = ChooseFile(m_parent, packFileChoice(request, QFileDialog::AcceptOpen));
    if (path.isEmpty())
        return std::nullopt;
    return toLatin1(path);
}

bool QtPackDialogs::confirmOverwrite(const std::string& path) {
    CFileExistsDlg dialog(m_parent);
    dialog.m_fileName = fromLatin1(path);
    // Append is not offered, so only Overwrite counts as yes.
    dialog.m_allowAppend = false;
    return dialog.exec() == CFileExistsDlg::Overwrite;
}

void ExportSoundPack(QWidget* parent, CMudDoc& doc, UserInterface& ui) {
    QtPackDialogs dialogs(parent, ui);
    PackCopyProgress progress(parent, ui);
    ExportTriggerPack(doc.m_triggerSets, dialogs, progress.ui(), progress.callback());
}

void ImportSoundPack(QWidget* parent, CMudDoc& doc, UserInterface& ui,
                     const std::string& soundsDirectory) {
    QtPackDialogs dialogs(parent, ui);
    PackCopyProgress progress(parent, ui);
    // The document is marked modified only when the import reports success.
    if (ImportTriggerPack(doc.m_triggerSets, soundsDirectory, dialogs, progress.ui(),
                          progress.callback()))
        doc.SetModifiedFlag();
}
