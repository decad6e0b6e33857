#pragma once

#include "connection/TextOutput.h"
#include "display/Colours.h"
#include "display/LineAnnouncer.h"
#include "display/LineRuns.h"
#include "display/OutputBuffer.h"
#include "display/ScrollbackFind.h"
#include "display/ScrollbackText.h"
#include "display/Selection.h"
#include "base/AppSettings.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <optional>

class OutputLinks;
class QPainter;
class UserInterface;

// The scroll-back of a world window on screen: paints the stored lines in
// their colours on a fixed grid, scrolls over the 500 lines with a 0-500
// scroll bar (as many positions as lines kept, when the player keeps more),
// and copies what the mouse selects to the clipboard.
class COutputWnd : public QAbstractScrollArea, public OutputSink {
    Q_OBJECT
public:
    // The scroll codes of the scroll bar and of Page Up / Page Down.
    enum ScrollCode {
        LineUp = 0, LineDown = 1, PageUp = 2, PageDown = 3,
        ThumbPosition = 4, ThumbTrack = 5, Top = 6, Bottom = 7,
    };
    static constexpr int kScrollRange = 500;
    static constexpr int kSelectionTimerMs = 30;

    // With `follows`, the window shows that window's store rather than its
    // own (the newest lines below a split window), and that window tells
    // it when to repaint.
    COutputWnd(const AppSettings& settings, UserInterface& ui, QWidget* parent = nullptr,
               const COutputWnd* follows = nullptr);
    // The link handler watches the viewport; it goes first, so no event of
    // the closing viewport reaches it once this window is half taken down.
    ~COutputWnd() override;

    // Pauses or resumes reading while the mouse selects; returns the paused
    // state as it was before. Set by the world window.
    void setPauseHook(std::function<bool(bool)> hook) { m_pause = std::move(hook); }

    void SetFont(const LogFont& record);
    // Measures the grid cell with the current font and returns its height.
    int GetLineHeight();
    int CharWidth() const { return m_charWidth; }
    int Columns() const { return m_columns; }
    int VisibleRows() const;
    int Offset() const { return m_offset; }

    // Appends text to the store at once; the screen follows at the next
    // frame, with all the blocks that came in the meantime moved in one go.
    void AddText(std::string_view text) override;
    // Brings the screen up to date with the store now.
    void FlushScreen();
    bool IsNewestLineComplete() const override { return m_buffer.IsNewestLineComplete(); }
    std::string NewestLine() const override {
        return m_buffer.LineCount() > 0 ? std::string(m_buffer.Line(0)) : std::string();
    }
    void EndLine() override { m_buffer.EndLine(); }
    bool CanClearOpenLine() const override { return true; }
    void ClearOpenLine() override;
    void AddStatusText(std::string_view line) override;
    const OutputBuffer& buffer() const { return *m_store; }

    bool IsFollower() const { return m_store != &m_buffer; }
    // The lines kept; the scroll bar gets a position for each.
    void SetScrollbackLines(int lines);
    int ScrollRange() const;
    // While on, a window scrolled back keeps showing the same lines as new
    // ones arrive (the newest are in sight elsewhere); off, it keeps its
    // distance from the newest line and the text moves on.
    void SetHoldPlace(bool on) { m_holdPlace = on; }
    // Marks the matches of a find in the rows painted, the current one
    // framed; nullptr for none. The finder must outlive its use here.
    void SetFindMarks(const ScrollbackFinder* finder, std::optional<FindMatch> current);
    // Lines begun since the window was made (see ScrollbackText).
    std::uint64_t NewestSerial() const { return m_text.NewestSerial(); }

