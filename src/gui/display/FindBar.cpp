#include "display/FindBar.h"

#include "display/COutputWnd.h"
#include "display/Selection.h"

#include <QAccessible>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <climits>

namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

FindBar::FindBar(COutputWnd& output, const AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_output(output), m_settings(settings) {
    setObjectName(QStringLiteral("findBar"));
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    // The bar shares the main window's keys with the menu bar: no letter of
    // File, Edit, View, World, Options, Window or Help.
    auto* label = new QLabel(QStringLiteral("F&ind:"), this);
    m_text = new QLineEdit(this);
    m_text->setAccessibleName(QStringLiteral("Find"));
    label->setBuddy(m_text);
    m_older = new QToolButton(this);
    m_older->setText(QStringLiteral("Older"));
    m_older->setArrowType(Qt::UpArrow);
    m_older->setToolTip(QStringLiteral("Next match, older (Enter, F3)"));
    m_older->setAccessibleName(QStringLiteral("Next match"));
    m_newer = new QToolButton(this);
    m_newer->setText(QStringLiteral("Newer"));
    m_newer->setArrowType(Qt::DownArrow);
    m_newer->setToolTip(QStringLiteral("Previous match, newer (Shift+Enter, Shift+F3)"));
    m_newer->setAccessibleName(QStringLiteral("Previous match"));
    m_case = new QCheckBox(QStringLiteral("Match &case"), this);
    m_regex = new QCheckBox(QStringLiteral("Regular e&xpression"), this);
    m_words = new QCheckBox(QStringLiteral("Whole wor&ds"), this);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("0000 of 00000")));
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close the find bar (Escape)"));
    m_close->setAutoRaise(true);

    row->addWidget(label);
    row->addWidget(m_text, 1);
    row->addWidget(m_older);
    row->addWidget(m_newer);
    row->addWidget(m_case);
    row->addWidget(m_regex);
    row->addWidget(m_words);
    row->addWidget(m_count);
    row->addWidget(m_close);

    for (QWidget* w : {static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_case),
                       static_cast<QWidget*>(m_regex), static_cast<QWidget*>(m_words),
                       static_cast<QWidget*>(m_older), static_cast<QWidget*>(m_newer),
                       static_cast<QWidget*>(m_close)})
        w->installEventFilter(this);

    auto changed = [this] {
        m_dirty = true;
        m_typing.start();
    };
    connect(m_text, &QLineEdit::textChanged, this, changed);
    for (QCheckBox* box : {m_case, m_regex, m_words})
        connect(box, &QCheckBox::toggled, this, changed);
    // As the player types, the newest match is shown once the typing
    // pauses: a scan of a long scroll-back per key would lag the keys.
    m_typing.setSingleShot(true);
    m_typing.setInterval(150);
    connect(&m_typing, &QTimer::timeout, this, [this] {
        m_serial.reset();
        FindOlder();
    });
    connect(m_older, &QToolButton::clicked, this, &FindBar::FindOlder);
    connect(m_newer, &QToolButton::clicked, this, &FindBar::FindNewer);
    connect(m_close, &QToolButton::clicked, this, &FindBar::closeBar);
    // New lines move every match by as many rows; the marks follow.
    connect(&m_output, &COutputWnd::flushed, this, [this] {
        if (isVisible() && m_serial)
            markViews();
    });
    hide();
}

void FindBar::Open() {
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
    markViews();
}

std::optional<FindMatch> FindBar::Current() const {
    if (!m_serial)
        return std::nullopt;
    const std::uint64_t newest = m_output.NewestSerial();
    if (*m_serial > newest)
        return std::nullopt;
    const auto line = static_cast<std::uint64_t>(newest - *m_serial);
    if (line >= static_cast<std::uint64_t>(m_output.buffer().LineCount()))
        return std::nullopt; // its line has left the store
    return FindMatch{static_cast<int>(line), m_column, m_columns};
}

QString FindBar::Status() const { return m_count->text(); }

