#include "shell/HelpViewer.h"

#include "shell/TarnIcons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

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
    const char* part = nullptr;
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
    case CharacterSet:
        page = "options", part = "charset";
        break;
    case ScreenWrap:
        page = "options", part = "wrap";
        break;
    case Colors:
        page = "options", part = "color";
        break;
    case SoundSettings:
        page = "options", part = "sounds";
        break;
    case Font:
        page = "options", part = "font";
        break;
    case ServerInfo:
        page = "options", part = "serverinfo";
        break;
    case About:
        page = "options", part = "about";
        break;
    case Files:
        page = "options", part = "files";
        break;
    case Scrollback:
        page = "scrollback";
        break;
    case Speech:
        page = "speech";
        break;
    case GameData:
        page = "gamedata";
        break;
    case Certificate:
        page = "worlds";
        break;
    default:
        break;
    }
    QUrl url(QStringLiteral("qrc:/help/%1.html").arg(QLatin1String(page)));
    if (part)
        url.setFragment(QLatin1String(part));
    return url;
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

    auto* close = new QPushButton(QStringLiteral("C&lose"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A window of its own, so the keys that close a window close it; from a
    // dialog's F1 the player expects to get back the same way.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    buttons->addWidget(close);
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

QRect HelpViewer::Placement(QSize size, QMargins frame, const QRect& over,
                            const QRect& available) {
    const QSize room = available.size().shrunkBy(frame);
    QRect outer(QPoint(0, 0), size.boundedTo(room).grownBy(frame));
    outer.moveCenter(over.center());
    outer.moveLeft(std::clamp(outer.left(), available.left(), available.right() - outer.width() + 1));
    outer.moveTop(std::clamp(outer.top(), available.top(), available.bottom() - outer.height() + 1));
    return outer.marginsRemoved(frame);
}

namespace {

// What the window manager puts around a window, taken from one it already
// framed.
QMargins frameOf(const QWidget* window) {
    const QRect inside = window->geometry();
    const QRect outside = window->frameGeometry();
    return {inside.left() - outside.left(), inside.top() - outside.top(),
            outside.right() - inside.right(), outside.bottom() - inside.bottom()};
}

// Opens the viewer over the window help was asked from, wholly on its screen:
// left to the window manager it could open half off the bottom of it.
void placeNewViewer(HelpViewer* viewer) {
    QWidget* from = QApplication::activeModalWidget();
    if (!from)
        from = QApplication::activeWindow();
    if (from == viewer)
        from = nullptr;
    QScreen* screen = from ? from->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = from ? frameOf(from) : QMargins();
    const QRect over = from ? from->frameGeometry() : available;
    const QRect inside = HelpViewer::Placement(viewer->size(), frame, over, available);
    viewer->resize(inside.size());
    // A window's move() places its frame, which is how window managers take
    // a position; placing the inside would land the frame a title bar lower.
    viewer->move(inside.topLeft() - QPoint(frame.left(), frame.top()));
}

} // namespace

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
    const bool open = viewer->isVisible();
    viewer->standBeside(QApplication::activeModalWidget());
    viewer->showTopic(topic);
    // Once open it stays where the player has put it.
    if (!open)
        placeNewViewer(viewer);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}
