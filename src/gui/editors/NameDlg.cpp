/*
 * Dialogs that ask for a new name or a replacement name, and the prompt object that runs them for
 * the editors. Each dialog copies its field into a member only in accept. QtNamePrompts runs the
 * dialog modally and returns that member after OK, or nullopt after Cancel, Escape or the close
 * box. The text comes back as typed, converted to UTF-8, whether or not it is empty.
 */
#include "editors/NameDlg.h"

#include "editors/EditorWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The prompt names the field, so it carries the field's letter: its first
// letter that OK and Cancel do not use. An & of the prompt's own shows as
// one.
QString withLetter(QString prompt) {
    // Doubling comes first, so the & inserted below is the only single one. For 'Cost & cover' the
    // result is 'Co&st && cover', because 'C' and 'o' are skipped.
    prompt.replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (int i = 0; i < prompt.size(); ++i) {
        const QChar c = prompt[i].toLower();
        // The letters o and c are passed over in either case. When no other letter or digit
        // qualifies, the prompt gets no letter.
        if (c.isLetterOrNumber() && c != QLatin1Char('o') && c != QLatin1Char('c')) {
            prompt.insert(i, QLatin1Char('&'));
            break;
        }
    }
    return prompt;
}

} // namespace

CNameDlg::CNameDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("New"));
    // This default prompt is replaced by setPrompt, and its letter comes out as E.
    m_promptLabel = new QLabel(withLetter(QStringLiteral("Enter a name for your new world")), this);
    m_promptLabel->setWordWrap(true);
    m_field = new QLineEdit(this);
    m_promptLabel->setBuddy(m_field);
    auto* ok = editorwidgets::button(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = editorwidgets::button(QStringLiteral("&Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_promptLabel);
    layout->addWidget(m_field);
    layout->addLayout(buttons);
    m_field->setFocus();
}

void CNameDlg::setPrompt(const std::string& prompt) {
    // The caller's prompt is converted and given its letter the same way as the default one.
    m_promptLabel->setText(withLetter(fromLatin1(prompt)));
    // A wrapping label asks for little width, so the dialog would open narrow
    // and break even a short prompt; it is as wide as the prompt, and only a
    // prompt wider than a long line wraps.
    const QFontMetrics metrics = m_promptLabel->fontMetrics();
    // The minimum width is capped at sixty average characters. A prompt whose width, with the
    // mnemonic marker hidden, is less than that sets the minimum exactly.
    const int widest = metrics.averageCharWidth() * 60;
    m_promptLabel->setMinimumWidth(
        std::min(widest, metrics.size(Qt::TextShowMnemonic, m_promptLabel->text()).width()));
}

void CNameDlg::accept() {
    // The name is read only here, so name() stays empty after Cancel.
    m_name = utf8Text(m_field->text());
    QDialog::accept();
}

CRenameDlg::CRenameDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Rename World"));
    auto* rename = new QLabel(QStringLiteral("Rename"), this);
    m_oldName = new QLabel(this);
    // Plain text, so a world name containing markup characters is shown as typed.
    m_oldName->setTextFormat(Qt::PlainText);
    m_field = new QLineEdit(this);
    auto* to = new QLabel(QStringLiteral("&To"), this);
    // Alt+T moves the focus to the new name field.
    to->setBuddy(m_field);
    auto* ok = editorwidgets::button(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = editorwidgets::button(QStringLiteral("&Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(rename, 0, 0);
    grid->addWidget(m_oldName, 0, 1);
    grid->addWidget(to, 1, 0);
    grid->addWidget(m_field, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    m_field->setFocus();
}

void CRenameDlg::setOldName(const std::string& oldName) {
    m_oldName->setText(shownText(oldName));
}

void CRenameDlg::accept() {
    m_newName = utf8Text(m_field->text());
    QDialog::accept();
}

std::optional<std::string> QtNamePrompts::askName(const std::string& prompt) {
    CNameDlg dlg(m_parent);
    dlg.setPrompt(prompt);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty field comes back as an empty string, not as nullopt.
    return dlg.name();
}

std::optional<std::string> QtNamePrompts::askRename(const std::string& oldName) {
    CRenameDlg dlg(m_parent);
    dlg.setOldName(oldName);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.newName();
}
