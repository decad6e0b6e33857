#include "shell/FrameActions.h"

#include "shell/TarnIcons.h"

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

QString Text(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

FrameActions::FrameActions(QWidget* window) : QObject(window), m_window(window) {
    for (const CommandInfo& info : AllCommands()) {
        auto* a = new QAction(m_window);
        a->setObjectName(QStringLiteral("command%1").arg(static_cast<int>(info.id)));
        a->setStatusTip(Text(info.prompt));
        if (!info.tooltip.empty())
            a->setToolTip(Text(info.tooltip));
        if (!info.icon.empty())
            a->setIcon(toolbarIcon(Text(info.icon)));
        // The keys F1..F10 belong to the macros, whatever a platform theme
        // would make of them.
        a->setShortcutContext(Qt::WidgetShortcut);
        const Command id = info.id;
        connect(a, &QAction::triggered, this, [this, id] {
            auto it = m_handlers.find(id);
            if (it == m_handlers.end())
                return;
            // The handler may rebuild the menus; keep it alive while it runs.
            const std::function<void()> handler = it->second;
            handler();
            emit commandRan(id);
        });
        m_actions[id] = a;
    }
    // Find is reached from anywhere in the main window, as in other programs.
    action(Command::Find)->setShortcut(QKeySequence::Find);
    action(Command::Find)->setShortcutContext(Qt::WindowShortcut);
    action(Command::Exit)->setMenuRole(QAction::QuitRole);
    action(Command::About)->setMenuRole(QAction::NoRole);
}

QAction* FrameActions::action(Command id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void FrameActions::setHandler(Command id, std::function<void()> handler) {
    if (handler)
        m_handlers[id] = std::move(handler);
    else
        m_handlers.erase(id);
}

void FrameActions::BuildMenus(QMenuBar* bar, bool withWorldWindows) {
    if (m_built && withWorldWindows == m_withWorldWindows)
        return;
    m_built = true;
    m_withWorldWindows = withWorldWindows;
    // The old menus go later: this may run from one of their commands.
    for (QAction* old : bar->actions()) {
        bar->removeAction(old);
        if (QMenu* menu = old->menu())
            menu->deleteLater();
    }
    for (const MenuDef& def : withWorldWindows ? WorldWindowMenus() : NoWindowMenus()) {
        auto* menu = new QMenu(Text(def.title), bar);
        // A reader names an open menu by its window title: moving from one
        // menu to the next then says which menu it is.
        menu->setWindowTitle(menu->title().remove(QLatin1Char('&')));
        for (const MenuItem& item : def.items) {
            if (item.id == Command::None) {
                menu->addSeparator();
                continue;
            }
            QAction* a = action(item.id);
            a->setText(Text(item.text));
            menu->addAction(a);
        }
        connect(menu, &QMenu::aboutToShow, this, [this] {
            emit aboutToShowMenu();
            emit menuOpenChanged(true);
        });
        connect(menu, &QMenu::aboutToHide, this, [this] {
            // Moving from one menu to the next hides one and shows the
            // other; only when no menu is left has the user closed them.
            QTimer::singleShot(0, this, [this] {
                if (!QApplication::activePopupWidget())
                    emit menuOpenChanged(false);
            });
        });
        bar->addMenu(menu);
    }
}

void FrameActions::FillToolbar(QToolBar* toolbar) {
    for (Command id : ToolbarLayout()) {
        if (id == Command::None)
            toolbar->addSeparator();
        else
            toolbar->addAction(action(id));
        // The buttons show only icons; a reader says the tooltip.
        if (id != Command::None) {
            if (QWidget* button = toolbar->widgetForAction(action(id)))
                button->setAccessibleName(action(id)->toolTip());
        }
    }
    // The toolbar's own button for the tools that do not fit.
    if (auto* more = toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More tools"));
}

void FrameActions::Refresh(const FrameState& state) {
    for (auto& [id, a] : m_actions) {
        const CommandState st = StateOf(id, state);
        a->setEnabled(st.enabled && hasHandler(id));
        a->setCheckable(st.checkable);
        if (st.checkable)
            a->setChecked(st.checked);
    }
}
