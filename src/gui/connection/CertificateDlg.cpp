#include "connection/CertificateDlg.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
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

} // namespace

CCertificateDlg::CCertificateDlg(QWidget* parent, const CertificateQuestion& q) : QDialog(parent) {
    setWindowTitle(Text(q.title));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    // A changed certificate may mean someone between the player and the
    // game: it looks graver than the first question, not like it.
    icon->setPixmap(style()
                        ->standardIcon(q.changed ? QStyle::SP_MessageBoxCritical
                                                 : QStyle::SP_MessageBoxWarning)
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
        // Fingerprints are compared pair by pair: fixed-width digits in rows
        // of sixteen pairs line them up.
        if (fingerprint) {
            label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            label->setWordWrap(false);
            label->setAccessibleDescription(Text(value));
        }
        details->addRow(Text(name) + QLatin1Char(':'), label);
    }
    layout->addLayout(details);
    layout->addWidget(Paragraph(Text(q.advice), this));
    if (q.changed) {
        // Trusting the new certificate is a second, deliberate step.
        m_confirm = new QCheckBox(Text(q.confirmTrust), this);
        layout->addWidget(m_confirm);
    }

    m_cancel = new QPushButton(Text(q.cancelButton), this);
    m_once = new QPushButton(Text(q.onceButton), this);
    m_always = new QPushButton(Text(q.alwaysButton), this);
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
