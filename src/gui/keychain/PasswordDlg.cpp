/*
 * Provides Qt widgets for typing passwords. PasswordField pairs a masked line edit with a
 * checkable eye button that switches the echo mode. TakeSecret copies an edit's text into a
 * SecretText and overwrites its temporary copies. PasswordDlg asks for one world's password, with
 * an optional remember box. AskPassword runs that dialog modally and, on OK, returns the password
 * and the remember choice. The dialog's destructor wipes the field, so the secret has to be taken
 * while the dialog still exists.
 */
#include "keychain/PasswordDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QIcon>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

PasswordField::PasswordField(QWidget* parent) : QWidget(parent) {
    m_edit = new QLineEdit(this);
    m_edit->setEchoMode(QLineEdit::Password);
    // An eye alone: dialogs around the field have their letters taken, and
    // the button is reached by Tab.
    m_show = new QToolButton(this);
    m_show->setCheckable(true);
    m_show->setFocusPolicy(Qt::StrongFocus);
    m_show->setIcon(QIcon::fromTheme(QStringLiteral("view-reveal"),
                                     style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    // The tooltip and spoken name always say what the next click would do, so they flip with the
    // toggle state.
    auto named = [this](bool shown) {
        const QString what = shown ? QStringLiteral("Hide the password")
                                   : QStringLiteral("Show the password");
        m_show->setToolTip(what);
        m_show->setAccessibleName(what);
    };
    named(false);
    connect(m_show, &QToolButton::toggled, this, [this, named](bool shown) {
        m_edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        named(shown);
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_edit, 1);
    row->addWidget(m_show);
    // Focus given to the widget, for example through a label's buddy, lands in the edit.
    setFocusProxy(m_edit);
}

void PasswordField::wipe() {
    // The field's own buffer cannot be reached; overwriting it with as many
    // blanks before clearing leaves no password in the memory it lets go.
    m_edit->setText(QString(m_edit->text().size(), QLatin1Char(' ')));
    m_edit->clear();
    // setChecked(false) emits toggled, which sets the echo mode back to Password for whatever is
    // typed next.
    m_show->setChecked(false);
}

SecretText TakeSecret(const QLineEdit* edit) {
    QString text = edit->text();
    QByteArray bytes = text.toUtf8();
    // SecretText gets its copy from the UTF-8 bytes, and both temporaries are then overwritten.
    SecretText secret(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    bytes.fill('\0');
    // detach gives text a buffer of its own, so the fill acts on this copy and not on the edit's
    // text.
    text.detach();
    text.fill(QLatin1Char('\0'));
    return secret;
}

PasswordDlg::PasswordDlg(QWidget* parent, const QString& world, bool canRemember)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Password for %1").arg(world));
    auto* label = new QLabel(QStringLiteral("&Password for %1:").arg(world), this);
    label->setTextFormat(Qt::PlainText);
    m_field = new PasswordField(this);
    label->setBuddy(m_field->edit());
    m_remember = new QCheckBox(QStringLiteral("&Remember in the keychain"), this);
    // Without a usable keychain the box is both unchecked and disabled, so remember can only come
    // back false.
    m_remember->setChecked(canRemember);
    m_remember->setEnabled(canRemember);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_field);
    layout->addWidget(m_remember);
    layout->addWidget(buttons);
    m_field->edit()->setFocus();
}

PasswordDlg::~PasswordDlg() { m_field->wipe(); }

std::optional<PasswordAsker::Answer> AskPassword(QWidget* parent, const std::string& world,
                                                 bool canRemember) {
    PasswordDlg dlg(parent, QString::fromUtf8(world.data(), static_cast<qsizetype>(world.size())),
                    canRemember);
    // Cancel or close returns no answer, which is distinct from an empty password accepted with
    // OK.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    PasswordAsker::Answer answer;
    answer.password = TakeSecret(dlg.field()->edit());
    answer.remember = dlg.remember()->isChecked();
    return answer;
}
