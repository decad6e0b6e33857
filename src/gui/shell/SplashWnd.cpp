#include "shell/SplashWnd.h"

#include "shell/TarnIcons.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QSvgRenderer>
#include <QVBoxLayout>

CBigIconButton::CBigIconButton(QWidget* parent) : QAbstractButton(parent) {
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

QSize CBigIconButton::sizeHint() const {
    int icon = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    return QSize(2 * icon + 8, 2 * icon + 8);
}

void CBigIconButton::paintEvent(QPaintEvent*) {
    QSvgRenderer renderer(appIconPath());
    if (!renderer.isValid())
        return; // no program icon: the button stays blank
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(palette().window());
    painter.drawRect(0, 0, w - 5, h - 5);
    painter.fillRect(w - 4, 4, 4, h - 4, Qt::darkGray);
    painter.fillRect(4, h - 4, w - 4, 4, Qt::darkGray);
    // Drawn from the vector source at the enlarged size instead of
    // stretching a small bitmap, so the big icon stays sharp.
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(2, 2, w - 8, h - 8));
}

CSplashWnd::CSplashWnd(QWidget* owner) : QFrame(owner, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_icon = new CBigIconButton(this);
    auto* rule = new QFrame(this);
    rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    auto* name = new QLabel(QStringLiteral("Tarn32"), this);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(new QLabel(QStringLiteral("A client for text-based multi-user games"), this));
    text->addWidget(rule);
    text->addWidget(new QLabel(QStringLiteral("Triggers, aliases, macros and speedwalks,\n"
                                              "kept in named sets shared between worlds."),
                               this));
    text->addWidget(new QLabel(QStringLiteral("Loading your world list..."), this));
    text->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addLayout(text, 1);

    // The screen's size in dialog units: a quarter of the average character
    // width across, an eighth of the line height down.
    QFontMetrics metrics(font());
    resize(346 * metrics.averageCharWidth() / 4, 141 * metrics.height() / 8);
}

void CSplashWnd::showEvent(QShowEvent* event) {
    // No visible parent yet at start-up: centre on the desktop.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    QFrame::showEvent(event);
}
