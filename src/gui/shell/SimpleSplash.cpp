/*
 * Builds a frameless splash panel without showing it. The panel holds the program's name in bold,
 * at three times the label's point size, above a one-line description, and is centred on the
 * primary screen. The caller shows it, and closing it deletes it.
 */
#include "shell/SimpleSplash.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

QWidget* MakeSimpleSplash(QWidget* owner) {
    auto* panel = new QFrame(owner, Qt::SplashScreen | Qt::FramelessWindowHint);
    // The panel is deleted when it is closed, so the caller only needs to close it.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setStyleSheet(QStringLiteral("QFrame { background: #1c2833; color: #d5dbdb; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(36, 28, 36, 28);
    auto* name = new QLabel(QStringLiteral("Tarn32"), panel);
    QFont big = name->font();
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    auto* line = new QLabel(QStringLiteral("A client for text-based multi-user game servers"), panel);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    layout->addWidget(line);
    panel->adjustSize();
    // The owner is not shown yet at start-up: centre on the screen instead.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        panel->move(screen->availableGeometry().center() - panel->rect().center());
    return panel;
}
