#include "display/COutputWnd.h"

#include "display/CharacterCoding.h"
#include "display/ClusterPainter.h"
#include "display/DisplayFont.h"
#include "display/LineRuns.h"
#include "display/OutputAccessible.h"
#include "display/OutputLinks.h"
#include "display/ScrollbackFind.h"
#include "display/StatusLineWrap.h"
#include "shell/QtUserInterface.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

COutputWnd::COutputWnd(const AppSettings& settings, UserInterface& ui, QWidget* parent,
                       const COutputWnd* follows)
    : QAbstractScrollArea(parent), m_settings(settings), m_ui(ui),
      m_colours(settings.m_foreground, settings.m_background), m_state(m_colours) {
    if (follows != nullptr)
        m_store = &follows->m_buffer;
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // Shown while the text is wrapped wider than the window (80 columns in
    // a narrow window), so the ends of the lines can be reached.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    applyBackground();
    InstallOutputAccessible();
    m_clock.start();
    m_links = new OutputLinks(*this, settings, ui);

    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, ScrollRange());
    bar->setPageStep(1);
    bar->setSingleStep(1);
    // The bar only reports what the user did; the window decides the offset
    // and puts the thumb where the offset says.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: OnVScroll(LineUp); break;
        case QAbstractSlider::SliderSingleStepAdd: OnVScroll(LineDown); break;
        case QAbstractSlider::SliderPageStepSub: OnVScroll(PageUp); break;
        case QAbstractSlider::SliderPageStepAdd: OnVScroll(PageDown); break;
        case QAbstractSlider::SliderMove: OnVScroll(ThumbTrack, bar->sliderPosition()); break;
        case QAbstractSlider::SliderToMinimum: OnVScroll(Top); break;
        case QAbstractSlider::SliderToMaximum: OnVScroll(Bottom); break;
        default: break;
        }
        bar->setSliderPosition(ScrollRange() - m_offset);
    });
    // The wheel over the bar scrolls the text like the wheel over the text.
    bar->installEventFilter(this);
    m_font = FontFromLogFont(settings.m_font);
    measure();
    syncScrollBar();
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] { FlushScreen(); });
}

void COutputWnd::applyBackground() {
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, ColourFromProfile(m_settings.m_background));
    pal.setColor(QPalette::Base, ColourFromProfile(m_settings.m_background));
    viewport()->setPalette(pal);
}

void COutputWnd::measure() {
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const QFontMetrics fm(m_font);
    m_charWidth = std::max(1, fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXyZ")) / 26);
    m_ascent = fm.ascent();
    // Some fonts draw the underscore below their own descent (DejaVu Sans
    // Mono at small sizes): the row must hold it, or the bottom row cuts it
    // off and the row below paints over it.
    const QRect underscore = fm.boundingRect(QLatin1Char('_'));
    m_lineHeight = std::max({1, fm.height(), m_ascent + underscore.bottom() + 1});
    // Scalable fonts advance by fractions of a pixel; the spacing puts every
    // glyph of a run exactly on its grid cell.
    const qreal advance = QFontMetricsF(m_font).horizontalAdvance(QLatin1Char('M'));
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, m_charWidth - advance);
}

void COutputWnd::SetFont(const LogFont& record) {
    m_font = FontFromLogFont(record);
    measure();
    UpdateTextWidth();
    viewport()->update();
}

void COutputWnd::UpdateTextWidth() {
    // Wrapped at the window's width the text always fits; at the virtual 80
    // columns it may not.
    const int textWidth = m_settings.m_wrapToScreen != 0 ? 0 : 80 * m_charWidth;
    QScrollBar* bar = horizontalScrollBar();
    bar->setRange(0, std::max(0, textWidth - viewport()->width()));
    bar->setPageStep(std::max(1, viewport()->width()));
    bar->setSingleStep(m_charWidth);
}

int COutputWnd::TextLeft() const { return horizontalScrollBar()->value(); }

void COutputWnd::scrollContentsBy(int dx, int) {
    // Vertical moves are the window's own (OnVScroll); a sideways one
    // shows every row from another column.
    if (dx != 0)
        viewport()->update();
}

int COutputWnd::GetLineHeight() {
    measure();
    return m_lineHeight;
}

