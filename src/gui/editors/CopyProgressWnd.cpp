#include "editors/CopyProgressWnd.h"

#include "shell/QtUserInterface.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CCopyProgressWnd::CCopyProgressWnd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("copyProgress"));
    setWindowTitle(QtUserInterface::caption());
    // Nothing else may take input while files are half copied.
    setWindowModality(Qt::ApplicationModal);
    m_file = new QLabel(this);
    m_bytes = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &CCopyProgressWnd::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_file);
    layout->addWidget(m_bytes);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

void CCopyProgressWnd::showCopy(std::string_view file, std::uint64_t done, std::uint64_t total) {
    m_file->setText(QStringLiteral("Copying %1")
                        .arg(QString::fromLatin1(file.data(), static_cast<qsizetype>(file.size()))));
    m_bytes->setText(QStringLiteral("%L1 of %L2 bytes").arg(done).arg(total));
    m_bar->setValue(total ? static_cast<int>(done * 1000 / total) : 1000);
    if (!isVisible()) {
        QDialog::show();
        if (parentWidget())
            move(parentWidget()->window()->geometry().center() - rect().center());
    }
}

void CCopyProgressWnd::reject() {
    // The copy stops at its next piece; the command then closes the window.
    m_cancelled = true;
}

PackCopyProgress::PackCopyProgress(QWidget* parent, UserInterface& ui)
    : m_parent(parent), m_ui(ui) {}

PackCopyProgress::~PackCopyProgress() { closeWindow(); }

CopyProgress PackCopyProgress::callback() {
    return [this](std::string_view file, std::uint64_t done, std::uint64_t total) {
        return step(file, done, total);
    };
}

bool PackCopyProgress::step(std::string_view file, std::uint64_t done, std::uint64_t total) {
    if (!m_running.isValid())
        m_running.start();
    if (m_window && m_window->cancelled())
        return false;
    if (!m_window && m_running.elapsed() >= kShowAfterMs && done < total)
        m_window = new CCopyProgressWnd(m_parent);
    if (m_window) {
        m_window->showCopy(file, done, total);
        // The window is modal: what the user does elsewhere is held back by
        // it, and a click on Cancel gets through.
        QApplication::processEvents();
        return !m_window->cancelled();
    }
    // Keep the screen painted, but no click may reach a window while the
    // copy holds the files.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

void PackCopyProgress::closeWindow() {
    delete m_window.data();
    // Should the copy go on after a message, its window comes back only after
    // the same pause as at the start.
    m_running.invalidate();
}

void PackCopyProgress::Forward::message(std::string_view text) {
    m_owner.closeWindow();
    m_owner.m_ui.message(text);
}

bool PackCopyProgress::Forward::askOkCancel(std::string_view text) {
    m_owner.closeWindow();
    return m_owner.m_ui.askOkCancel(text);
}

void PackCopyProgress::Forward::playSound(const std::string& path) { m_owner.m_ui.playSound(path); }
void PackCopyProgress::Forward::beep() { m_owner.m_ui.beep(); }
void PackCopyProgress::Forward::showHelp(int topic) { m_owner.m_ui.showHelp(topic); }
