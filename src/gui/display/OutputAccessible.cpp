/*
 * Gives Qt's accessibility layer a text interface over the output window's ScrollbackText mirror:
 * offsets, reading units, caret and selection all come from that mirror and become QStrings only
 * when asked for. A factory, registered once, builds the interface for each COutputWnd that is not
 * a follower. Events go through Send, to a test's sink when one is set and to the accessibility
 * bus otherwise. SendTextEvents reports each change as removals followed by insertions, and caret
 * moves report a description change on reaching a new link, so the reader hears where it leads.
 */
#include "display/OutputAccessible.h"

#include "display/COutputWnd.h"
#include "display/OutputLinks.h"

#include <QAccessible>

#include <algorithm>

namespace {

// The mirror holds the text as shown, in UTF-8.
QString Characters(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A function-local static, so a sink can be set before any window exists; it starts empty, which
// means the bus.
std::function<void(QAccessibleEvent*)>& Sink() {
    static std::function<void(QAccessibleEvent*)> sink;
    return sink;
}

void Send(QAccessibleEvent& event) {
    if (Sink())
        Sink()(&event);
    else
        QAccessible::updateAccessibility(&event);
}

// The link the caret stands on, if any.
std::optional<OutputLink> LinkAtCaret(COutputWnd* window) {
    if (window == nullptr)
        return std::nullopt;
    const ScrollbackText& text = window->accessibleText();
    return window->links().linkAt(text.PointOf(text.Caret()));
}

// Qt asks this for every object it makes accessible; null leaves other classes, and follower
// views, to Qt's own interfaces.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // Only a window's own output is the terminal a reader reads; the view
    // of the newest lines below a split window shows the same store again.
    if (className == QLatin1String("COutputWnd") && object && object->isWidgetType() &&
        !static_cast<COutputWnd*>(object)->IsFollower())
        return new OutputAccessible(static_cast<COutputWnd*>(object));
    return nullptr;
}

} // namespace

void SetOutputEventSink(std::function<void(QAccessibleEvent*)> sink) {
    Sink() = std::move(sink);
}

void InstallOutputAccessible() {
    // The static initializer runs once per process, so however many windows call this, the factory
    // is installed once.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

OutputAccessible::OutputAccessible(COutputWnd* window)
    : QAccessibleWidget(window, QAccessible::Terminal) {
    // The mirror starts when a reader first asks for the text (or when text
    // comes while assistive technology is active), not here: Qt makes this
    // interface for every window it shows, listened to or not, and a mirror
    // started for nobody would double the memory of a long scroll-back.
}

COutputWnd* OutputAccessible::output() const { return static_cast<COutputWnd*>(widget()); }

ScrollbackText& OutputAccessible::mirror() const { return output()->accessibleText(); }

void* OutputAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        // A reader that takes the text hears what comes after it.
        mirror();
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role OutputAccessible::role() const { return QAccessible::Terminal; }

QAccessible::State OutputAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

QString OutputAccessible::text(QAccessible::Text type) const {
    switch (type) {
    case QAccessible::Name:
        return widget()->accessibleName().isEmpty() ? QStringLiteral("Output")
                                                    : widget()->accessibleName();
    case QAccessible::Description:
        // On a link the reader hears where it goes, as the mouse sees it.
        if (const auto link = LinkAtCaret(output()))
            return QStringLiteral("link ") + OutputLinks::describe(*link);
        return QStringLiteral("What the world sent, newest line last");
    default:
        return QAccessibleWidget::text(type);
    }
}

// Both offsets are zeroed first, so any index but 0 answers an empty range: the output has at most
// one selection.
void OutputAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0)
        return;
    const TextRange r = mirror().SelectionRange(output()->selection());
    *startOffset = r.start;
    *endOffset = r.end;
}

int OutputAccessible::selectionCount() const {
    const TextRange r = mirror().SelectionRange(output()->selection());
    // An empty range counts as no selection.
    return r.start < r.end ? 1 : 0;
}

int OutputAccessible::cursorPosition() const { return mirror().Caret(); }

void OutputAccessible::setCursorPosition(int position) {
    const auto before = LinkAtCaret(output());
    mirror().SetCaret(position);
    // The event carries the caret read back from the mirror after SetCaret, not the requested
    // position.
    QAccessibleTextCursorEvent event(widget(), mirror().Caret());
    Send(event);
    const auto after = LinkAtCaret(output());
    // A description change is sent only when the caret lands on a link different from the one it
    // was on, compared by column and address; moving within one link, or off links, sends nothing.
    if (after && !(before && before->column == after->column &&
                   before->address == after->address)) {
        QAccessibleEvent entered(widget(), QAccessible::DescriptionChanged);
        Send(entered);
    }
}

