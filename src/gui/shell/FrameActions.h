#pragma once

#include "shell/FrameCommands.h"

#include <QObject>

#include <functional>
#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

// One action per command, shared by the menus and the toolbar, with the
// command's prompt (shown in the status bar) and tooltip. A command runs the
// handler set for it; a command without a handler is shown disabled, as an
// item nobody handles.
class FrameActions : public QObject {
    Q_OBJECT
public:
    explicit FrameActions(QWidget* window);

    QAction* action(Command id) const;
    void setHandler(Command id, std::function<void()> handler);
    bool hasHandler(Command id) const { return m_handlers.count(id) != 0; }

    // Fills the menu bar with one of the two menus.
    void BuildMenus(QMenuBar* bar, bool withWorldWindows);
    bool menusWithWorldWindows() const { return m_withWorldWindows; }
    // The toolbar's buttons and separators, in order.
    void FillToolbar(QToolBar* toolbar);

    // Enabled states and check marks.
    void Refresh(const FrameState& state);

signals:
    // A top-level menu opened, or every menu closed again.
    void menuOpenChanged(bool open);
    // About to show a menu: the states should be brought up to date.
    void aboutToShowMenu();
    // A command ran.
    void commandRan(Command id);

private:
    QWidget* m_window;
    std::map<Command, QAction*> m_actions;
    std::map<Command, std::function<void()>> m_handlers;
    bool m_withWorldWindows = false;
    bool m_built = false;
};
