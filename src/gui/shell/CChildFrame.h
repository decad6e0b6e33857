#pragma once

#include <QMdiSubWindow>

#include <functional>

class CMudView;

// The frame of one world window inside the main frame.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(CMudView* view, std::function<bool()> canClose, QWidget* parent = nullptr);

    CMudView* view() const { return m_view; }
    // The caption: the view's world title, then ":N" when numbered.
    void UpdateFrameTitle(int number);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMudView* m_view;
    std::function<bool()> m_canClose;
};
