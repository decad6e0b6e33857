#include "shell/CChildFrame.h"

#include "display/CMudView.h"
#include "shell/QtUserInterface.h"
#include "shell/ShownText.h"
#include "shell/WindowTitle.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(CMudView* view, std::function<bool()> canClose, QWidget* parent)
    : QMdiSubWindow(parent), m_view(view), m_canClose(std::move(canClose)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view);
    setFocusProxy(view);
    resize(640, 400);
}

void CChildFrame::UpdateFrameTitle(int number) {
    setWindowTitle(shownText(FrameTitle(m_view->GetWorldTitle(), number)));
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    // The world list is saved before any world window closes; a failed save
    // keeps the window, so nothing typed since is lost.
    if (m_canClose && !m_canClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
