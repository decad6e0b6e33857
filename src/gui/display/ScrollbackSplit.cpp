/*
 * Puts the window's own output and a second COutputWnd in a vertical splitter, with the second
 * hidden until the history is scrolled back. The history's offsetChanged drives the split: it
 * opens when the offset leaves zero, if the option is on, and closes when the offset returns to
 * zero. flushed repaints the live view while it shows. A moved divider is kept as a clamped share
 * of the height. ApplySettings runs at construction and whenever the option changes, and also
 * tells the history whether to hold its place.
 */
#include "display/ScrollbackSplit.h"

#include "display/COutputWnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

ScrollbackSplit::ScrollbackSplit(COutputWnd& output, const AppSettings& settings,
                                 UserInterface& ui, QWidget* parent)
    : QWidget(parent), m_output(output), m_settings(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(5);
    layout->addWidget(m_splitter);
    m_splitter->addWidget(&m_output);

    m_live = new COutputWnd(settings, ui, m_splitter, &m_output);
    m_live->setObjectName(QStringLiteral("liveOutput"));
    // A reader has the window's output (and its review keys) for the text;
    // this part is named for what it shows.
    m_live->setAccessibleName(QStringLiteral("Newest lines"));
    // Always the newest lines: nothing to scroll to.
    m_live->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Children cannot collapse, and a one-pixel minimum lets the divider still go almost all the
    // way down.
    m_live->setMinimumHeight(1);
    m_splitter->addWidget(m_live);
    // On resize the history grows twice as fast as the live view, which keeps a split near its
    // starting third.
    m_splitter->setStretchFactor(0, 2);
    m_splitter->setStretchFactor(1, 1);
    m_live->hide();
    // The wheel over the newest lines reads back in the history above.
    m_live->viewport()->installEventFilter(this);

    connect(&m_output, &COutputWnd::offsetChanged, this, &ScrollbackSplit::onOffsetChanged);
    connect(&m_output, &COutputWnd::flushed, this, [this] {
        if (m_live->isVisible())
            m_live->viewport()->update();
    });
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = m_splitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total > 0) {
            // Sizes 400 and 200 give a share of 1/3. The clamp to 0.05–0.95 keeps either side from
            // being saved as nearly nothing.
            m_liveShare = std::clamp(static_cast<double>(sizes.value(1)) / total, 0.05, 0.95);
            m_userSized = true;
        }
    });
    ApplySettings();
}

bool ScrollbackSplit::IsSplit() const { return m_live->isVisible(); }

void ScrollbackSplit::SetLiveShare(double share) {
    // A share of zero or below is ignored, so the 0 that LiveShare reports for an unmoved divider
    // leaves the default third.
    if (share <= 0.0)
        return;
    m_liveShare = std::clamp(share, 0.05, 0.95);
    m_userSized = true;
    if (IsSplit()) {
        // At a height of 605 with a 5-pixel handle and a share of 1/3, total is 600, live is 200,
        // and the history gets 400.
        const int total = m_splitter->height() - m_splitter->handleWidth();
        const int live = std::max(1, static_cast<int>(total * m_liveShare));
        m_splitter->setSizes({std::max(1, total - live), live});
    }
}

void ScrollbackSplit::ApplySettings() {
    const bool on = m_settings.m_splitOnScroll != 0;
    m_output.SetHoldPlace(on);
    if (!on && IsSplit())
        close();
    else if (on && !IsSplit() && m_output.Offset() > 0)
        open();
}

// Join only scrolls; closing the split is left to onOffsetChanged.
void ScrollbackSplit::Join() { m_output.OnVScroll(COutputWnd::Bottom); }

int ScrollbackSplit::FullViewportHeight() const {
    // While split, the history's viewport, the handle and the live viewport add up to the height
    // the unsplit view would have.
    int height = m_output.viewport()->height();
    if (IsSplit())
        height += m_splitter->handleWidth() + m_live->viewport()->height();
    return height;
}

void ScrollbackSplit::onOffsetChanged(int offset) {
    if (offset > 0 && !IsSplit() && m_settings.m_splitOnScroll != 0)
        open();
    else if (offset == 0 && IsSplit())
        close();
}

void ScrollbackSplit::open() {
    // The line at the top stays where it is: the history gives up the lower
    // part of its rows to the newest lines.
    const int rowsBefore = m_output.VisibleRows();
    const int total = m_splitter->height() - m_splitter->handleWidth();
    const int live = std::max(1, static_cast<int>(total * m_liveShare));
    m_live->show();
    m_splitter->setSizes({std::max(1, total - live), live});
    const int rowsAfter = m_output.VisibleRows();
    if (rowsBefore > rowsAfter)
        m_output.ScrollLines(rowsBefore - rowsAfter);
    m_live->viewport()->update();
}

void ScrollbackSplit::close() {
    m_live->hide();
    // All of the height goes back to the history.
    m_splitter->setSizes({m_splitter->height(), 0});
}

bool ScrollbackSplit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_live->viewport() && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(m_output.viewport(), event);
        // The event is consumed so the live view, which has nothing to scroll, does not handle it
        // too.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
