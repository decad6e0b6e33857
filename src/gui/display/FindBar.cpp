#include "display/FindBar.h"

#include "display/COutputWnd.h"
#include "display/Selection.h"

#include <QAccessible>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <climits>

namespace {

// Between the items of a row; the rows themselves sit closer together.
constexpr int kItemSpacing = 6;

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

FindBar::FindBar(COutputWnd& output, const AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_output(output), m_settings(settings) {
    setObjectName(QStringLiteral("findBar"));
    setAutoFillBackground(true);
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
    // The count, or what is wrong with an expression, takes the room it is
    // given rather than the room its text asks for: a long message must not
    // push the boxes and buttons about while the player types.
    m_count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("0000 of 00000")));
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close the find bar (Escape)"));
    m_close->setAutoRaise(true);
    // However narrow the window, about twenty characters can be typed and
    // read in the field; what does not fit beside it goes to a second row.
    m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(QString(20, QLatin1Char('x'))) +
                            m_text->fontMetrics().averageCharWidth() * 2);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    m_label = label;
    arrange(std::vector<int>(static_cast<std::size_t>(options().size()), 0));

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

QList<QWidget*> FindBar::options() const {
    return {m_case, m_regex, m_words, m_count};
}

void FindBar::arrange(const std::vector<int>& rows) {
    m_optionRows = rows;
    QList<QWidget*> all{m_label, m_text, m_older, m_newer, m_close};
    all += options();
    for (QWidget* w : all)
        for (QHBoxLayout* row : m_rows)
            row->removeWidget(w);
    const int rowCount = rows.empty() ? 1 : *std::max_element(rows.begin(), rows.end()) + 1;
    while (static_cast<int>(m_rows.size()) < rowCount) {
        auto* row = new QHBoxLayout;
        row->setSpacing(kItemSpacing);
        static_cast<QVBoxLayout*>(layout())->addLayout(row);
        m_rows.push_back(row);
    }
    while (static_cast<int>(m_rows.size()) > std::max(rowCount, 1)) {
        layout()->removeItem(m_rows.back());
        delete m_rows.back();
        m_rows.pop_back();
    }
    QHBoxLayout* top = m_rows.front();
    top->addWidget(m_label);
    top->addWidget(m_text, 3);
    top->addWidget(m_older);
    top->addWidget(m_newer);
    const QList<QWidget*> opts = options();
    for (int i = 0; i < opts.size(); ++i) {
        QHBoxLayout* row = m_rows[static_cast<std::size_t>(rows[static_cast<std::size_t>(i)])];
        row->addWidget(opts[i], opts[i] == m_count ? 2 : 0);
    }
    top->addWidget(m_close);
}

std::vector<int> FindBar::rowsFor(int width) const {
    const QMargins margins = layout()->contentsMargins();
    const int spacing = std::max(0, m_rows.front()->spacing());
    auto itemWidth = [](const QWidget* w) {
        return std::max(w->minimumWidth(), w->sizeHint().width());
    };
    const int room = width - margins.left() - margins.right();
    int top = m_text->minimumWidth() - spacing;
    for (const QWidget* w : {static_cast<const QWidget*>(m_label), static_cast<const QWidget*>(m_older),
                             static_cast<const QWidget*>(m_newer), static_cast<const QWidget*>(m_close)})
        top += spacing + itemWidth(w);
    const QList<QWidget*> opts = options();
    std::vector<int> rows(static_cast<std::size_t>(opts.size()), 0);
    int all = top;
    for (const QWidget* w : opts)
        all += spacing + (w == m_count ? w->minimumWidth() : itemWidth(w));
    if (all <= room)
        return rows;
    // The options flow over as many rows below as they need, in order.
    int row = 1;
    int used = -spacing;
    for (int i = 0; i < opts.size(); ++i) {
        const int w = opts[i] == m_count ? opts[i]->minimumWidth() : itemWidth(opts[i]);
        if (used >= 0 && used + spacing + w > room) {
            ++row;
            used = -spacing;
        }
        used += spacing + w;
        rows[static_cast<std::size_t>(i)] = row;
    }
    return rows;
}

void FindBar::FitWidth(int width) {
    const std::vector<int> rows = rowsFor(width);
    if (rows != m_optionRows) {
        arrange(rows);
        layout()->activate();
    }
}

void FindBar::resizeEvent(QResizeEvent* event) {
    FitWidth(event->size().width());
    QWidget::resizeEvent(event);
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
    // A message longer than the room it has can still be read in full.
    m_count->setToolTip(error ? m_count->text() : QString());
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
