#pragma once

#include "display/LineLinks.h"
#include "display/LineRuns.h"
#include "display/Selection.h"
#include "base/AppSettings.h"

#include <QObject>
#include <QPoint>

#include <memory>
#include <optional>
#include <vector>

class COutputWnd;
class LinkOpener;
class QPainter;
class UserInterface;

// The links of the output window under the mouse and the keyboard: the
// pointer and the status bar change over a link, its tooltip shows the full
// address, Ctrl+click opens it (Enter with the output caret on it, through
// the caret), and the context menu copies its address. What opens goes to
// the desktop's browser and nowhere else; a link that shows a text other
// than its address asks first.
class OutputLinks : public QObject {
    Q_OBJECT
public:
    OutputLinks(COutputWnd& output, const AppSettings& settings, UserInterface& ui);
    ~OutputLinks() override;

    // Where links open; null goes back to the desktop's browser. Not owned.
    void setOpener(LinkOpener* opener);

    // The link at a place of the text grid, or at a point of the viewport.
    std::optional<OutputLink> linkAt(TextPoint point) const;
    std::optional<OutputLink> linkUnder(QPoint viewportPos) const;

    // Opens a link if it may open and the player agrees where asked; true
    // when it was handed to the browser.
    bool activate(const OutputLink& link);
    void copyAddress(const OutputLink& link);

    // How lines are wrapped now, which tells where an address went on.
    WrapShape wrapShape() const;

    // What the pointer, tooltip and status bar say of a link.
    static QString describe(const OutputLink& link);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hover(QPoint pos);
    void showStatus(const QString& text);
    bool contextMenu(QPoint pos, QPoint globalPos);

    COutputWnd& m_output;
    const AppSettings& m_settings;
    UserInterface& m_ui;
    std::unique_ptr<LinkOpener> m_desktop;
    LinkOpener* m_opener;
    std::optional<OutputLink> m_hovered;
};

// Underlines the links of one line under a run of it, in the colour its
// text paints in (the selection's where selected).
void PaintLinkUnderlines(QPainter& p, const TextRun& run, const std::vector<OutputLink>& links,
                         const TextSelection& selection, int line, int y, int baseline,
                         int charWidth);
