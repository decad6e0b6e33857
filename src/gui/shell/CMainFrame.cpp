/*
 * Main window that holds the world windows in an MDI area with a toolbar, a status bar and two
 * docks (connected worlds and macros). Each world window is a CChildFrame listed in m_frames in
 * creation order; that order numbers the titles, fills the world bar, maps a bar row back to a
 * window and matches saved layouts to new windows. Commands go through FrameActions, whose enabled
 * and checked states come from currentState; RefreshCommands recomputes them whenever a dock, the
 * active window, a menu, the clock or a command changes anything. The active view drives the macro
 * bar and where F1 to F10 macros are sent.
 */
#include "shell/CMainFrame.h"

#include "display/CMudView.h"
#include "model/Rules.h"
#include "persistence/MudDoc.h"
#include "shell/BarState.h"
#include "shell/CChildFrame.h"
#include "shell/CMudApp.h"
#include "shell/FrameActions.h"
#include "shell/FrameStatusBar.h"
#include "shell/FrameTexts.h"
#include "shell/MacroBar.h"
#include "shell/MacroKeys.h"
#include "shell/QtUserInterface.h"
#include "shell/ShownText.h"
#include "shell/TarnIcons.h"
#include "shell/WorldArea.h"
#include "shell/WorldBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// The bars and FrameActions must exist before the command handlers and menus are installed, since
// those handlers use them. Menus are first built without world entries because no world window is
// open yet.
CMainFrame::CMainFrame(CMudApp& app, QWidget* parent) : QMainWindow(parent), m_app(app) {
    setWindowTitle(QStringLiteral("Tarn"));
    setWindowIcon(appIcon());
    setObjectName(QStringLiteral("CMainFrame"));
    m_mdi = new WorldArea(this);
    // With creation order, the area's list of windows matches the order of m_frames.
    m_mdi->setActivationOrder(QMdiArea::CreationOrder);
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdi);
    resize(1000, 700);

    createBars();

    // m_lastActive records which view was told it is active so that view can be told when it no
    // longer is. When no world window is active, the world bar is rebuilt, and with no active view
    // it shows no entries.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        auto* frame = qobject_cast<CChildFrame*>(sub);
        CMudView* view = frame ? frame->view() : nullptr;
        if (view == m_lastActive)
            return;
        if (m_lastActive)
            m_lastActive->setActive(false);
        m_lastActive = view;
        if (view)
            view->setActive(true);
        else
            RefreshWorldBar();
    });

    // F1..F10 are the macros of the active world wherever the focus is in
    // the main window.
    for (int n = 1; n <= kMacroKeys; ++n) {
        // F-key codes are consecutive, so n = 1 gives F1 and n = 10 gives F10.
        auto* key = new QShortcut(QKeySequence(Qt::Key_F1 + (n - 1)), this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this, n] { SendMacro(MacroKeyName(n)); });
    }
    installFrameCommands();
    InstallCommandHandlers(*this, m_app);
    m_actions->BuildMenus(menuBar(), false);
    ClearMacroBar();
    RefreshCommands();
}

