#pragma once

#include "display/LineAnnouncer.h"
#include "display/ScrollbackText.h"

#include <QAccessibleWidget>

#include <functional>
#include <vector>

class COutputWnd;

// The output window as assistive technology sees it: a read-only terminal
// whose text is the scroll-back (lines, words, characters, offsets, the
// mouse selection), so a screen reader can read and review what came.
class OutputAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit OutputAccessible(COutputWnd* window);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    // The selection belongs to the mouse, which copies it when released: a
    // reader cannot make one.
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    COutputWnd* output() const;
    ScrollbackText& mirror() const;
    // The reading unit around an offset; false for the units the text
    // arithmetic does not know (sentences), left to Qt's own.
    bool unitAt(int offset, QAccessible::TextBoundaryType type, TextRange& range) const;
};

// Registers the interface for every output window (once).
void InstallOutputAccessible();

// Where the output's events go: the accessibility bus by default; a test
// that has no bus takes them here instead (null restores the default).
void SetOutputEventSink(std::function<void(QAccessibleEvent*)> sink);

// Tells assistive technology what one frame changed: old lines gone, a
// rewritten tail, and the new text to read (see LineAnnouncer).
void SendTextEvents(COutputWnd* window, const ScrollbackText::Change& change,
                    const std::vector<LineAnnouncer::Piece>& pieces);