bool FindBar::prepare() {
    m_typing.stop();
    if (!m_dirty)
        return m_valid;
    m_dirty = false;
    m_serial.reset();
    FindOptions options;
    options.text = m_text->text().toStdString();
    options.matchCase = m_case->isChecked();
    options.regularExpression = m_regex->isChecked();
    options.wholeWords = m_words->isChecked();
    const std::optional<std::string> error = m_finder.SetQuery(options);
    m_valid = !error.has_value() && m_finder.HasQuery();
    if (error)
        m_count->setText(Utf8(*error));
    else if (!m_valid)
        m_count->clear();
    if (!m_valid)
        markViews();
    return m_valid;
}

void FindBar::FindOlder() { step(true); }
void FindBar::FindNewer() { step(false); }

void FindBar::step(bool older) {
    if (!prepare())
        return;
    const CharacterSet charset = m_settings.m_characterSet;
    const OutputBuffer& buffer = m_output.buffer();
    const std::optional<FindMatch> from = Current();
    std::optional<FindMatch> found = older ? m_finder.FindOlder(buffer, from, charset)
                                           : m_finder.FindNewer(buffer, from, charset);
    bool wrapped = false;
    if (!found && from) {
        // Past the end: round to the other end, as finds do elsewhere.
        if (older) {
            found = m_finder.FindOlder(buffer, std::nullopt, charset);
        } else {
            // From beyond the oldest line: all of it is newer.
            found = m_finder.FindNewer(buffer, FindMatch{buffer.LineCount(), 0, 0}, charset);
        }
        wrapped = found.has_value();
    }
    showMatch(found, wrapped);
}

void FindBar::showMatch(std::optional<FindMatch> match, bool wrapped) {
    const CharacterSet charset = m_settings.m_characterSet;
    const OutputBuffer& buffer = m_output.buffer();
    if (!match) {
        m_serial.reset();
        m_count->setText(QStringLiteral("No matches"));
    } else {
        m_serial = m_output.NewestSerial() - static_cast<std::uint64_t>(match->line);
        m_column = match->column;
        m_columns = match->columns;
        const ScrollbackFinder::Count count = m_finder.CountMatches(buffer, match, charset);
        m_count->setText(QStringLiteral("%1 of %2%3")
                             .arg(count.position)
                             .arg(count.total)
                             .arg(wrapped ? QStringLiteral(" (wrapped)") : QString()));
        m_output.ScrollToLine(match->line);
    }
    markViews();
    // Heard as well as seen: the count label's name changes for a screen
    // reader, and with the screen reader setting the line is spoken.
    m_count->setAccessibleName(m_count->text());
    QAccessibleEvent event(m_count, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    if (m_speak) {
        std::string said;
        if (match)
            said = ColumnText(buffer.Line(match->line), 0, INT_MAX, charset) + ". ";
        said += m_count->text().toStdString();
        m_speak(said);
    }
}

void FindBar::markViews() {
    const ScrollbackFinder* finder = isVisible() && m_valid ? &m_finder : nullptr;
    const std::optional<FindMatch> current = finder ? Current() : std::nullopt;
    m_output.SetFindMarks(finder, current);
    if (m_mark)
        m_mark(finder, current);
}

void FindBar::closeBar() {
    m_typing.stop();
    hide();
    markViews();
    emit closed();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    const int k = key->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    const bool ours = enter || k == Qt::Key_F3 || k == Qt::Key_Escape;
    // F3 is a macro key of the main window: while the bar has the keyboard
    // it finds, and Escape closes the bar rather than anything else.
    if (event->type() == QEvent::ShortcutOverride) {
        if (ours) {
            event->accept();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (k == Qt::Key_Escape) {
        closeBar();
        return true;
    }
    if (enter && watched != m_text && watched != m_case && watched != m_regex &&
        watched != m_words)
        return QWidget::eventFilter(watched, event); // a button: Enter presses it
    if (ours) {
        step(!shift);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
