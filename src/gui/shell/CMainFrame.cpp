#include "shell/CMainFrame.h"

#include "display/CMudView.h"
#include "shell/CChildFrame.h"
#include "shell/CMudApp.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>

CMainFrame::CMainFrame(CMudApp& app, QWidget* parent) : QMainWindow(parent), m_app(app) {
    setWindowTitle(QStringLiteral("Tarn"));
    setObjectName(QStringLiteral("CMainFrame"));
    m_mdi = new QMdiArea(this);
    m_mdi->setActivationOrder(QMdiArea::CreationOrder);
    setCentralWidget(m_mdi);
    statusBar()->showMessage(QStringLiteral("Ready"));
    resize(900, 640);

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
    });

    for (int n = 1; n <= 10; ++n) {
        auto* key = new QShortcut(QKeySequence(Qt::Key_F1 + (n - 1)), this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this, n] {
            if (m_macroKey)
                m_macroKey(n);
        });
    }
    rebuildMenus(BuildDefaultMenus);
}

CMainFrame::~CMainFrame() {
    // The children go after this object's members: their notices must not
    // reach it any more.
    m_mdi->disconnect(this);
    for (CChildFrame* f : m_frames)
        f->disconnect(this);
}

void CMainFrame::rebuildMenus(const MenuBuilder& builder) {
    menuBar()->clear();
    builder(*this, m_app);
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
    auto* frame = new CChildFrame(view, [this] { return m_app.canCloseWorldWindow(); });
    m_frames.append(frame);
    connect(frame, &QObject::destroyed, this, [this, frame, view] {
        m_frames.removeOne(frame);
        if (m_lastActive == view)
            m_lastActive = nullptr;
        UpdateTitles();
        // Rebuilt after the window is gone, as a posted notice would be.
        QMetaObject::invokeMethod(this, [this] { RefreshWorldBar(); }, Qt::QueuedConnection);
    });
    m_mdi->addSubWindow(frame);
    frame->show();
    m_mdi->setActiveSubWindow(frame);
    view->setFocus();
    UpdateTitles();
    return view;
}

void CMainFrame::UpdateTitles() {
    const int count = static_cast<int>(m_frames.size());
    for (int i = 0; i < count; ++i)
        m_frames[i]->UpdateFrameTitle(count > 1 ? i + 1 : 0);
}

void CMainFrame::RefreshWorldBar() { emit worldBarRefresh(); }

void CMainFrame::closeEvent(QCloseEvent* event) {
    m_app.ExitInstance();
    QMainWindow::closeEvent(event);
}
