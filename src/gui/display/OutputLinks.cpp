/*
 * Watches the output window's viewport through an event filter. A mouse move with no button held
 * looks up the link under the pointer, and changes the cursor and the status tip only when that
 * link differs from the last one. Ctrl+click opens a link, a tooltip describes it, and the context
 * menu offers to open it or copy its address. activate opens a link only when WebUrl gives a valid
 * URL, asks the user first where the shown text differs from the address, and hands the URL to the
 * current opener. Each lookup searches the whole line again with the current wrap shape; the
 * hovered link is the only state kept.
 */
#include "display/OutputLinks.h"

#include "display/COutputWnd.h"
#include "display/DisplayFont.h"
#include "display/LinkOpener.h"
#include "base/UserInterface.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusTipEvent>
#include <QToolTip>

#include <algorithm>

namespace {

// The length comes from the string, so no terminating zero is needed and an embedded zero byte is
// kept.
QString Utf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Two empty optionals count as the same link. Two filled ones compare by column, address and shown
// text, which is what hover needs to skip repeated work while the pointer stays on one link.
bool SameLink(const std::optional<OutputLink>& a, const std::optional<OutputLink>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->column == b->column && a->address == b->address &&
                  a->shownText == b->shownText);
}

} // namespace

// m_opener is set from m_desktop, so m_desktop must be declared before m_opener: members are built
// in declaration order, and the reverse order would read an empty pointer.
OutputLinks::OutputLinks(COutputWnd& output, const AppSettings& settings, UserInterface& ui)
    : QObject(&output), m_output(output), m_settings(settings), m_ui(ui),
      m_desktop(std::make_unique<DesktopLinkOpener>()), m_opener(m_desktop.get()) {
    // The pointer follows links without a button held.
    output.viewport()->setMouseTracking(true);
    // The filter goes on the viewport because that is where the mouse, tooltip and context-menu
    // events of the text arrive.
    output.viewport()->installEventFilter(this);
}

OutputLinks::~OutputLinks() = default;

void OutputLinks::setOpener(LinkOpener* opener) {
    // m_desktop is never empty, so m_opener is never null after this.
    m_opener = opener != nullptr ? opener : m_desktop.get();
}

std::optional<OutputLink> OutputLinks::linkAt(TextPoint point) const {
    const OutputBuffer& store = m_output.buffer();
    // A negative or past-the-end line, or a negative column, returns empty before any search. A
    // column past the line's text is left to LinkAt.
    if (point.line < 0 || point.line >= store.LineCount() || point.column < 0)
        return std::nullopt;
    // Links are found afresh for the whole line on each call, with the character set and wrapping
    // in force now.
    const auto links = FindLinks(store, point.line, m_output.characterSet(), wrapShape());
    if (const OutputLink* link = LinkAt(links, point.column))
        return *link;
    return std::nullopt;
}

WrapShape OutputLinks::wrapShape() const {
    // As the store wraps (80 columns, or the window's width).
    const int width = m_settings.m_wrapToScreen != 0 ? m_output.Columns() : 80;
    // With wrapping to the screen off, the width is 80 whatever the window's size; the flag is
    // true when wrapped lines are indented.
    return {width, m_settings.m_indentWrapped != 0};
}

std::optional<OutputLink> OutputLinks::linkUnder(QPoint viewportPos) const {
    // A point with a negative x lies left of the text and never has a link, whatever column
    // PointAt would give it.
    if (viewportPos.x() < 0)
        return std::nullopt;
    return linkAt(m_output.PointAt(viewportPos));
}

QString OutputLinks::describe(const OutputLink& link) {
    QString text = Utf8(link.address);
    // With address A and shown text S, the result reads A (shown as "S"); a link showing its own
    // address gives only A.
    if (link.ShowsOtherText())
        text += QStringLiteral(" (shown as \"%1\")").arg(Utf8(link.shownText));
    return text;
}

bool OutputLinks::activate(const OutputLink& link) {
    // A link whose Opens() is false gets an empty QUrl, which is invalid, so it takes the same
    // refusal path as an address WebUrl rejects.
    const QUrl url = link.Opens() ? WebUrl(link.address) : QUrl();
    if (!url.isValid()) {
        showStatus(QStringLiteral("Only http:// and https:// links open: %1").arg(describe(link)));
        return false;
    }
    if (link.ShowsOtherText()) {
        const std::string question = "This link shows a text other than its address.\n\nShown: " +
                                     link.shownText + "\nOpens: " + link.address +
                                     "\n\nOpen it in the browser?";
        // Cancel ends here, and nothing reaches the opener.
        if (!m_ui.askOkCancel(question))
            return false;
    }
    // The result is the opener's own answer, so true means only that the opener accepted the URL.
    return m_opener->open(url);
}