QString OutputAccessible::text(int startOffset, int endOffset) const {
    return Characters(mirror().Text(startOffset, endOffset));
}

bool OutputAccessible::unitAt(int offset, QAccessible::TextBoundaryType type,
                              TextRange& range) const {
    const ScrollbackText& t = mirror();
    switch (type) {
    case QAccessible::CharBoundary: range = t.CharacterAt(offset); return true;
    case QAccessible::WordBoundary: range = t.WordAt(offset); return true;
    case QAccessible::LineBoundary:
    // Paragraphs are answered as lines.
    case QAccessible::ParagraphBoundary: range = t.LineAt(offset); return true;
    // No boundary means the whole text, from 0 to its length.
    case QAccessible::NoBoundary: range = {0, t.Length()}; return true;
    default: return false;
    }
}

QString OutputAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                       int* startOffset, int* endOffset) const {
    TextRange r;
    // Sentences are not known to unitAt and go to Qt's own default.
    if (!unitAt(offset, boundaryType, r))
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset,
                                                      endOffset);
    *startOffset = r.start;
    *endOffset = r.end;
    return text(r.start, r.end);
}

QString OutputAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
    TextRange r;
    if (!unitAt(offset, boundaryType, r))
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset,
                                                          endOffset);
    *startOffset = *endOffset = -1;
    if (boundaryType == QAccessible::NoBoundary || r.start <= 0)
        return QString();
    // The unit before is the one holding the character just left of the current unit's start.
    unitAt(r.start - 1, boundaryType, r);
    *startOffset = r.start;
    *endOffset = r.end;
    return text(r.start, r.end);
}

QString OutputAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const {
    TextRange r;
    if (!unitAt(offset, boundaryType, r))
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset,
                                                         endOffset);
    *startOffset = *endOffset = -1;
    // Stops at the end of the text, and on an empty unit, whose end equals its start and would
    // only find itself again.
    if (boundaryType == QAccessible::NoBoundary || r.end >= characterCount() || r.start == r.end)
        return QString();
    // The unit after is the one that starts where the current unit ends.
    unitAt(r.end, boundaryType, r);
    *startOffset = r.start;
    *endOffset = r.end;
    return text(r.start, r.end);
}

int OutputAccessible::characterCount() const { return mirror().Length(); }

QRect OutputAccessible::characterRect(int offset) const {
    const TextPoint p = mirror().PointOf(offset);
    QWidget* viewport = output()->viewport();
    const QRect cell = output()->CellRect(p);
    // A cell scrolled out of the viewport answers an empty rectangle; one in view is given in
    // screen coordinates.
    if (!cell.intersects(viewport->rect()))
        return QRect();
    return QRect(viewport->mapToGlobal(cell.topLeft()), cell.size());
}

int OutputAccessible::offsetAtPoint(const QPoint& point) const {
    QWidget* viewport = output()->viewport();
    const QPoint local = viewport->mapFromGlobal(point);
    // A point outside the viewport has no offset, answered as -1.
    if (!viewport->rect().contains(local))
        return -1;
    return mirror().OffsetOf(output()->PointAt(local));
}

void OutputAccessible::scrollToSubstring(int startIndex, int) {
    // Only the start matters: the view scrolls to the line holding it.
    output()->ScrollToLine(mirror().PointOf(startIndex).line);
}

QString OutputAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // Colours are not told; the whole text is one run without attributes.
    (void)offset;
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void SendTextEvents(COutputWnd* window, const ScrollbackText::Change& change,
                    const std::vector<LineAnnouncer::Piece>& pieces) {
    // Qt makes the interface as soon as a window shows, bus or not; the
    // texts are built only when someone listens.
    if (!Sink() && !QAccessible::isActive())
        return;
    // Removal at the start is reported at offset 0 before the tail's removal at tailFrom, and both
    // before the new pieces, each at its own offset.
    if (!change.removedAtStart.empty()) {
        QAccessibleTextRemoveEvent event(window, 0, Characters(change.removedAtStart));
        Send(event);
    }
    if (!change.removedTail.empty()) {
        QAccessibleTextRemoveEvent event(window, change.tailFrom, Characters(change.removedTail));
        Send(event);
    }
    for (const LineAnnouncer::Piece& piece : pieces) {
        QAccessibleTextInsertEvent event(window, piece.offset, Characters(piece.text));
        Send(event);
    }
}
