#include "shell/QtUserInterface.h"

#include "shell/ShownText.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSoundEffect>
#include <QUrl>

QtUserInterface::QtUserInterface(QWidget* parent) : m_parent(parent) {}

QtUserInterface::~QtUserInterface() { delete m_player; }

QWidget* QtUserInterface::boxParent() const {
    // A box raised from a dialog is centred on that dialog, not on the main
    // window behind it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    return m_parent;
}

void QtUserInterface::message(std::string_view text) {
    QMessageBox::warning(boxParent(), caption(), shownText(text), QMessageBox::Ok);
}

void QtUserInterface::notice(std::string_view text) {
    QMessageBox::information(boxParent(), caption(), shownText(text), QMessageBox::Ok);
}

bool QtUserInterface::askOkCancel(std::string_view text) {
    return QMessageBox::question(boxParent(), caption(), shownText(text),
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

void QtUserInterface::playSound(const std::string& path) {
    // A sound path chosen in the editor is stored as the file system's
    // bytes; they name the file as they are.
    QString file = QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    if (!QFileInfo(file).isFile())
        return;
    if (!m_player)
        m_player = new QSoundEffect;
    // One player: starting a new sound cuts off the one still playing.
    m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    m_player->play();
}

void QtUserInterface::beep() { QApplication::beep(); }

void QtUserInterface::showHelp(int topic) {
    if (m_help)
        m_help(topic);
}