int COutputWnd::VisibleRows() const { return viewport()->height() / m_lineHeight; }

void COutputWnd::syncScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, ScrollRange());
    const QSignalBlocker block(bar);
    bar->setValue(ScrollRange() - m_offset);
}

void COutputWnd::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (m_pendingLines > 0 || m_pendingRows >= 0)
        m_pendingFull = true;
    syncScrollBar();
    measure();
    m_columns = std::max(1, viewport()->width() / m_charWidth);
    UpdateTextWidth();
}

int COutputWnd::rowTop(int line) const {
    return viewport()->height() - (line - m_offset + 1) * m_lineHeight;
}

TextSettings COutputWnd::textSettings() const {
    TextSettings ts;
    ts.wrapToScreen = m_settings.m_wrapToScreen != 0;
    ts.screenColumns = m_columns;
    ts.wordWrap = m_settings.m_wordWrap != 0;
    ts.indentWrapped = m_settings.m_indentWrapped != 0;
    ts.bellSound = m_settings.m_bellSound != 0;
    ts.charset = m_settings.m_characterSet;
    return ts;
}

void COutputWnd::AddStatusText(std::string_view line) {
    const TextSettings ts = textSettings();
    AddText(WrapStatusLine(line, ts.WrapWidth(), ts.charset));
}

void COutputWnd::AddText(std::string_view text) {
    const TextSettings ts = textSettings();
    // A reader that is already listening hears this text, so the mirror has
    // to hold what stood before it; so does speech, with the screen reader
    // setting.
    if (!m_text.IsStarted() && (QAccessible::isActive() || m_settings.m_screenReader != 0))
        m_text.Start(*m_store, m_settings.m_characterSet);
    const AddTextResult r = m_buffer.AddText(text, ts);
    const ScrollbackText::Touched touched = m_text.Added(r);
    if (m_localEcho)
        m_announcer.MarkEcho(touched);
    if (r.bells > 0)
        m_ui.beep();
    if (r.newLines == 0 && !r.continuedNewest)
        return;
    m_textChanged = true;
    m_newText = true;
    if (m_holdPlace && m_offset > 0) {
        // Read back in a split window: the history stays where the player
        // is, while the part below shows what comes. Only at the top of a
        // full store does the picture move, as the oldest lines go.
        const int max = std::max(1, m_store->LineCount() - VisibleRows());
        const int held = m_offset + r.newLines;
        m_offset = std::min(held, max);
        if (m_offset != held)
            m_pendingFull = true;
        m_offsetMoved = true;
        scheduleFlush();
        return;
    }
    // Text pours in far faster than a screen can show it: the moves of all
    // blocks until the next frame add up to one, and only the rows that move
    // uncovered are painted.
    m_pendingLines += r.newLines;
    m_pendingRows = std::max(m_pendingRows + r.newLines, std::min(r.newLines, m_store->LineCount() - 1));
    scheduleFlush();
}

void COutputWnd::ClearOpenLine() {
    if (m_buffer.IsNewestLineComplete())
        return;
    m_buffer.ClearOpenLine();
    // As when the newest row is continued: the mirror catches up and the
    // bottom row is painted again, also when nothing follows.
    m_textChanged = true;
    m_newText = true;
    m_pendingRows = std::max(m_pendingRows, 0);
    scheduleFlush();
}

void COutputWnd::scheduleFlush() {
    if (m_flushTimer.isActive())
        return;
    constexpr qint64 kFrameMs = 16;
    const qint64 since = m_lastFlush.isValid() ? m_lastFlush.elapsed() : kFrameMs;
    m_flushTimer.start(static_cast<int>(std::max<qint64>(0, kFrameMs - since)));
}

void COutputWnd::FlushScreen() {
    m_flushTimer.stop();
    if (m_textChanged)
        announce();
    if (m_offsetMoved) {
        m_offsetMoved = false;
        syncScrollBar();
    }
    if (m_newText) {
        m_newText = false;
        m_lastFlush.start();
        emit flushed();
    }
    if (m_pendingLines == 0 && m_pendingRows < 0 && !m_pendingFull)
        return;
    m_lastFlush.start();
    QWidget* vp = viewport();
    const int rows = VisibleRows();
    if (m_pendingFull || m_pendingLines >= rows || m_pendingRows >= rows) {
        vp->update();
    } else {
        if (m_pendingLines > 0)
            vp->scroll(0, -m_pendingLines * m_lineHeight);
        if (m_pendingRows >= 0)
            updateLines(0, m_pendingRows);
    }
    m_pendingLines = 0;
    m_pendingRows = -1;
    m_pendingFull = false;
}

