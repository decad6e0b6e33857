#include "display/GameDataBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A progress bar counts in int: a game that counts past it is shown to scale
// (so the bar is as full as value/max says), never clipped.
constexpr long long kBarSteps = 1000000;

// A gauge is never wider than this, whatever its label: the room's line
// needs the rest.
constexpr int kMaxGaugeWidth = 260;
// Room beside the text for the box's frame and a little air.
constexpr int kTextPadding = 24;

// The gauge's text as it fits in the widest gauge: a long label gives way
// first, then the amount.
QString FittedText(const QFontMetrics& fm, const QString& label, const QString& amount) {
    const int room = kMaxGaugeWidth - kTextPadding;
    const QString whole = label + QLatin1Char(' ') + amount;
    if (fm.horizontalAdvance(whole) <= room)
        return whole;
    const QString tail = QLatin1Char(' ') + amount;
    const int forLabel = room - fm.horizontalAdvance(tail);
    if (forLabel > fm.horizontalAdvance(QStringLiteral("Wm\u2026")))
        return fm.elidedText(label, Qt::ElideRight, forLabel) + tail;
    return fm.elidedText(whole, Qt::ElideRight, room);
}

std::pair<int, int> BarRangeAndValue(long long value, long long max) {
    value = std::clamp(value, 0LL, max);
    if (max <= INT_MAX)
        return {static_cast<int>(max), static_cast<int>(value)};
    const double share = static_cast<double>(value) / static_cast<double>(max);
    return {static_cast<int>(kBarSteps), static_cast<int>(share * kBarSteps)};
}

// A gauge that asks for the width of its text but may be narrower: a window
// too narrow for every gauge squeezes them, and its text then gives way. (A
// minimum width would not squeeze: the layout keeps each gauge at its
// minimum and lays them over one another, the text of one over the box of
// the next.)
class GaugeBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    // Grows only: a bar that shrank with each blow would move its
    // neighbours.
    void askFor(int width) {
        if (width <= m_wanted)
            return;
        m_wanted = width;
        updateGeometry();
    }
    QSize sizeHint() const override {
        return {std::max(m_wanted, minimumSizeHint().width()), QProgressBar::sizeHint().height()};
    }
    // The base's minimum asks for the size hint, which asks for this one.
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("Wm\u2026")) + kTextPadding,
                QProgressBar::sizeHint().height()};
    }
    QString text() const override {
        // Measured as the width the bar asks for was, so a bar at that width
        // shows its text whole.
        const QString whole = QProgressBar::text();
        const int room = width() - kTextPadding;
        if (fontMetrics().horizontalAdvance(whole) <= room)
            return whole;
        return fontMetrics().elidedText(whole, Qt::ElideRight, std::max(room, 0));
    }

private:
    int m_wanted = 0;
};

} // namespace

GameDataBar::GameDataBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GameDataBar"));
    setAccessibleName(QStringLiteral("Game data"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 1, 2, 1);
    m_layout->setSpacing(6);
    m_roomLabel = new QLabel(this);
    m_roomLabel->setObjectName(QStringLiteral("GameDataRoom"));
    m_roomLabel->setTextFormat(Qt::PlainText);
    m_roomLabel->setFocusPolicy(Qt::TabFocus);
    m_layout->addStretch(0);
    m_layout->addWidget(m_roomLabel, 1);
    hide();
}

QColor GameDataBar::ColourFor(long long value, long long max) {
    if (max <= 0)
        return QColor(0x80, 0x80, 0x80);
    // As shares, not products: a game's numbers may be near the end of the
    // range, where value * 4 overflows.
    const double share = static_cast<double>(value) / static_cast<double>(max);
    if (share < 0.25)
        return QColor(0xC0, 0x20, 0x20);
    if (share < 0.5)
        return QColor(0xD0, 0xA0, 0x00);
    return QColor(0x20, 0xA0, 0x30);
}