CMainFrame::~CMainFrame() {
    // The children go after this object's members, and on their way out they
    // still signal (the docks report being hidden, the area its last window):
    // none of that may reach this half-destroyed frame.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void CMainFrame::createBars() {
    m_actions = new FrameActions(this);

    m_toolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(20, 20));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_actions->FillToolbar(m_toolBar);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    m_status = new FrameStatusBar(this);
    setStatusBar(m_status);

    m_worldBar = new CWorldBar;
    m_worldDock = new QDockWidget(QStringLiteral("Connected Worlds"), this);
    m_worldDock->setObjectName(QStringLiteral("WorldBarDock"));
    // The bar's own caption is where it is picked up and moved.
    auto* handle = new QLabel(QStringLiteral("Click here to Drag"), m_worldDock);
    handle->setAlignment(Qt::AlignCenter);
    handle->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    handle->setContentsMargins(2, 2, 2, 2);
    handle->setCursor(Qt::SizeAllCursor);
    m_worldDock->setTitleBarWidget(handle);
    m_worldDock->setWidget(m_worldBar);

    m_macroBar = new CMacroBar;
    m_macroDock = new QDockWidget(QStringLiteral("Macros"), this);
    m_macroDock->setObjectName(QStringLiteral("MacroBarDock"));
    m_macroDock->setWidget(m_macroBar);

    // Both docks go to the left side at first, and a change in either dock's visibility refreshes
    // the commands so the menu check marks follow.
    for (QDockWidget* dock : {m_worldDock, m_macroDock}) {
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                          QDockWidget::DockWidgetClosable);
        dock->setFocusPolicy(Qt::NoFocus);
        addDockWidget(Qt::LeftDockWidgetArea, dock);
        connect(dock, &QDockWidget::visibilityChanged, this, [this] { RefreshCommands(); });
    }
    m_worldDock->setMinimumHeight(120);
    // Starting heights: 140 pixels for the world list and 320 for the macros.
    resizeDocks({m_worldDock, m_macroDock}, {140, 320}, Qt::Vertical);

    connect(m_macroBar, &CMacroBar::macroRequested, this,
            [this](int n) { SendMacro(MacroKeyName(n)); });
    connect(m_worldBar, &CWorldBar::entryChosen, this, [this](int row) { ActivateWorldAt(row); });

    // While menus are open a long prompt may use the whole status bar.
    connect(m_actions, &FrameActions::menuOpenChanged, this, [this](bool open) {
        m_status->SetMenuOpen(open);
        if (!open)
            m_status->clearMessage();
    });
    connect(m_actions, &FrameActions::aboutToShowMenu, this, [this] { RefreshCommands(); });
    connect(m_actions, &FrameActions::commandRan, this, [this](Command) {
        RefreshCommands();
        // Whatever dialog the command showed has closed: typing goes on in
        // the active world's command line. (A window that is not active
        // only remembers this for when it is.)
        if (CMudView* view = activeView())
            view->setFocus(Qt::OtherFocusReason);
        // A window manager need not give the focus back to the frame when a
        // dialog closes; without it the keyboard goes nowhere.
        QTimer::singleShot(250, this, [this] {
            if (!QApplication::activeWindow() && isVisible() && !isMinimized())
                activateWindow();
        });
    });
    // The idle update of the old toolbar: states also follow the clock.
    connect(m_status->clockTimer(), &QTimer::timeout, this, [this] { RefreshCommands(); });
    connect(m_status->timersButton(), &QToolButton::clicked, this, [this] {
        if (QAction* timers = m_actions->action(Command::TimersRunning))
            timers->trigger();
        RefreshCommands();
    });
}

void CMainFrame::installFrameCommands() {
    // Flips a bar: a hidden bar is shown and a shown bar is hidden.
    auto toggle = [](QWidget* bar) { bar->setVisible(bar->isHidden()); };
    m_actions->setHandler(Command::MacroWindow, [this, toggle] { toggle(m_macroDock); });
    m_actions->setHandler(Command::WorldWindow, [this, toggle] { toggle(m_worldDock); });
    m_actions->setHandler(Command::Toolbar, [this, toggle] { toggle(m_toolBar); });
    m_actions->setHandler(Command::StatusBar, [this, toggle] { toggle(m_status); });
    m_actions->setHandler(Command::Cascade, [this] { CascadeWorldWindows(); });
    m_actions->setHandler(Command::Tile, [this] {
        m_mdi->tileSubWindows();
        // Tiling is remembered so that the next cascade gives every window a useful size instead
        // of keeping the tiled sizes.
        m_tiled = true;
    });
    m_actions->setHandler(Command::ArrangeIcons, [this] {
        // Minimised windows in a row along the bottom of the area.
        int x = 0;
        for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
            if (!sub->isMinimized())
                continue;
            // Each minimised window is placed on the bottom edge of the area, just right of the
            // previous one.
            sub->move(x, m_mdi->viewport()->height() - sub->height());
            x += sub->width();
        }
    });
    m_actions->setHandler(Command::Exit, [this] { close(); });
}

void CMainFrame::setMacroEditor(MacroEditor editor) {
    m_macroEditor = std::move(editor);
    // Without an editor the Macros command gets no handler.
    if (m_macroEditor)
        m_actions->setHandler(Command::Macros, [this] { OnEditMacros(); });
    else
        m_actions->setHandler(Command::Macros, nullptr);
    RefreshCommands();
}

CMudView* CMainFrame::activeView() const {
    auto* frame = qobject_cast<CChildFrame*>(m_mdi->activeSubWindow());
    return frame ? frame->view() : nullptr;
}