void COutputWnd::updateLines(int from, int to) {
    if (from > to)
        std::swap(from, to);
    const int top = rowTop(to), bottom = rowTop(from) + m_lineHeight;
    viewport()->update(0, top, viewport()->width(), bottom - top);
}

void COutputWnd::ResetColours() {
    m_colours = UserColours(m_settings.m_foreground, m_settings.m_background);
    m_state.Reset(m_colours);
    applyBackground();
    viewport()->update();
}

void COutputWnd::OnVScroll(int code, int thumbPosition) {
    // The user's move goes on top of the picture the store already shows.
    FlushScreen();
    const int rows = VisibleRows();
    const int max = m_store->LineCount() - rows;
    if (max < 1)
        return;
    int offset = m_offset;
    switch (code) {
    case LineUp: offset = m_offset + 1; break;
    case LineDown: offset = m_offset - 1; break;
    case PageUp: offset = m_offset + rows; break;
    case PageDown: offset = m_offset - rows; break;
    case ThumbPosition:
    case ThumbTrack: offset = ScrollRange() - thumbPosition; break;
    case Top: offset = max; break;
    case Bottom: offset = 0; break;
    default: break;
    }
    moveTo(std::clamp(offset, 0, max), rows);
}

void COutputWnd::ScrollLines(int lines) {
    FlushScreen();
    const int rows = VisibleRows();
    const int max = m_store->LineCount() - rows;
    if (max < 1)
        return;
    moveTo(std::clamp(m_offset + lines, 0, max), rows);
}

void COutputWnd::wheelEvent(QWheelEvent* event) {
    // A sideways wheel (or tilt) moves along the lines when they are wider
    // than the window.
    if (event->angleDelta().x() != 0 && horizontalScrollBar()->maximum() > 0) {
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() - event->angleDelta().x() * 3 * m_charWidth /
                                         QWheelEvent::DefaultDeltasPerStep);
    }
    // The bar's page is one position, which would hold a notch to one line;
    // the desktop's lines per notch are counted here instead, keeping the
    // 0-500 range. Fine-grained wheels add up to whole notches.
    m_wheelAngle += event->angleDelta().y();
    const int notches = m_wheelAngle / QWheelEvent::DefaultDeltasPerStep;
    m_wheelAngle -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        ScrollLines(notches * QApplication::wheelScrollLines());
    event->accept();
}

bool COutputWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void COutputWnd::moveTo(int offset, int rows) {
    const int delta = offset - m_offset;
    if (delta != 0) {
        if (std::abs(delta) < rows)
            viewport()->scroll(0, delta * m_lineHeight);
        else
            viewport()->update();
    }
    const bool changed = offset != m_offset;
    m_offset = offset;
    syncScrollBar();
    if (changed)
        emit offsetChanged(m_offset);
}