    // Text added while this is on is local echo: read aloud only with the
    // screen reader setting.
    void SetLocalEcho(bool on) { m_localEcho = on; }
    // The store as plain text for assistive technology, mirrored from the
    // first time a reader looks; it catches up once per painted frame, when
    // what came is announced.
    ScrollbackText& accessibleText();
    // Called once per painted frame with what the frame brought to be read
    // (the pieces the accessibility bus is told of), while the text is
    // mirrored: for speech.
    void setFrameHook(std::function<void(const std::vector<LineAnnouncer::Piece>&)> hook) {
        m_frameHook = std::move(hook);
    }
    // Drawn over the text at the end of every paint (the keyboard caret).
    void setOverlay(std::function<void(QPainter&)> overlay) { m_overlay = std::move(overlay); }
    // The user chose another character set: repaint, and read the lines anew.
    void OnCharacterSetChanged();
    // Where a place of the grid lies on the screen, in viewport coordinates.
    QRect CellRect(TextPoint point) const;
    // Scrolls as little as needed to show a line (counted from the newest).
    void ScrollToLine(int line);

    // The user's colours changed: the colour state starts afresh.
    void ResetColours();
    // The wrap settings or the font changed: the horizontal scroll bar
    // follows the width of the wrapped text.
    void UpdateTextWidth();
    // Pixels of the text scrolled off to the left.
    int TextLeft() const;

    void OnVScroll(int code, int thumbPosition = 0);
    // Moves the scroll-back by whole lines, older for positive counts.
    void ScrollLines(int lines);

    // The links in the text, under the mouse and the caret.
    OutputLinks& links() const { return *m_links; }
    CharacterSet characterSet() const { return m_settings.m_characterSet; }

    // The selection in progress (empty when none).
    const TextSelection& selection() const { return m_selection; }
    TextPoint PointAt(QPoint pos) const;

signals:
    // The user (or a find) moved the scroll-back; 0 shows the newest line.
    void offsetChanged(int offset);
    // The screen was brought up to date with new text.
    void flushed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void measure();
    // The wrap settings and window facts that text is added with now.
    TextSettings textSettings() const;
    void syncScrollBar();
    int rowTop(int line) const;
    void updateLines(int from, int to);
    void scheduleFlush();
    void copySelection();
    void applyBackground();
    void announce();
    // Starts the mirror over when the character set changed; true if it did.
    bool followCharset();
    void paintUnicodeRun(QPainter& p, const TextRun& run, int line, int y);
    void moveTo(int offset, int rows);
    void paintFindMarks(QPainter& p, const QRect& area, int topLine);

    const AppSettings& m_settings;
    UserInterface& m_ui;
    OutputBuffer m_buffer;
    const OutputBuffer* m_store = &m_buffer; // what is shown: this window's or another's
    bool m_holdPlace = false;
    bool m_offsetMoved = false;
    bool m_newText = false; // lines came since the last flush
    bool m_textPass = false; // painting: false while backgrounds are filled
    const ScrollbackFinder* m_finder = nullptr;
    std::optional<FindMatch> m_currentMatch;
    UserColours m_colours;
    ColourState m_state;
    QFont m_font;
    int m_lineHeight = 16;
    int m_charWidth = 8;
    int m_ascent = 12;
    int m_columns = 80;
    int m_offset = 0;

    int m_wheelAngle = 0; // eighths of a degree not yet turned into lines

    TextSelection m_selection;
    bool m_selecting = false;
    bool m_pausedBySelection = false;
    QBasicTimer m_selectionTimer;
    std::function<bool(bool)> m_pause;

    // Screen work owed for text already in the store: lines to move the
    // picture up by, the bottom rows to repaint, or the whole window when a
    // move would no longer be right.
    int m_pendingLines = 0;
    int m_pendingRows = -1; // newest rows to repaint, 0..m_pendingRows; -1: none
    bool m_pendingFull = false;
    QTimer m_flushTimer;
    QElapsedTimer m_lastFlush;

    ScrollbackText m_text;
    LineAnnouncer m_announcer;
    bool m_localEcho = false;
    bool m_textChanged = false;
    QElapsedTimer m_clock;
    std::function<void(const std::vector<LineAnnouncer::Piece>&)> m_frameHook;
    std::function<void(QPainter&)> m_overlay;
    OutputLinks* m_links = nullptr;
};