QList<CMudView*> CMainFrame::worldViews() const {
    QList<CMudView*> views;
    for (CChildFrame* f : m_frames)
        views.append(f->view());
    return views;
}

CMudView* CMainFrame::NewWorldWindow() {
    auto* view = new CMudView(m_app);
    // Closing asks the application first; CChildFrame keeps the window open when that call
    // refuses.
    auto* frame = new CChildFrame(view, [this, view] { return m_app.canCloseWorldWindow(view); });
    frame->setWindowIcon(appIcon());
    m_frames.append(frame);
    // When a frame is gone it leaves the list, the active view is forgotten if it was this one,
    // and the remaining windows are renumbered.
    connect(frame, &QObject::destroyed, this, [this, frame, view] {
        m_frames.removeOne(frame);
        if (m_lastActive == view)
            m_lastActive = nullptr;
        UpdateTitles();
        // Rebuilt after the window is gone, as a posted notice would be.
        QMetaObject::invokeMethod(
            this, [this] { RefreshWorldBar(); }, Qt::QueuedConnection);
    });
    m_mdi->addSubWindow(frame);
    frame->show();
    // The nth window opened gets the nth saved layout. With three layouts saved, the second window
    // gets m_savedLayouts[1] and a fourth window gets none.
    if (const auto place = static_cast<std::size_t>(m_frames.size()) - 1; place < m_savedLayouts.size())
        view->ApplyLayout(m_savedLayouts[place]);
    m_mdi->setActiveSubWindow(frame);
    view->setFocus();
    UpdateTitles();
    RefreshWorldBar();
    return view;
}

// A lone window gets number 0, so no ":N" is shown; with two windows they become ":1" and ":2" in
// creation order.
void CMainFrame::UpdateTitles() {
    const int count = static_cast<int>(m_frames.size());
    for (int i = 0; i < count; ++i)
        m_frames[i]->UpdateFrameTitle(count > 1 ? i + 1 : 0);
}

void CMainFrame::RefreshWorldBar() {
    QStringList entries;
    QList<bool> secure;
    // Entries are listed only while some world window is active, so with none active the bar is
    // emptied.
    if (activeView()) {
        for (CMudView* v : worldViews()) {
            entries << shownText(WorldBarEntry(v->activity(), v->GetWorldTitle()));
            secure << v->IsSecure();
        }
    }
    m_worldBar->SetEntries(entries, secure);
    if (!UpdateMacroBar())
        ClearMacroBar();
    // Menus are rebuilt with world entries only while at least one world window exists.
    m_actions->BuildMenus(menuBar(), !m_frames.isEmpty());
    RefreshCommands();
}

// Returns false when there is no active view or its world has no macro set; each caller then
// clears the bar.
bool CMainFrame::UpdateMacroBar() {
    CMudView* view = activeView();
    if (!view)
        return false;
    CMacroArray* set = ActiveMacroSet(m_app.document(), view->currentWorld());
    if (!set)
        return false;
    m_macroBar->SetCaptions(MacroCaptions(*set));
    return true;
}

void CMainFrame::ClearMacroBar() {
    m_macroBar->ClearCaptions();
}

void CMainFrame::SendMacro(const std::string& key) {
    CMudView* view = activeView();
    if (!view)
        return;
    // The macro's command is taken when the key is pressed. When there is no command, nothing is
    // sent and the focus is not moved.
    const auto text = TakeMacroCommand(m_app.document(), view->currentWorld(), key);
    if (!text)
        return;
    // Posted, as a typed line is: the command runs after this key press.
    QPointer<CMudView> target(view);
    QMetaObject::invokeMethod(
        view,
        [target, command = view->CommandFromBytes(*text)] {
            if (target)
                target->OnSendCommand(command);
        },
        Qt::QueuedConnection);
    view->setFocus(Qt::ShortcutFocusReason);
}

// A row of the world bar is an index into m_frames, whose order is the bar's order. Rows are
// ignored while no world window is active, since the bar is empty then.
void CMainFrame::ActivateWorldAt(int row) {
    const QList<CMudView*> views = worldViews();
    if (row < 0 || row >= views.size() || !activeView())
        return;
    CChildFrame* frame = m_frames[row];
    m_mdi->setActiveSubWindow(frame);
    frame->view()->setFocus(Qt::OtherFocusReason);
    if (!UpdateMacroBar())
        ClearMacroBar();
}