QList<QProgressBar*> GameDataBar::gaugeWidgets() const {
    QList<QProgressBar*> out;
    for (QProgressBar* bar : m_bars)
        out.append(bar);
    return out;
}

void GameDataBar::Refresh(const GameData& data) {
    std::vector<Gauge> gauges = GaugesOf(data);
    RoomSummary room = RoomOf(data);
    if (gauges == m_gauges && room == m_room)
        return;
    const bool sameKeys =
        gauges.size() == m_gauges.size() &&
        std::equal(gauges.begin(), gauges.end(), m_gauges.begin(),
                   [](const Gauge& a, const Gauge& b) { return a.key == b.key; });
    std::vector<Gauge> before = sameKeys ? std::move(m_gauges) : std::vector<Gauge>{};
    m_gauges = std::move(gauges);
    const bool roomChanged = room != m_room;
    m_room = std::move(room);
    if (!sameKeys) {
        for (QProgressBar* bar : m_bars)
            delete bar;
        m_bars.clear();
        for (std::size_t i = 0; i < m_gauges.size(); ++i) {
            auto* bar = new GaugeBar(this);
            bar->setObjectName(QStringLiteral("Gauge_") + FromUtf8(m_gauges[i].key));
            bar->setTextVisible(true);
            // Inside the box in every style: a style that sets the text
            // beside the bar leaves it room for "100%" only, and "Health
            // 305 of 400" ran over the box's edge.
            bar->setAlignment(Qt::AlignCenter);
            bar->setMaximumWidth(kMaxGaugeWidth);
            bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            bar->setFocusPolicy(Qt::TabFocus);
            m_layout->insertWidget(static_cast<int>(i), bar);
            m_bars.push_back(bar);
        }
    }
    rebuild(before, roomChanged || !sameKeys);
    const bool show = HasContent();
    if (show != isVisibleTo(parentWidget()))
        setVisible(show);
}

void GameDataBar::rebuild(const std::vector<Gauge>& before, bool roomChanged) {
    for (std::size_t i = 0; i < m_gauges.size(); ++i) {
        const Gauge& g = m_gauges[i];
        // A game may send vitals with every line: only what changed is redone.
        if (i < before.size() && before[i] == g)
            continue;
        QProgressBar* bar = m_bars[i];
        const QString label = FromUtf8(g.label);
        const QString amount = QStringLiteral("%1 of %2").arg(g.value).arg(g.max);
        const auto [range, filled] = BarRangeAndValue(g.value, g.max);
        bar->setRange(0, range);
        bar->setValue(filled);
        bar->setFormat(FittedText(bar->fontMetrics(), label, amount));
        static_cast<GaugeBar*>(bar)->askFor(std::min(
            bar->fontMetrics().horizontalAdvance(bar->format()) + kTextPadding, kMaxGaugeWidth));
        // The name says what it is; the value, read on demand, how much.
        bar->setAccessibleName(label);
        bar->setAccessibleDescription(label + QLatin1Char(' ') + amount);
        bar->setToolTip(label + QLatin1Char(' ') + amount);
        // A new palette polishes the widget again: only when the band changes.
        const QColor colour = ColourFor(g.value, g.max);
        if (bar->palette().color(QPalette::Highlight) != colour) {
            QPalette pal = bar->palette();
            pal.setColor(QPalette::Highlight, colour);
            bar->setPalette(pal);
        }
    }
    if (!roomChanged)
        return;
    QString room = FromUtf8(m_room.name);
    if (!m_room.exits.empty()) {
        QStringList exits;
        for (const std::string& e : m_room.exits)
            exits << FromUtf8(e);
        room += (room.isEmpty() ? QString() : QStringLiteral("   ")) + QStringLiteral("Exits: ") +
                exits.join(QLatin1Char(' '));
    }
    m_roomLabel->setText(room);
    m_roomLabel->setAccessibleName(room.isEmpty() ? QStringLiteral("Room") : room);
}