void COutputWnd::paintEvent(QPaintEvent* event) {
    // This paint draws rows from the store as it is now; moving the picture
    // afterwards by what was owed would shift them a second time.
    if (m_pendingLines > 0 || m_pendingRows >= 0)
        m_pendingFull = true;
    QPainter p(viewport());
    p.setFont(m_font);
    p.translate(-TextLeft(), 0);
    const QRect area = event->rect();
    const int rows = VisibleRows();
    const int topLine = std::min(m_offset + rows + 1, m_store->LineCount() - 1);
    // Backgrounds first, then the text: a glyph that reaches below its row
    // (an underscore, a descender, a mark under a letter) must not be
    // covered by the background of the row below it. Both passes read the
    // colour sequences from the same colour state, so the state ends as one
    // pass would leave it.
    const ColourState before = m_state;
    for (const bool textPass : {false, true}) {
        m_textPass = textPass;
        if (textPass)
            m_state = before;
        for (int i = topLine; i >= m_offset; --i) {
            const int y = rowTop(i);
            if (y >= area.bottom() + 1 || y + m_lineHeight <= area.top())
                continue;
            const CharacterSet charset = m_settings.m_characterSet;
            const std::vector<OutputLink> links =
                m_textPass ? FindLinks(*m_store, i, charset, m_links->wrapShape()) : std::vector<OutputLink>();
            LineRuns runs(m_store->Line(i), m_state, m_colours, charset);
            for (TextRun run; runs.Next(run);) {
                if (!links.empty())
                    PaintLinkUnderlines(p, run, links, m_selection, i, y, m_ascent, m_charWidth);
                if (charset != CharacterSet::SevenBit) {
                    paintUnicodeRun(p, run, i, y);
                    continue;
                }
                // Split the run where the selection starts or ends inside it.
                std::size_t begin = 0;
                while (begin < run.text.size()) {
                    const int col = run.column + static_cast<int>(begin);
                    const bool selected = m_selection.Contains(col, i);
                    std::size_t end = begin + 1;
                    while (end < run.text.size() &&
                           m_selection.Contains(run.column + static_cast<int>(end), i) == selected)
                        ++end;
                    const QColor fg = ColourFromProfile(selected ? run.background : run.foreground);
                    const QColor bg = ColourFromProfile(selected ? run.foreground : run.background);
                    const std::string_view part = run.text.substr(begin, end - begin);
                    const QRect cell(col * m_charWidth, y, static_cast<int>(part.size()) * m_charWidth,
                                     m_lineHeight);
                    if (!m_textPass) {
                        p.fillRect(cell, bg);
                    } else {
                        p.setPen(fg);
                        p.drawText(QPoint(cell.x(), y + m_ascent),
                                   QString::fromLatin1(part.data(), static_cast<qsizetype>(part.size())));
                    }
                    begin = end;
                }
            }
        }
    }
    paintFindMarks(p, area, topLine);
    if (m_overlay)
        m_overlay(p);
}

void COutputWnd::SetFindMarks(const ScrollbackFinder* finder, std::optional<FindMatch> current) {
    m_finder = finder;
    m_currentMatch = current;
    viewport()->update();
}

void COutputWnd::paintFindMarks(QPainter& p, const QRect& area, int topLine) {
    if (m_finder == nullptr || !m_finder->HasQuery())
        return;
    // Drawn over the text, translucent, so the colours of the game stay
    // readable under every match; the current one also gets a frame.
    const QColor fill(255, 200, 0, 110);
    const QColor frame(255, 140, 0);
    for (int i = topLine; i >= m_offset; --i) {
        const int y = rowTop(i);
        if (y >= area.bottom() + 1 || y + m_lineHeight <= area.top())
            continue;
        for (const FindMatch& m : m_finder->MatchesInLine(m_store->Line(i), i,
                                                         m_settings.m_characterSet)) {
            const QRect cells(m.column * m_charWidth, y, m.columns * m_charWidth, m_lineHeight);
            p.fillRect(cells, fill);
            if (m_currentMatch && *m_currentMatch == m) {
                p.setPen(QPen(frame, 2));
                p.drawRect(cells.adjusted(1, 1, -1, -1));
            }
        }
    }
}

void COutputWnd::SetScrollbackLines(int lines) {
    FlushScreen();
    m_buffer.SetMaxLines(lines);
    const int max = std::max(0, m_store->LineCount() - VisibleRows());
    if (m_offset > max) {
        m_offset = max;
        emit offsetChanged(m_offset);
    }
    syncScrollBar();
    m_textChanged = true;
    viewport()->update();
    scheduleFlush();
}

int COutputWnd::ScrollRange() const {
    return std::max<int>(kScrollRange, m_store->MaxLines());
}

namespace {

// Whether a font draws a character exactly one cell wide. Every window
// paints with the one display font, so one cache serves them all; it starts
// over when the font or the cell changes.
class CellFit {
public:
    CellFit(const QFont& font, int cellWidth) : m_metrics(font) {
        const QString key = font.key();
        if (key != cache().key || cellWidth != cache().cellWidth) {
            cache().key = key;
            cache().cellWidth = cellWidth;
            cache().fits.clear();
        }
    }
    bool operator()(char32_t code) {
        auto& fits = cache().fits;
        const auto found = fits.constFind(code);
        if (found != fits.cend())
            return *found;
        const QChar ch(static_cast<char16_t>(code));
        const bool fit = code <= 0xFFFF && m_metrics.inFont(ch) &&
                         m_metrics.horizontalAdvance(ch) == cache().cellWidth;
        fits.insert(code, fit);
        return fit;
    }

private:
    struct Cache {
        QString key;
        int cellWidth = 0;
        QHash<char32_t, bool> fits;
    };
    static Cache& cache() {
        static Cache c;
        return c;
    }
    QFontMetrics m_metrics;
};

} // namespace