void CMainFrame::CascadeWorldWindows() {
    QList<QMdiSubWindow*> windows;
    // Windows get two thirds of the area when the last arrangement was a tile or any visible
    // window is maximised; otherwise each keeps its size.
    bool fill = m_tiled;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isMinimized() || sub->isHidden())
            continue;
        fill = fill || sub->isMaximized();
        windows.append(sub);
    }
    if (windows.isEmpty())
        return;
    // The area's own cascade shrinks every window to its minimum; a window
    // that small is no use to type in.
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    const QSize area = m_mdi->viewport()->size();
    // Example: a 900 × 600 viewport gives 600 × 400 windows.
    const QSize twoThirds(area.width() * 2 / 3, area.height() * 2 / 3);
    const int step =
        windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front());
    int at = 0;
    for (QMdiSubWindow* sub : windows) {
        if (sub->isMaximized())
            sub->showNormal();
        const QSize size = (fill ? twoThirds : sub->size()).boundedTo(area);
        // Back to the corner once a window would leave the area.
        if (at + size.width() > area.width() || at + size.height() > area.height())
            at = 0;
        sub->setGeometry(QRect(QPoint(at, at), size));
        sub->raise();
        at += step;
    }
    // A cascade ends the tiled arrangement, so the next cascade keeps sizes unless a window is
    // maximised.
    m_tiled = false;
    // The window that was active is raised last so it ends on top of the cascade.
    if (active && windows.contains(active)) {
        active->raise();
        m_mdi->setActiveSubWindow(active);
    }
}

void CMainFrame::OnEditMacros() {
    CMudView* view = activeView();
    if (!view || !m_macroEditor)
        return;
    CMacroArray* set = ActiveMacroSet(m_app.document(), view->currentWorld());
    if (!set)
        return;
    // The macro bar is redrawn only when the editor returns true.
    if (m_macroEditor(this, *set)) {
        if (!UpdateMacroBar())
            ClearMacroBar();
    }
}

// A snapshot of the active view and of the application's settings for FrameActions to enable and
// check commands by. With no active view, every per-world flag is false.
FrameState CMainFrame::currentState() const {
    FrameState s;
    CMudView* view = activeView();
    s.hasWorldWindow = view != nullptr;
    s.hasCurrentWorld = view && view->currentWorld();
    s.logging = view && view->IsLogging();
    s.paused = view && view->IsPaused();
    s.localEcho = m_app.settings().m_localEcho != 0;
    s.showTelnet = m_app.settings().m_showTelnet != 0;
    s.screenReader = m_app.settings().m_screenReader != 0;
    s.macroBarShown = !m_macroDock->isHidden();
    s.worldBarShown = !m_worldDock->isHidden();
    s.toolbarShown = !m_toolBar->isHidden();
    s.statusBarShown = !m_status->isHidden();
    s.gameDataBarShown = m_app.settings().m_gameDataBar != 0;
    s.timersRunning = m_app.settings().m_timers != 0;
    return s;
}

void CMainFrame::RefreshCommands() {
    m_actions->Refresh(currentState());
    // The status bar's timers button follows the same setting as the Timers command.
    m_status->SetTimersRunning(m_app.settings().m_timers != 0);
}

void CMainFrame::SaveBarState(Profile& profile) const {
    ::SaveBarState(*this, profile);
    SaveWindowPlacement(*this, profile);
    std::vector<WorldWindowLayout> layouts;
    // Layouts are saved in m_frames order, the same order NewWorldWindow uses to give them back.
    for (CChildFrame* frame : m_frames)
        layouts.push_back(frame->view()->Layout());
    SaveWorldWindowLayouts(profile, layouts);
}

void CMainFrame::LoadBarState(const Profile& profile) {
    ::LoadBarState(*this, profile);
    LoadWindowPlacement(*this, profile);
    // Layouts are only kept here; each is applied when a world window is opened at that position.
    m_savedLayouts = LoadWorldWindowLayouts(profile);
    RefreshCommands();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Live connections and an unsaved world list are not given up without
    // the player's word.
    if (!m_app.QueryExit()) {
        event->ignore();
        return;
    }
    m_app.ExitInstance();
    QMainWindow::closeEvent(event);
}
