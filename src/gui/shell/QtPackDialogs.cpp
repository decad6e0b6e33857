/*
 * Qt dialogs for the trigger pack steps: the pack's introduction, choosing a trigger set, choosing
 * a pack file to save or open, and confirming an overwrite. Each returns false or an empty
 * optional when the user backs out. Paths and texts cross between std::string and QString as
 * Latin-1.
 */
#include "shell/QtPackDialogs.h"

#include "editors/SetManagerDlg.h"
#include "model/SetList.h"
#include "shell/FileExistsDlg.h"
#include "shell/QtUserInterface.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Uses the view's size, so the bytes need not end in a null.
QString Text(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Pack files carry the extension in lower case on this platform.
const QString kPackFilter = QStringLiteral("Tarn Trigger Pack (*.tpk)");

} // namespace

bool QtPackDialogs::showIntroduction(const PackIntroduction& intro) {
    QMessageBox box(QMessageBox::Information, Text(intro.title),
                    Text(intro.text) + QStringLiteral("\n\n") + Text(intro.prompt),
                    QMessageBox::Ok | QMessageBox::Cancel, m_parent);
    QPushButton* help = box.addButton(QMessageBox::Help);
    // Help opens its page and leaves the question where it is.
    help->disconnect();
    // Capturing intro by reference holds because the box runs modally and ends before this method
    // returns.
    QObject::connect(help, &QPushButton::clicked, &box,
                     [this, &intro] { m_ui.showHelp(intro.helpTopic); });
    return box.exec() == QMessageBox::Ok;
}

std::optional<std::string> QtPackDialogs::chooseSet(std::string_view caption, const CSetList& sets,
                                                    int preselected) {
    std::string selected;
    // An out-of-range index, such as -1, leaves no set preselected.
    if (preselected >= 0 && preselected < sets.GetCount())
        selected = sets.GetAt(preselected)->m_name;
    // The choosing mode changes nothing in the list.
    const int result = runSetManager(m_parent, const_cast<CSetList&>(sets), SetKind::Trigger,
                                     nullptr, m_ui, selected, std::string(caption), true);
    // An accepted dialog with no set name still counts as no choice.
    if (result != QDialog::Accepted || selected.empty())
        return std::nullopt;
    return selected;
}

std::optional<std::string> QtPackDialogs::chooseSaveFile(const PackFileRequest&) {
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("tpk"));
    dialog.setNameFilter(kPackFilter);
    // "File already exists" asks instead.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return toLatin1(dialog.selectedFiles().first());
}

std::optional<std::string> QtPackDialogs::chooseOpenFile(const PackFileRequest&) {
    // Empty caption and directory leave the title and start folder to the dialog.
    const QString path = QFileDialog::getOpenFileName(m_parent, QString(), QString(), kPackFilter);
    if (path.isEmpty())
        return std::nullopt;
    return toLatin1(path);
}

bool QtPackDialogs::confirmOverwrite(const std::string& path) {
    CFileExistsDlg dialog(m_parent);
    dialog.m_fileName = fromLatin1(path);
    // Only Overwrite or not: appending to a pack is not offered.
    dialog.m_allowAppend = false;
    return dialog.exec() == CFileExistsDlg::Overwrite;
}
