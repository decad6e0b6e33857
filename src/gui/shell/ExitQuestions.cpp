/*
 * Puts up the modal questions around exit: whether to drop live connections, what to do after the
 * world list failed to save, and a file chooser for saving it elsewhere. Each runs its box with
 * exec() and maps the button clicked to a plain result.
 */
#include "shell/ExitQuestions.h"

#include "shell/PatternFileDialog.h"
#include "shell/QtUserInterface.h"
#include "shell/ShownText.h"

#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

bool AskToDisconnect(QWidget* parent, const std::string& question, const QString& goOn,
                     bool& askAgain) {
    QMessageBox box(QMessageBox::Question, QtUserInterface::caption(), shownText(question),
                    QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(goOn, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // A key pressed by mistake must not end the connections.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    auto* never = new QCheckBox(QStringLiteral("Do &not ask again"), &box);
    box.setCheckBox(never);
    box.exec();
    // Anything but the goOn button, Escape included, returns false, and askAgain is then left as
    // it was even if the box was ticked.
    if (box.clickedButton() != yes)
        return false;
    if (never->isChecked())
        askAgain = false;
    return true;
}

SaveFailureChoice AskAfterFailedSave(QWidget* parent, const std::string& failure) {
    QMessageBox box(QMessageBox::Warning, QtUserInterface::caption(),
                    shownText(SaveFailedQuestion(failure)), QMessageBox::NoButton, parent);
    QPushButton* retry = box.addButton(QMessageBox::Retry);
    QPushButton* saveAs = box.addButton(QStringLiteral("Save &As..."), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QMessageBox::Discard);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(retry);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == retry)
        return SaveFailureChoice::Retry;
    if (box.clickedButton() == saveAs)
        return SaveFailureChoice::SaveElsewhere;
    if (box.clickedButton() == discard)
        return SaveFailureChoice::Discard;
    // Escape ends here too, since Cancel is the escape button.
    return SaveFailureChoice::Cancel;
}

std::optional<std::string> ChooseWorldListElsewhere(QWidget* parent) {
    FileChoice choice;
    choice.mode = QFileDialog::AcceptSave;
    choice.caption = QStringLiteral("Save World List As");
    choice.pattern = QStringLiteral("*.mud");
    choice.filters = {QStringLiteral("World List (*.mud)")};
    choice.defaultSuffix = QStringLiteral("mud");
    const QString path = ChooseFile(parent, choice);
    if (path.isEmpty())
        return std::nullopt;
    // encodeName gives the path in the local file-system encoding, and the byte count is passed so
    // the string holds exactly those bytes.
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