void OutputLinks::copyAddress(const OutputLink& link) {
    // Without a clipboard, nothing is copied and no error is shown.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(Utf8(link.address));
}

void OutputLinks::showStatus(const QString& text) {
    // The main window's status bar shows what its widgets put up as a tip.
    QStatusTipEvent tip(text);
    // The event is delivered at once; an empty text clears the tip, which hover and Leave rely on.
    QApplication::sendEvent(&m_output, &tip);
}

void OutputLinks::hover(QPoint pos) {
    const std::optional<OutputLink> link = linkUnder(pos);
    // Without this check, every mouse move inside one link would reset the cursor and re-send the
    // status text.
    if (SameLink(link, m_hovered))
        return;
    m_hovered = link;
    m_output.viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
    showStatus(link ? describe(*link) : QString());
}

bool OutputLinks::contextMenu(QPoint pos, QPoint globalPos) {
    const std::optional<OutputLink> link = linkUnder(pos);
    if (!link)
        return false;
    // The menu lives on the stack; exec blocks until it closes. Each lambda holds its own copy of
    // the link, so the actions need nothing from this call's locals.
    QMenu menu(&m_output);
    QAction* open = menu.addAction(QStringLiteral("Open Link"), this,
                                   [this, l = *link] { activate(l); });
    // The address can always be copied, even from a link that does not open; only the open action
    // is disabled.
    open->setEnabled(link->Opens());
    menu.addAction(QStringLiteral("Copy Link Address"), this, [this, l = *link] { copyAddress(l); });
    menu.exec(globalPos);
    return true;
}

bool OutputLinks::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_output.viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        // Hovering is skipped while a button is held, so a drag that selects text keeps its cursor
        // and status unchanged.
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->buttons() == Qt::NoButton)
            hover(e->position().toPoint());
        break;
    }
    case QEvent::Leave:
        // Clearing m_hovered means re-entering over the same link sets the cursor and status
        // again.
        if (m_hovered) {
            m_hovered.reset();
            m_output.viewport()->setCursor(Qt::IBeamCursor);
            showStatus(QString());
        }
        break;
    case QEvent::MouseButtonPress: {
        // Ctrl+click opens rather than selects; a plain click on a link
        // still selects, so text with links in it copies as before.
        const auto* e = static_cast<QMouseEvent*>(event);
        // Only a Ctrl+left-click on a link is consumed. Off a link, it falls through and selects
        // as a plain click does.
        if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier)) {
            if (const auto link = linkUnder(e->position().toPoint())) {
                activate(*link);
                return true;
            }
        }
        break;
    }
    case QEvent::ToolTip: {
        const auto* e = static_cast<QHelpEvent*>(event);
        if (const auto link = linkUnder(e->pos())) {
            QString tip = describe(*link);
            tip += link->Opens() ? QStringLiteral("\nCtrl+click to open")
                                 : QStringLiteral("\nThis kind of link does not open");
            QToolTip::showText(e->globalPos(), tip, m_output.viewport());
        } else {
            QToolTip::hideText();
        }
        // The tooltip event is consumed in both cases, so off a link any tooltip is hidden and
        // nothing else shows one here.
        return true;
    }
    case QEvent::ContextMenu: {
        const auto* e = static_cast<QContextMenuEvent*>(event);
        // With no link under the pointer, the event goes on to the window's usual menu.
        if (contextMenu(e->pos(), e->globalPos()))
            return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Each link is clipped to the run, then split into stretches of equal selection state, with one
// line per stretch. A run at columns 10 to 19 and a link at 15 to 24 give columns 15 to 19. If
// only column 17 is selected, the stretches are 15–16 in the foreground colour, 17 in the
// background colour, and 18–19 in the foreground colour. With charWidth 8, the first stretch spans
// x 120 to 135. A link outside the run gives from >= to and draws nothing.
void PaintLinkUnderlines(QPainter& p, const TextRun& run, const std::vector<OutputLink>& links,
                         const TextSelection& selection, int line, int y, int baseline,
                         int charWidth) {
    const int runEnd = run.column + run.columns;
    // The underline lies one pixel below the baseline.
    const int under = y + baseline + 1;
    for (const OutputLink& link : links) {
        const int from = std::max(run.column, link.column);
        const int to = std::min(runEnd, link.column + link.columns);
        for (int c = from; c < to;) {
            const bool selected = selection.Contains(c, line);
            int end = c + 1;
            while (end < to && selection.Contains(end, line) == selected)
                ++end;
            p.setPen(ColourFromProfile(selected ? run.background : run.foreground));
            p.drawLine(c * charWidth, under, end * charWidth - 1, under);
            c = end;
        }
    }
}
