#pragma once

#include "shell/FrameCommands.h"
#include "shell/WorldWindowLayout.h"

#include <QList>
#include <QMainWindow>

#include <functional>
#include <string>
#include <vector>

class CChildFrame;
class CMacroArray;
class CMacroBar;
class CMudApp;
class CMudView;
class CWorldBar;
class FrameActions;
class FrameStatusBar;
class Profile;
class QDockWidget;
class QMdiArea;
class QToolBar;

// The main window: world windows as children of a multiple-document area,
// the toolbar, the status bar with its clock, the macro bar and the
// connected-world bar, and the menus, whose commands go to the active world
// window, its document or the application.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CMudApp& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The active world window, or null.
    CMudView* activeView() const;
    // The world windows in the order they were opened.
    QList<CMudView*> worldViews() const;
    QMdiArea* mdiArea() const { return m_mdi; }

    // Opens one more world window, not connected.
    CMudView* NewWorldWindow();
    // Numbers and captions of all world windows.
    void UpdateTitles();
    // Rebuilds the connected-world list, then the macro captions; also
    // brings the menus and the commands' states up to date.
    void RefreshWorldBar();
    // Captions from the active world's macros; false (nothing changed) when
    // there is no active world window, no current world or no macro set.
    bool UpdateMacroBar();
    void ClearMacroBar();
    // The macro of key "F1".."F10" to the active world window.
    void SendMacro(const std::string& key);
    // Brings up the world window listed at a row of the world bar.
    void ActivateWorldAt(int row);
    // Window > Cascade: the windows overlap, each stepped by a caption's
    // height, at the size they had; windows that were maximised or tiled
    // take two thirds of the area instead.
    void CascadeWorldWindows();
    // The Edit Macros command.
    void OnEditMacros();
    // Enabled states and check marks of every command.
    void RefreshCommands();

    // Who edits a macro set (the macro editor); true when it ended with OK.
    // Until one is set, the Edit Macros command is not offered.
    using MacroEditor = std::function<bool(QWidget* parent, CMacroArray& set)>;
    void setMacroEditor(MacroEditor editor);

    // The bars, the window's own placement and the layout of each world
    // window, kept in the profile from one run to the next. Loading happens
    // before the first world window opens; each world window opened later
    // takes the layout its place in the order had.
    void SaveBarState(Profile& profile) const;
    void LoadBarState(const Profile& profile);

    FrameActions* actions() const { return m_actions; }
    CMacroBar* macroBar() const { return m_macroBar; }
    CWorldBar* worldBar() const { return m_worldBar; }
    FrameStatusBar* frameStatusBar() const { return m_status; }
    QToolBar* toolBar() const { return m_toolBar; }
    QDockWidget* macroDock() const { return m_macroDock; }
    QDockWidget* worldDock() const { return m_worldDock; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createBars();
    void installFrameCommands();
    FrameState currentState() const;

    CMudApp& m_app;
    QMdiArea* m_mdi;
    QList<CChildFrame*> m_frames;
    std::vector<WorldWindowLayout> m_savedLayouts;
    CMudView* m_lastActive = nullptr;
    FrameActions* m_actions = nullptr;
    FrameStatusBar* m_status = nullptr;
    QToolBar* m_toolBar = nullptr;
    CMacroBar* m_macroBar = nullptr;
    CWorldBar* m_worldBar = nullptr;
    QDockWidget* m_macroDock = nullptr;
    QDockWidget* m_worldDock = nullptr;
    MacroEditor m_macroEditor;
    bool m_tiled = false; // the windows were last laid out by Tile
};

// The handlers of the application's and the world windows' commands.
void InstallCommandHandlers(CMainFrame& frame, CMudApp& app);
