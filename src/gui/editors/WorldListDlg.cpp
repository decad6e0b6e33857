#include "editors/WorldListDlg.h"

#include "editors/EditorWidgets.h"
#include "editors/SetManagerDlg.h"
#include "editors/TrustedCertificateRow.h"
#include "keychain/ConnectPassword.h"
#include "keychain/PasswordDlg.h"
#include "model/World.h"
#include "persistence/MudDoc.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace editorwidgets;

namespace {
constexpr SetKind kKinds[5] = {SetKind::Trigger, SetKind::Macro, SetKind::Alias,
                               SetKind::SpeedWalk, SetKind::Timer};
}

CWorldListDlg::CWorldListDlg(QWidget* parent, CMudDoc& doc, UserInterface& ui, bool connectMode,
                             int storedIndex, const CWorld* preferred, Keychain* keychain)
    : QDialog(parent), m_doc(doc), m_ui(ui), m_prompts(this),
      m_editor(doc, ui, m_prompts, keychain), m_connectMode(connectMode),
      m_storedIndex(storedIndex), m_hasKeychain(keychain != nullptr) {
    setWindowTitle(connectMode ? QStringLiteral("Connect to a Mud Server")
                               : QStringLiteral("Edit World List"));

    // Every control has a letter of its own; the trusted-certificate line's
    // Forget keeps F.
    auto* listLabel = new QLabel(QStringLiteral("MUD &Name"), this);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    listLabel->setBuddy(m_list);
    // A reader does not take a list's name from its label.
    m_list->setAccessibleName(QStringLiteral("MUD Name"));
    auto* hostLabel = new QLabel(QStringLiteral("Host Nam&e:"), this);
    m_host = new QLineEdit(this);
    hostLabel->setBuddy(m_host);
    auto* portLabel = new QLabel(QStringLiteral("&Port:"), this);
    m_port = new QLineEdit(this);
    portLabel->setBuddy(m_port);
    // Beside the port: a game's TLS service listens on a port of its own.
    m_secure = new QCheckBox(QStringLiteral("Secure &connection (TLS)"), this);
    m_secure->setAccessibleDescription(
        QStringLiteral("Connect with TLS; the port must be the game's TLS port"));
    m_gameData = new QCheckBox(QStringLiteral("&Game data (GMCP, MSDP)"), this);
    m_gameData->setAccessibleDescription(
        QStringLiteral("Take vitals, room and other values the game sends beside its text"));
    m_serverSounds = new QCheckBox(QStringLiteral("Let the ser&ver play sounds"), this);

    const QString setLabels[5] = {QStringLiteral("Trigger Set:"), QStringLiteral("Macro Set:"),
                                  QStringLiteral("Alias Set:"), QStringLiteral("SpeedWalk Set:"),
                                  QStringLiteral("Timer Set:")};
    // Every letter of "Change Timer set" belongs to another control already,
    // so its letter stands after it (and is not part of its spoken name).
    const QString changeTexts[5] = {
        QStringLiteral("Change &Trigger set"), QStringLiteral("Change &Macro set"),
        QStringLiteral("Change A&lias set"), QStringLiteral("Change &Speedwalk"),
        QStringLiteral("Change Timer set (&B)")};
    auto* sets = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        auto* caption = new QLabel(setLabels[i], this);
        m_setNames[i] = new QLabel(this);
        m_setNames[i]->setTextFormat(Qt::PlainText);
        auto* change = button(changeTexts[i], this);
        if (changeTexts[i].endsWith(QLatin1Char(')')))
            change->setAccessibleName(QStringLiteral("Change Timer set"));
        m_setCaptions[i] = setLabels[i];
        m_changeButtons[i] = change;
        sets->addWidget(caption, i, 0);
        sets->addWidget(m_setNames[i], i, 1);
        sets->addWidget(change, i, 2);
        const SetKind kind = kKinds[i];
        connect(change, &QPushButton::clicked, this, [this, kind] { changeSet(kind); });
    }
    sets->setColumnStretch(1, 1);

    auto* descLabel = new QLabel(QStringLiteral("Descr&iption"), this);
    m_description = multiLineBox(this);
    descLabel->setBuddy(m_description);
    auto* connectLabel = new QLabel(QStringLiteral("Text to o&utput upon connect"), this);
    m_connectText = multiLineBox(this);
    connectLabel->setBuddy(m_connectText);
    // The connect text names the password as @{password}; the password
    // itself is kept in the keychain, never in the world list.
    auto* passwordLabel = new QLabel(QStringLiteral("Pass&word"), this);
    m_password = new PasswordField(this);
    passwordLabel->setBuddy(m_password->edit());
    m_password->edit()->setAccessibleName(QStringLiteral("Password"));
    m_moveWord = button(QStringLiteral("Move the last word to the &keychain"), this);
    m_moveWord->setToolTip(
        QStringLiteral("Select a word of the connect text first to move that word instead"));

    m_connect = button(QStringLiteral("C&onnect"), this);
    m_connect->setDefault(true);
    auto* add = button(QStringLiteral("&Add"), this);
    auto* copy = button(QStringLiteral("Cop&y"), this);
    auto* del = button(QStringLiteral("&Delete"), this);
    auto* rename = button(QStringLiteral("&Rename"), this);
    auto* help = button(QStringLiteral("&Help"), this);
    auto* exit = button(QStringLiteral("E&xit"), this);

    // The selection, not the current line: a Ctrl+click clears it and a
    // click brings it back without moving the current line.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_connectMode)
            accept();
    });
    connect(m_connect, &QPushButton::clicked, this, &QDialog::accept);
    connect(add, &QPushButton::clicked, this, [this] { this->add(); });
    connect(del, &QPushButton::clicked, this, [this] { remove(); });
    connect(rename, &QPushButton::clicked, this, [this] { this->rename(); });
    connect(copy, &QPushButton::clicked, this, [this] { this->copy(); });
    connect(help, &QPushButton::clicked, this, [this] { m_ui.showHelp(kHelpTopic); });
    connect(m_moveWord, &QPushButton::clicked, this, [this] { moveWordToKeychain(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* address = new QGridLayout;
    address->addWidget(hostLabel, 0, 0);
    address->addWidget(m_host, 0, 1);
    address->addWidget(portLabel, 1, 0);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(m_port, 1);
    portRow->addWidget(m_secure);
    address->addLayout(portRow, 1, 1);
    auto* gameRow = new QHBoxLayout;
    gameRow->addWidget(m_gameData);
    gameRow->addWidget(m_serverSounds);
    gameRow->addStretch(1);
    address->addLayout(gameRow, 2, 1);
    m_trust = new TrustedCertificateRow(doc, this);
    address->addWidget(m_trust, 3, 0, 1, 2);
    auto* fields = new QVBoxLayout;
    fields->addLayout(address);
    fields->addLayout(sets);
    fields->addWidget(descLabel);
    fields->addWidget(m_description);
    fields->addWidget(connectLabel);
    fields->addWidget(m_connectText);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(passwordLabel);
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_moveWord);
    fields->addLayout(passwordRow);
    auto* left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(m_list);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(fields, 2);
    auto* buttons = new QHBoxLayout;
    for (auto* b : {m_connect, add, copy, del, rename, help, exit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    m_editor.Open(m_storedIndex, preferred);
    refill();
    showFields();
    if (!m_connectMode)
        m_connect->hide();
}

CWorldListDlg::~CWorldListDlg() { m_password->wipe(); }

bool CWorldListDlg::takeFields() {
    // Kept when the fields are stored, under the world's address as it is
    // then.
    if (m_password->edit()->isModified()) {
        m_editor.TakePassword(TakeSecret(m_password->edit()).view());
        m_password->edit()->setModified(false);
    }
    m_editor.m_fields.secure = m_secure->isChecked();
    m_editor.m_fields.gameData = m_gameData->isChecked();
    m_editor.m_fields.serverSounds = m_serverSounds->isChecked();
    const bool ok = m_editor.TakeFields(lineText(m_host), toLatin1(m_port->text()),
                                        boxText(m_description), boxText(m_connectText));
    if (!ok)
        refuseOnPort();
    return ok;
}

// After a refused port the dialog stays as it was, on the world whose port
// it is, with the port ready to be typed over: an action that went on would
// take the next keys for something else (a name prompt), and a selection
// that moved on would leave the world with a port it cannot use.
void CWorldListDlg::refuseOnPort() {
    {
        QSignalBlocker block(m_list);
        const int line = m_editor.SelectedLine();
        m_list->setCurrentRow(line);
        if (line < 0)
            m_list->clearSelection();
    }
    m_port->setFocus();
    m_port->selectAll();
}

void CWorldListDlg::showFields() {
    const auto& f = m_editor.m_fields;
    // With no world selected the fields belong to none: what was typed there
    // would go nowhere.
    const bool world = m_editor.SelectedWorld() != nullptr;
    for (QWidget* field : {static_cast<QWidget*>(m_host), static_cast<QWidget*>(m_port),
                           static_cast<QWidget*>(m_secure), static_cast<QWidget*>(m_gameData),
                           static_cast<QWidget*>(m_serverSounds),
                           static_cast<QWidget*>(m_description),
                           static_cast<QWidget*>(m_connectText),
                           static_cast<QWidget*>(m_moveWord)})
        field->setEnabled(world);
    showPassword();
    m_trust->showWorld(m_editor.FindWorld(f.selected).get());
    setLineText(m_host, f.host);
    m_port->setText(QString::number(f.port));
    m_secure->setChecked(f.secure);
    m_gameData->setChecked(f.gameData);
    m_serverSounds->setChecked(f.serverSounds);
    setBoxText(m_description, f.description);
    setBoxText(m_connectText, f.connectText);
    const std::string* names[5] = {&f.triggerSet, &f.macroSet, &f.aliasSet, &f.speedWalkSet,
                                   &f.timerSet};
    for (int i = 0; i < 5; ++i) {
        m_setNames[i]->setText(shownText(*names[i]));
        // The set's name stands beside its Change button; a reader on the
        // button hears it too.
        m_setNames[i]->setAccessibleName(m_setCaptions[i] + QLatin1Char(' ') +
                                         shownText(*names[i]));
        m_changeButtons[i]->setAccessibleDescription(m_setNames[i]->accessibleName());
    }
}

void CWorldListDlg::showPassword() {
    m_password->wipe();
    const bool world = m_editor.SelectedWorld() != nullptr;
    SecretText password;
    const KeychainResult read =
        world && m_hasKeychain ? m_editor.ReadPassword(password) : KeychainResult::NoKeychain;
    // No keychain, or one that cannot be used now: nothing typed here could
    // be kept, and the player is asked when connecting instead.
    const bool usable = world && m_hasKeychain && read != KeychainResult::NoKeychain &&
                        read != KeychainResult::Locked && read != KeychainResult::Refused;
    m_password->setEnabled(usable);
    m_password->edit()->setPlaceholderText(
        !world || usable ? QString()
                         : QStringLiteral("Asked for when connecting: %1")
                               .arg(QString::fromStdString(KeychainResultText(read))));
    if (read == KeychainResult::Ok)
        m_password->edit()->setText(QString::fromUtf8(
            password.view().data(), static_cast<qsizetype>(password.view().size())));
    m_password->edit()->setModified(false);
}

void CWorldListDlg::moveWordToKeychain() {
    // A word the player selected, else the last one.
    int word = -1;
    const QTextCursor cursor = m_connectText->textCursor();
    if (cursor.hasSelection()) {
        const QString shown = m_connectText->toPlainText();
        const QByteArray before = shown.left(cursor.selectionStart()).toUtf8();
        word = WordAtOffset(shown.toUtf8().toStdString(), static_cast<std::size_t>(before.size()));
        if (word < 0)
            word = 0;
    }
    if (!takeFields())
        return;
    if (m_editor.MoveWordToKeychain(word))
        showFields();
}

void CWorldListDlg::refill() {
    fillList(m_list, m_editor.ListNames());
    // By line, not by name: two worlds of one name are two lines.
    QSignalBlocker block(m_list);
    const int line = m_editor.SelectedLine();
    m_list->setCurrentRow(line);
    if (line < 0)
        m_list->clearSelection();
}

void CWorldListDlg::selectionChanged() {
    const auto items = m_list->selectedItems();
    if (!takeFields())
        return;
    if (items.isEmpty())
        m_editor.SelectionCleared();
    else
        m_editor.SelectionChanged(m_list->row(items.front()));
    showFields();
}

void CWorldListDlg::add() {
    if (!takeFields())
        return;
    if (!m_editor.Add())
        return;
    refill();
    showFields();
    m_host->setFocus();
}

void CWorldListDlg::remove() {
    if (!takeFields())
        return;
    if (!m_editor.Delete())
        return;
    refill();
    showFields();
}

void CWorldListDlg::rename() {
    if (!takeFields())
        return;
    if (!m_editor.Rename())
        return;
    refill();
    showFields();
}

void CWorldListDlg::copy() {
    if (!takeFields())
        return;
    if (!m_editor.Copy())
        return;
    refill();
    showFields();
    m_host->setFocus();
}

void CWorldListDlg::changeSet(SetKind kind) {
    if (!takeFields())
        return;
    std::shared_ptr<CWorld> world = m_editor.BeginChangeSet();
    if (!world)
        return;
    std::string selection = WorldSetName(*world, kind);
    runSetManager(this, DocSets(m_doc, kind), kind, &m_doc.m_worlds, m_ui, selection,
                  ChangeSetCaption(kind), false);
    m_editor.EndChangeSet(*world, kind, selection);
    showFields();
}

void CWorldListDlg::finish() {
    const int line = hasSelection(m_list) ? m_list->currentRow() : -1;
    m_result = m_editor.Finish(line, m_storedIndex);
}

void CWorldListDlg::accept() {
    // A port that cannot be used keeps the dialog open, on the port field.
    if (!takeFields())
        return;
    finish();
    if (m_connectMode && !m_result)
        return;
    QDialog::accept();
}

void CWorldListDlg::reject() {
    // Exit too: closing would leave the player guessing which value the
    // message was about, and the world with a port it cannot use.
    if (!takeFields())
        return;
    finish();
    QDialog::reject();
}

int runWorldList(QWidget* parent, CMudDoc& doc, UserInterface& ui, int& selected, bool connectMode,
                 std::shared_ptr<CWorld>* chosen, const CWorld* preferred, Keychain* keychain) {
    CWorldListDlg dlg(parent, doc, ui, connectMode, selected, preferred, keychain);
    const int result = dlg.exec();
    selected = dlg.storedIndex();
    if (chosen)
        *chosen = (connectMode && result == QDialog::Accepted) ? dlg.chosenWorld() : nullptr;
    return result;
}
