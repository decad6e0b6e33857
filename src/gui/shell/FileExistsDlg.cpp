/*
 * Asks whether to overwrite or append to an existing file. The caller fills m_fileName,
 * m_appendSentence and m_allowAppend, then calls exec(). showEvent copies these into the labels
 * and hides the Append parts when appending is not allowed. Each button ends exec() with its
 * Result code or Rejected. mnemonicAsRichText turns the sentences' "&X" marks into underlined
 * HTML.
 */
#include "shell/FileExistsDlg.h"

#include "shell/DialogButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

QString mnemonicAsRichText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        // A trailing "&" with nothing after it falls to the else branch and is shown escaped.
        // Example: "a&&b&c" becomes "a&amp;b<u>c</u>".
        if (c == u'&' && i + 1 < text.size()) {
            QChar next = text[++i];
            out += next == u'&' ? QStringLiteral("&amp;")
                                : QStringLiteral("<u>") + QString(next).toHtmlEscaped() +
                                      QStringLiteral("</u>");
        } else {
            out += QString(c).toHtmlEscaped();
        }
    }
    return out;
}

namespace {

QLabel* sentence(QWidget* parent, const QString& text) {
    auto* label = new QLabel(mnemonicAsRichText(text), parent);
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace

CFileExistsDlg::CFileExistsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("File already exists"));

    m_fileLabel = new QLabel(this);
    m_fileLabel->setTextFormat(Qt::PlainText);
    m_fileLabel->setObjectName(QStringLiteral("fileName"));
    // Starts empty; showEvent gives it its text once the caller's fields are set.
    m_appendLabel = sentence(this, QString());
    m_appendLabel->setObjectName(QStringLiteral("appendSentence"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The Following file already exists:"), this));
    layout->addWidget(m_fileLabel);
    layout->addWidget(sentence(
        this, QStringLiteral(
                  "You can either &Overwrite the file, erasing any contents it may have had, ")));
    layout->addWidget(m_appendLabel);
    layout->addWidget(new QLabel(QStringLiteral("or cancel the operation."), this));

    m_overwrite = resultButton(this, QStringLiteral("&Overwrite"), Overwrite);
    m_overwrite->setDefault(true);
    m_append = resultButton(this, QStringLiteral("&Append"), Append);
    auto* cancel = resultButton(this, QStringLiteral("&Cancel"), QDialog::Rejected);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_overwrite);
    buttons->addWidget(m_append);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void CFileExistsDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        // Emptying the sentence also hides its label below, since an empty sentence is not shown.
        if (!m_allowAppend) {
            m_append->hide();
            m_appendSentence.clear();
        }
        m_fileLabel->setText(m_fileName);
        m_appendLabel->setText(mnemonicAsRichText(m_appendSentence));
        // A caller may also empty m_appendSentence itself; the label then goes even with Append
        // allowed.
        m_appendLabel->setVisible(!m_appendSentence.isEmpty());
    }
    QDialog::showEvent(event);
}
