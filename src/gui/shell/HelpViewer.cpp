#include "shell/HelpViewer.h"

#include "shell/TarnIcons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// Resources compiled into a static library are only linked in when something
// refers to them; this is that reference.
static void initHelpResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    (void)done;
}

QUrl HelpViewer::topicUrl(int topic) {
    const char* page = "contents";
    switch (topic) {
    case WorldList:
        page = "worlds";
        break;
    case Triggers:
        page = "triggers";
        break;
    case Aliases:
        page = "aliases";
        break;
    case Macros:
        page = "macros";
        break;
    case CommandStacking:
        page = "stacking";
        break;
    case Speedwalk:
        page = "speedwalk";
        break;
    case NewFormat:
        page = "newformat";
        break;
    case TriggerPacks:
        page = "triggerpacks";
        break;
    default:
        break;
    }
    return QUrl(QStringLiteral("qrc:/help/%1.html").arg(QLatin1String(page)));
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    initHelpResources();
    setWindowTitle(QStringLiteral("Tarn32 Help"));
    setWindowIcon(appIcon());

    m_browser = new QTextBrowser(this);
    m_browser->setOpenExternalLinks(true);

    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QPushButton::clicked, this, [this] { showTopic(Contents); });
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString base = QStringLiteral("Tarn32 Help");
        const QString title = m_browser->documentTitle();
        // The contents page bears the window's own name.
        setWindowTitle(title.isEmpty() || title == base ? base : base + QStringLiteral(" - ") + title);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    resize(640, 560);
}

void HelpViewer::showTopic(int topic) {
    m_browser->setSource(topicUrl(topic));
}

void HelpViewer::standBeside(QWidget* modal) {
    if (modal == this || parentWidget() == modal)
        return;
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    const bool shown = isVisible();
    const QRect place = geometry();
    // A window child of the modal dialog is not blocked by it.
    setParent(modal, Qt::Window);
    if (modal)
        modal->installEventFilter(this);
    if (shown) {
        setGeometry(place);
        show();
    }
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event) {
    // Before the closed dialog is destroyed, and the viewer with it.
    if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous()) {
        QWidget* next = QApplication::activeModalWidget();
        standBeside(next == watched ? nullptr : next);
    }
    return QWidget::eventFilter(watched, event);
}

HelpViewer* showHelp(int topic) {
    static QPointer<HelpViewer> viewer;
    if (!viewer) {
        viewer = new HelpViewer;
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        // An open help window must not keep the program running after the
        // main window has closed.
        viewer->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, viewer.data(),
                         &QObject::deleteLater);
    }
    viewer->standBeside(QApplication::activeModalWidget());
    viewer->showTopic(topic);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}
