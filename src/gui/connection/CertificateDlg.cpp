#include "connection/CertificateDlg.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {

QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString FingerprintRows(const QString& fingerprint) {
    QStringList pairs = fingerprint.split(QLatin1Char(':'));
    QStringList rows;
    for (int i = 0; i < pairs.size(); i += 16)
        rows << pairs.mid(i, 16).join(QLatin1Char(':'));
    return rows.join(QStringLiteral(":\n"));
}

QLabel* Paragraph(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Gives each control of the question an underlined letter no other control
// has: the start of a word where one is free, else any letter of the text.
// An '&' of the text itself (a world named "R&D") is doubled so that it stays
// a character instead of underlining the letter after it.
class Letters {
public:
    QString mark(const QString& text) {
        int at = pick(text, true);
        if (at < 0)
            at = pick(text, false);
        QString marked = text;
        marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (at < 0)
            return marked;
        m_taken.insert(text[at].toLower());
        marked.insert(at + text.left(at).count(QLatin1Char('&')), QLatin1Char('&'));
        return marked;
    }

private:
    int pick(const QString& text, bool wordStart) const {
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!c.isLetterOrNumber() || m_taken.contains(c.toLower()))
                continue;
            if (wordStart && i > 0 && text[i - 1].isLetterOrNumber())
                continue;
            return i;
        }
        return -1;
    }

    QSet<QChar> m_taken;
};

// Cancel stays the default button while the focus is elsewhere, and styles
// such as Fusion draw the default button just as they draw a focused one:
// Cancel would look focused all the time. A focus frame of the button's
// own shows which answer Space would give.
class AnswerButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus())
            return;
        QStyleOptionButton button;
        initStyleOption(&button);
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this);
        frame.backgroundColor = palette().color(QPalette::Button);
        QStylePainter(this).drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    }
};

} // namespace

CCertificateDlg::CCertificateDlg(QWidget* parent, const CertificateQuestion& q) : QDialog(parent) {
    setWindowTitle(Text(q.title));
    auto* layout = new QVBoxLayout(this);

    // The answers take their letters first, so that Alt+A and Alt+C stay
    // theirs whatever the details are called.
    Letters letters;
    const QString alwaysText = letters.mark(Text(q.alwaysButton));
    const QString onceText = letters.mark(Text(q.onceButton));
    const QString cancelText = letters.mark(Text(q.cancelButton));
    const QString confirmText = q.changed ? letters.mark(Text(q.confirmTrust)) : QString();

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    // A changed certificate may mean someone between the player and the
    // game: it looks graver than the first question, not like it.
    icon->setPixmap(
        style()
            ->standardIcon(q.changed ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning)
            .pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto* heading = Paragraph(Text(q.heading), this);
    top->addWidget(heading, 1);
    layout->addLayout(top);

    QStringList problems;
    for (const std::string& p : q.problems)
        problems << QStringLiteral("\u2022 ") + Text(p);
    auto* problemText = Paragraph(problems.join(QLatin1Char('\n')), this);
    layout->addWidget(problemText);

    // The values can be selected and copied, the fingerprint above all, to
    // compare it with what the game publishes.
    auto* details = new QFormLayout;
    for (const auto& [name, value] : q.details) {
        const bool fingerprint = name.find("fingerprint") != std::string::npos;
        auto* label = new QLabel(fingerprint ? FingerprintRows(Text(value)) : Text(value), this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setAccessibleName(Text(name));
        auto* caption = new QLabel(Text(name) + QLatin1Char(':'), this);
        // Fingerprints are compared pair by pair: fixed-width digits in rows
        // of sixteen pairs line them up. They are what the player is asked
        // to check, so the keyboard reaches them too, to select and copy.
        if (fingerprint) {
            label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            label->setWordWrap(false);
            label->setAccessibleDescription(Text(value));
            label->setFocusPolicy(Qt::StrongFocus);
            caption->setText(letters.mark(caption->text()));
            caption->setBuddy(label);
        } else {
            caption->setTextFormat(Qt::PlainText);
        }
        details->addRow(caption, label);
    }
    layout->addLayout(details);
    layout->addWidget(Paragraph(Text(q.advice), this));
    if (q.changed) {
        // Trusting the new certificate is a second, deliberate step.
        m_confirm = new QCheckBox(confirmText, this);
        layout->addWidget(m_confirm);
    }

    // Made in the order they stand, left to right, which is the Tab order.
    m_always = new AnswerButton(alwaysText, this);
    m_once = new AnswerButton(onceText, this);
    m_cancel = new AnswerButton(cancelText, this);
    m_once->setAutoDefault(false);
    m_always->setAutoDefault(false);
    m_cancel->setDefault(true);
    if (m_confirm) {
        m_always->setEnabled(false);
        connect(m_confirm, &QCheckBox::toggled, m_always, &QPushButton::setEnabled);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_always);
    buttons->addWidget(m_once);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_choice = CertificateChoice::Cancel;
        reject();
    });
    connect(m_once, &QPushButton::clicked, this, [this] {
        m_choice = CertificateChoice::ConnectOnce;
        accept();
    });
    connect(m_always, &QPushButton::clicked, this, [this] {
        m_choice = CertificateChoice::AlwaysTrust;
        accept();
    });
    connect(this, &QDialog::rejected, this, [this] { m_choice = CertificateChoice::Cancel; });

    // What a reader says when the dialog opens: what happened and why.
    setAccessibleDescription(heading->text() + QLatin1Char(' ') + problemText->text());
    m_cancel->setFocus();
    setMinimumWidth(520);
}

CertificateChoice AskCertificateChoice(QWidget* parent, const CertificateQuestion& question) {
    CCertificateDlg dialog(parent, question);
    dialog.exec();
    return dialog.choice();
}
