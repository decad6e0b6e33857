/*
 * Builds the About dialog: program name and version, a one-line description, the system line, and
 * figures for memory and for free disk space at the start-up directory. The two figure labels are
 * kept as members so diskSpaceText and memoryText can read back what is shown.
 */
#include "shell/AboutDlg.h"

#include "shell/DialogHelpKey.h"
#include "shell/HelpViewer.h"
#include "shell/QtUserInterface.h"
#include "shell/SystemInfo.h"
#include "shell/TarnIcons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent, QString startupDirectory) : QDialog(parent) {
    DialogHelpKey::SetDialogHelp(this, HelpViewer::About);
    setWindowTitle(QStringLiteral("About Tarn32"));
    // An empty directory falls back to the current directory, which is then where free disk space
    // is measured.
    if (startupDirectory.isEmpty())
        startupDirectory = QDir::currentPath();

    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* text = new QVBoxLayout;
    QString title = QStringLiteral("Tarn32 MUD client");
    // The version is appended only when the application has one set, so the title never ends with
    // an empty "version".
    if (!QCoreApplication::applicationVersion().isEmpty())
        title += QStringLiteral(", version ") + QCoreApplication::applicationVersion();
    const QString lines[] = {
        title,
        QStringLiteral("Worlds, triggers, aliases, macros and speedwalks for text games."),
        // What the program runs on: the distribution and the Qt beneath it.
        QString::fromStdString(SystemLine(DistributionName(ReadOsRelease()), qVersion())),
    };
    for (const QString& line : lines)
        text->addWidget(new QLabel(line, this));

    std::optional<std::uint64_t> memory = TotalMemoryKB();
    // A memory figure that cannot be read shows "Unavailable" instead of a number.
    m_memory =
        new QLabel(memory ? fromLatin1(MemoryText(*memory)) : QStringLiteral("Unavailable"), this);
    std::optional<DiskSpace> disk =
        FreeDiskSpace(QFile::encodeName(startupDirectory).toStdString());
    m_diskSpace = new QLabel(QFile::decodeName(DiskSpaceText(disk).c_str()), this);
    // The object names let the two labels be found by name.
    m_memory->setObjectName(QStringLiteral("memory"));
    m_diskSpace->setObjectName(QStringLiteral("diskSpace"));
    auto* figures = new QFormLayout;
    figures->addRow(QStringLiteral("Disk Space Free:"), m_diskSpace);
    figures->addRow(QStringLiteral("Free Memory:"), m_memory);
    text->addLayout(figures);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    // The stretch factor gives the text column all the spare width, so the icon keeps its size.
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

QString CAboutDlg::diskSpaceText() const {
    return m_diskSpace->text();
}
QString CAboutDlg::memoryText() const {
    return m_memory->text();
}
