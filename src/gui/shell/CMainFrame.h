#pragma once

#include <QList>
#include <QMainWindow>

#include <functional>

class CChildFrame;
class CMudApp;
class CMudView;
class QMdiArea;
class QMenu;

// The main window: world windows as children of a multiple-document area,
// the menus, and the places the bars hang from.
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
    // The connected-world list and the macro captions may have changed.
    void RefreshWorldBar();

    // F1 to F10 (1..10) go here.
    void setMacroKeyHandler(std::function<void(int key)> handler) { m_macroKey = std::move(handler); }
    // The menus are built by one replaceable function.
    using MenuBuilder = std::function<void(CMainFrame&, CMudApp&)>;
    void rebuildMenus(const MenuBuilder& builder);

signals:
    // Emitted by RefreshWorldBar: the bars rebuild from worldViews().
    void worldBarRefresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMudApp& m_app;
    QMdiArea* m_mdi;
    QList<CChildFrame*> m_frames;
    CMudView* m_lastActive = nullptr;
    std::function<void(int)> m_macroKey;
};

// The menus of the commands that exist so far.
void BuildDefaultMenus(CMainFrame& frame, CMudApp& app);