void COutputWnd::paintUnicodeRun(QPainter& p, const TextRun& run, int line, int y) {
    // Every character is placed in its own columns, so that a glyph the font
    // draws wider or narrower than its cells (a fallback font for CJK, a
    // combining mark) cannot push the rest of the row out of its columns.
    // Printable ASCII stretches are drawn in one go: the grid font is fixed.
    // So are other one-column characters whose glyph the font draws exactly
    // one cell wide (accents, Cyrillic, Greek in most fixed fonts).
    const CharacterSet charset = m_settings.m_characterSet;
    CellFit fitsCell(m_font, m_charWidth);
    QFont font = m_font;
    font.setUnderline(run.underline);
    p.setFont(font);
    QString ascii;
    int asciiColumn = run.column;
    bool asciiSelected = false;
    auto drawCells = [&](int column, int columns, const QString& text, bool selected,
                         bool marked = false) {
        const QColor fg = ColourFromProfile(selected ? run.background : run.foreground);
        const QColor bg = ColourFromProfile(selected ? run.foreground : run.background);
        const QRect cell(column * m_charWidth, y, columns * m_charWidth, m_lineHeight);
        if (!m_textPass) {
            p.fillRect(cell, bg);
            return;
        }
        p.setPen(fg);
        if (marked)
            DrawCluster(p, text, QPoint(cell.x(), y + m_ascent), cell.width());
        else
            p.drawText(QPoint(cell.x(), y + m_ascent), text);
    };
    auto flushAscii = [&] {
        if (!ascii.isEmpty())
            drawCells(asciiColumn, static_cast<int>(ascii.size()), ascii, asciiSelected);
        ascii.clear();
    };
    int column = run.column;
    const std::string_view text = run.text;
    // A combining mark after a character: the two are drawn as one, so the
    // mark lands on its character rather than in a cell of its own.
    auto markAt = [&](std::size_t at) {
        if (at >= text.size() || static_cast<unsigned char>(text[at]) < 0x80)
            return false;
        const DisplayChar mark = ReadDisplayChar(text.substr(at), charset);
        return mark.Shown() && mark.width == 0;
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const bool selected = m_selection.Contains(column, line);
        const auto b = static_cast<unsigned char>(text[pos]);
        const bool ascii7 = b < 0x80;
        if (ascii7 && !markAt(pos + 1)) {
            if (ascii.isEmpty() || selected != asciiSelected) {
                flushAscii();
                asciiColumn = column;
                asciiSelected = selected;
            }
            ascii += QLatin1Char(text[pos]);
            ++pos;
            ++column;
            continue;
        }
        DisplayChar c;
        if (ascii7) {
            c.code = b;
            c.width = 1;
        } else {
            c = ReadDisplayChar(text.substr(pos), charset);
        }
        const bool markFollows = markAt(pos + c.length);
        if (c.Shown() && c.width == 1 && !markFollows && fitsCell(c.code)) {
            if (ascii.isEmpty() || selected != asciiSelected) {
                flushAscii();
                asciiColumn = column;
                asciiSelected = selected;
            }
            std::string utf8;
            AppendUtf8(utf8, c.code);
            ascii += QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
            pos += c.length;
            ++column;
            continue;
        }
        flushAscii();
        pos += c.length;
        if (!c.Shown())
            continue;
        std::string cluster;
        AppendUtf8(cluster, c.code);
        // Marks that take no column are drawn with the character they sit on.
        bool marked = false;
        while (pos < text.size() && static_cast<unsigned char>(text[pos]) >= 0x80) {
            const DisplayChar mark = ReadDisplayChar(text.substr(pos), charset);
            if (!mark.Shown() || mark.width != 0)
                break;
            AppendUtf8(cluster, mark.code);
            pos += mark.length;
            marked = true;
        }
        const int columns = c.width;
        drawCells(column, std::max(columns, 1), QString::fromUtf8(cluster.data(),
                                                                  static_cast<qsizetype>(cluster.size())),
                  selected, marked);
        column += columns;
    }
    flushAscii();
    p.setFont(m_font);
}

TextPoint COutputWnd::PointAt(QPoint pos) const {
    return {(pos.x() + TextLeft()) / m_charWidth,
            m_offset + (viewport()->height() - pos.y()) / m_lineHeight};
}

void COutputWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const bool wasPaused = m_pause ? m_pause(true) : true;
    if (!wasPaused)
        m_pausedBySelection = true;
    const TextPoint at = PointAt(event->position().toPoint());
    m_selection = {at, at};
    m_selecting = true; // the widget holds the mouse while a button is down
    m_selectionTimer.start(kSelectionTimerMs, this);
}

void COutputWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!m_selecting)
        return;
    FlushScreen();
    const int previous = m_selection.end.line;
    m_selection.end = PointAt(event->position().toPoint());
    updateLines(previous, m_selection.end.line);
}

void COutputWnd::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_selectionTimer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    if (m_selection.end.line < m_offset)
        OnVScroll(LineDown);
    else if (m_selection.end.line > m_offset + VisibleRows())
        OnVScroll(LineUp);
}

void COutputWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_selectionTimer.stop();
    if (!m_selecting)
        return;
    m_selecting = false;
    m_selection.end = PointAt(event->position().toPoint());
    copySelection();
    m_selection = {};
    viewport()->update();
    if (m_pausedBySelection) {
        m_pausedBySelection = false;
        if (m_pause)
            m_pause(false);
    }
}

void COutputWnd::copySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        m_ui.message("Unable to open clipboard");
        return;
    }
    // In 7-bit the clipboard carries the bytes as Latin-1, as the store
    // holds them; the other sets copy the text as shown.
    const CharacterSet charset = m_settings.m_characterSet;
    const std::string text = SelectionText(*m_store, m_selection, charset);
    const QString copied = charset == CharacterSet::SevenBit
                               ? fromLatin1(text)
                               : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    clipboard->setText(copied);
    // As in a terminal, what was just selected also pastes with the middle
    // button. A click that selected nothing leaves that selection alone.
    if (!m_selection.IsEmpty() && clipboard->supportsSelection())
        clipboard->setText(copied, QClipboard::Selection);
}

bool COutputWnd::followCharset() {
    // Every line reads anew in the other set; the reader finds the new text
    // when it looks, and nothing already read is read out again.
    if (!m_text.IsStarted() || m_text.Charset() == m_settings.m_characterSet)
        return false;
    m_text.Start(*m_store, m_settings.m_characterSet);
    return true;
}

void COutputWnd::OnCharacterSetChanged() {
    followCharset();
    viewport()->update();
}

ScrollbackText& COutputWnd::accessibleText() {
    if (!m_text.IsStarted())
        m_text.Start(*m_store, m_settings.m_characterSet);
    else
        followCharset();
    return m_text;
}

void COutputWnd::announce() {
    m_textChanged = false;
    if (!m_text.IsStarted() || followCharset())
        return;
    const ScrollbackText::Change change = m_text.Sync(*m_store);
    const auto pieces = m_announcer.Frame(m_text, change, m_settings.m_screenReader != 0,
                                          m_clock.elapsed());
    // The mirror runs only once a reader has looked or listens, so the
    // events cost nothing otherwise.
    SendTextEvents(this, change, pieces);
    if (m_frameHook)
        m_frameHook(pieces);
}

QRect COutputWnd::CellRect(TextPoint point) const {
    return {point.column * m_charWidth - TextLeft(), rowTop(point.line), m_charWidth,
            m_lineHeight};
}

void COutputWnd::ScrollToLine(int line) {
    const int rows = std::max(1, VisibleRows());
    int offset = m_offset;
    if (line < m_offset)
        offset = line;
    else if (line >= m_offset + rows)
        offset = line - rows + 1;
    if (offset != m_offset)
        OnVScroll(ThumbPosition, ScrollRange() - offset);
}

COutputWnd::~COutputWnd() {
    delete m_links;
    m_links = nullptr;
}
