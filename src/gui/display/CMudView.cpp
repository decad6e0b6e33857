#include "display/CMudView.h"

#include "map/WorldMap.h"

#include "connection/CMudSocket.h"
#include "connection/CommandPipeline.h"
#include "connection/ConnectionText.h"
#include "connection/IncomingPipeline.h"
#include "connection/SecureText.h"
#include "connection/SocketErrors.h"
#include "connection/TerminalCaps.h"
#include "connection/TextOutput.h"
#include "display/CInputEdit.h"
#include "display/COutputWnd.h"
#include "display/CStatusLineWnd.h"
#include "display/DisplayFont.h"
#include "display/FindBar.h"
#include "display/GameDataBar.h"
#include "display/ScrollbackSplit.h"
#include "display/SoundSink.h"
#include "display/OutputCaret.h"
#include "display/WorldReader.h"
#include "display/WorldHost.h"
#include "display/WorldLayout.h"
#include "display/WorldTimers.h"
#include "persistence/MudDoc.h"
#include "base/AppSettings.h"
#include "shell/QtUserInterface.h"
#include "shell/SpeechService.h"
#include "shell/WindowTitle.h"

#include <QApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QKeyEvent>
#include <QResizeEvent>

#include <cmath>
#include <algorithm>

CMudView::CMudView(WorldHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
    const AppSettings& settings = host.settings();
    m_output = new COutputWnd(settings, host.ui(), this);
    m_output->SetScrollbackLines(settings.m_scrollbackLines);
    m_split = new ScrollbackSplit(*m_output, settings, host.ui(), this);
    m_findBar = new FindBar(*m_output, settings, this);
    m_findBar->setMarkedViews([this](const ScrollbackFinder* finder, std::optional<FindMatch> current) {
        m_split->live()->SetFindMarks(finder, current);
    });
    m_findBar->setSpeaker([this](const std::string& text) {
        if (m_host.settings().m_screenReader != 0)
            if (SpeechService* speech = m_host.speech())
                speech->Interrupt(text);
    });
    connect(m_findBar, &FindBar::closed, this, [this] {
        layOut();
        m_input->setFocus(Qt::OtherFocusReason);
    });
    m_status = new CStatusLineWnd(this);
    m_status->SetColour(settings.m_foreground);
    m_status->SetBackground(settings.m_background);
    m_socket = new CMudSocket(this);
    m_timers = new WorldTimers([this](const std::string& line) { sendTimerLine(line); }, this);
    m_text = std::make_unique<TextOutput>(*m_output, host.ui());
    m_incoming = std::make_unique<IncomingPipeline>(*m_text);
    m_incoming->SetCharset(&m_charset);
    m_incoming->SetLogGagged(settings.m_logGagged != 0);
    OnCharacterSetChanged();
    m_socket->SetOwner({
        [this](int error) { onSocketConnected(error); },
        [this](int error) { onSocketClosed(error); },
        [this](std::string block) { onSocketData(std::move(block)); },
        [this](std::vector<TelnetEvent> events) { onTelnetEvents(events); },
        [this](CertificateFacts facts, CertificateVerdict verdict) {
            onCertificateRejected(facts, verdict);
        },
    });
    m_socket->SetTerminalSource([this] {
        const AppSettings& s = m_host.settings();
        const auto [columns, rows] = windowSize();
        return CMudSocket::Terminal{TerminalCapsFor(s), s.m_showTelnet != 0, columns, rows};
    });
    m_input = new CInputEdit(this);
    m_output->SetFont(settings.m_font);
    m_status->SetFont(settings.m_font);
    m_input->SetFont(settings.m_font);
    applyInputColours();

    m_output->setPauseHook([this](bool on) { return SetPause(on); });
    m_split->live()->setPauseHook([this](bool on) { return SetPause(on); });
    m_input->installEventFilter(this);
    // Queued: the command runs after the key press that produced it. Whether
    // it was typed hidden is decided when it was typed.
    connect(m_input, &CInputEdit::commandEntered, this, [this](const QString& command) {
        // Whatever the player types ends a walk on the map.
        m_worldMap->StopWalking();
        const bool secret = m_input->IsHidden();
        QMetaObject::invokeMethod(
            this, [this, command, secret] { secret ? sendSecret(command) : OnSendCommand(command); },
            Qt::QueuedConnection);
    });
    m_output->viewport()->installEventFilter(this);
    connect(m_input, &CInputEdit::scrollRequested, this,
            [this](int code) { m_output->OnVScroll(code); });

    m_logFlush.setSingleShot(true);
    m_logFlush.setInterval(1000);
    connect(&m_logFlush, &QTimer::timeout, this, &CMudView::FlushLog);

    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &CMudView::retryConnect);

    m_reader = new WorldReader(*this, host);
    m_caret = new OutputCaret(*m_output, *m_input);
    setUpGameData();

    setFocusProxy(m_input);
    setFocusPolicy(Qt::StrongFocus);
    // Named for what it is, so that coming back to it is short to hear; the
    // world it talks to is its description.
    m_input->setAccessibleName(QStringLiteral("Command line"));
    m_input->setAccessibleDescription(fromLatin1(GetWorldTitle()));
    setMinimumSize(160, 80);
}

CMudView::~CMudView() {
    m_retryTimer.stop();
    // Without an owner the socket's close reports nothing back to a window
    // that is half gone.
    m_socket->SetOwner({});
    m_socket->SetTerminalSource({});
    m_host.viewClosing(this);
}

void CMudView::applyInputColours() {
    const AppSettings& s = m_host.settings();
    QPalette pal = m_input->palette();
    pal.setColor(QPalette::Base, ColourFromProfile(s.m_background));
    pal.setColor(QPalette::Text, ColourFromProfile(s.m_foreground));
    m_input->setPalette(pal);
    m_input->update();
}

void CMudView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

bool CMudView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_output->viewport() && event->type() == QEvent::Resize)
        tellWindowSize();
    if (watched == m_input && event->type() == QEvent::KeyPress && m_split->IsSplit()) {
        // Escape, Ctrl+End, or End with the caret already at the end of the
        // line join a split window; otherwise they stay the input line's.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool atEnd = m_input->cursorPosition() == m_input->text().size();
        if (key->key() == Qt::Key_Escape || (key->key() == Qt::Key_End && (ctrl || atEnd))) {
            m_split->Join();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::pair<int, int> CMudView::windowSize() const {
    // The columns the text is wrapped at, so the server's lines fit them.
    const int columns = m_host.settings().m_wrapToScreen != 0
                            ? std::max(1, m_output->viewport()->width() / m_output->CharWidth())
                            : 80;
    // The notice of hidden input takes room from the output only for a
    // while; the server is told the size without it, so a server that flips
    // its echo does not also get a new size each time.
    const int h = std::max(1, m_lineHeight);
    // The lock of a secure link stays for the whole connection: the size
    // told counts the line it takes.
    const int notice =
        m_status->Notice().isEmpty() || m_status->IsSecure() ? 0 : h + 2 - h / 4;
    // Reading back in a split window changes nothing the server sees.
    return {columns, std::max(1, (m_split->FullViewportHeight() + notice) / h)};
}

void CMudView::tellWindowSize() {
    const auto [columns, rows] = windowSize();
    m_socket->SetWindowSize(columns, rows);
}

bool CMudView::IsInputHidden() const { return m_input->IsHidden(); }

void CMudView::setInputHidden(bool hidden) {
    if (hidden == m_input->IsHidden())
        return;
    m_input->SetHidden(hidden);
    m_status->SetNotice(hidden ? QStringLiteral("Input hidden: the server does not show what you type")
                               : QString());
    layOut();
}

void CMudView::layOut() {
    m_lineHeight = m_output->GetLineHeight();
    const WorldLayout l = LayOutWorldWindow(width(), height(), m_lineHeight, m_status->IsTall());
    auto place = [](QWidget* w, const LayoutRect& r) {
        w->setGeometry(r.x, r.y, r.width, r.height);
    };
    LayoutRect output = l.output;
    if (m_findBar->isVisible()) {
        m_findBar->FitWidth(output.width);
        const int bar = std::min(output.height, m_findBar->sizeHint().height());
        output.height -= bar;
        place(m_findBar, {output.x, output.y + output.height, output.width, bar});
    }
    if (m_gameBar->isVisibleTo(this)) {
        // The bar takes its room from the bottom of the output, above the
        // find bar.
        const int h = std::min(m_gameBar->sizeHint().height(), output.height);
        output.height -= h;
        place(m_gameBar, {output.x, output.y + output.height, output.width, h});
    }
    place(m_split, output);
    place(m_status, l.status);
    place(m_input, l.input);
}

void CMudView::OnFontChanged() {
    const LogFont& font = m_host.settings().m_font;
    m_output->SetFont(font);
    m_split->live()->SetFont(font);
    layOut();
    m_input->SetFont(font);
    m_status->SetFont(font);
    tellWindowSize();
}

void CMudView::OnColorsChanged() {
    applyInputColours();
    m_output->ResetColours();
    m_split->live()->ResetColours();
    m_status->SetColour(m_host.settings().m_foreground);
    m_status->SetBackground(m_host.settings().m_background);
}

void CMudView::ShowText(std::string text) {
    m_text->ShowText(text);
}

void CMudView::ShowStatus(std::string text) {
    m_text->ShowStatus(text);
}

void CMudView::LogTap::WriteLog(std::string_view text) {
    LogFile* file = m_view.m_log.File();
    if (!file)
        return;
    // A write error goes back to the text pipeline, which reports it. In
    // Automatic mode the log is UTF-8 throughout: the local echo of commands
    // sent as Windows-1252 is written as the characters it showed.
    if (m_view.m_charset.Mode() == CharacterSet::Automatic)
        file->Write(StoredTextToUtf8(text));
    else
        file->Write(text);
    if (file->HasPending() && !m_view.m_logFlush.isActive())
        m_view.m_logFlush.start();
}

void CMudView::FlushLog() {
    if (auto error = m_log.Flush())
        m_host.ui().message(*error);
}

void CMudView::OnLogging() {
    m_logFlush.stop();
    RunLoggingCommand(this, m_log, m_host.ui(), m_fileDialogs);
    m_text->SetLog(m_log.IsLogging() ? &m_logTap : nullptr);
    m_host.RefreshWorldBar();
}

void CMudView::OnPasteFile() {
    RunPasteFileCommand(
        this, m_host.ui(), m_fileDialogs,
        [this](std::string_view piece) {
            // Sent only while connected; the echo shows either way.
            if (m_socket->IsConnected())
                m_socket->SendFormat(encodeOutgoing(piece));
        },
        [this](std::string_view piece) {
            m_output->SetLocalEcho(true);
            ShowText(encodeOutgoing(piece));
            m_output->SetLocalEcho(false);
        });
}

void CMudView::OnScrollbackSettingsChanged() {
    m_output->SetScrollbackLines(m_host.settings().m_scrollbackLines);
    m_incoming->SetLogGagged(m_host.settings().m_logGagged != 0);
    m_split->ApplySettings();
}

void CMudView::OnFind() {
    m_findBar->Open();
    layOut();
    // A menu command hands the keyboard back to the command line when it
    // ends; the find bar takes it after that.
    QMetaObject::invokeMethod(
        m_findBar, [bar = m_findBar] {
            if (bar->isVisible())
                bar->Open();
        },
        Qt::QueuedConnection);
}

WorldWindowLayout CMudView::Layout() const {
    WorldWindowLayout layout;
    layout.splitShare = static_cast<int>(std::lround(m_split->LiveShare() * 1000.0));
    layout.findBarShown = !m_findBar->isHidden();
    return layout;
}

void CMudView::ApplyLayout(const WorldWindowLayout& layout) {
    if (layout.splitShare > 0)
        m_split->SetLiveShare(layout.splitShare / 1000.0);
    if (layout.findBarShown != !m_findBar->isHidden()) {
        m_findBar->setVisible(layout.findBarShown);
        layOut();
    }
}

void CMudView::OnSaveScrollback() {
    RunSaveScrollback(this, m_output->buffer(), m_host.settings(), m_host.ui(),
                      fromLatin1(GetWorldTitle()), m_saveChooser);
}

std::string CMudView::GetWorldTitle() const {
    return WorldTitle(m_socket->IsConnected(), m_worldName);
}

bool CMudView::SetPause(bool on) {
    const bool was = m_socket->IsPaused();
    m_socket->SetPaused(on);
    return was;
}

bool CMudView::IsPaused() const {
    return m_socket->IsPaused();
}

void CMudView::OnPause() {
    m_socket->SetPaused(!m_socket->IsPaused());
}

void CMudView::setActive(bool active) {
    m_activity = 0;
    m_active = active;
    m_host.RefreshWorldBar();
}

void CMudView::markActivity() {
    if (!m_host.isActiveView(this) && m_activity == 0) {
        m_activity = 1;
        m_host.RefreshWorldBar();
    }
}

void CMudView::ConnectTo(CWorld* world, bool secure) {
    m_retryTimer.stop();
    ++m_series;
    m_secureRequested = secure;
    m_approvedOnce.clear();
    m_socket->Disconnect();
    m_timers->SetConnected(false);
    CMudDoc* doc = m_host.document();
    m_world.reset();
    if (doc) {
        for (const auto& w : doc->m_worlds)
            if (w.get() == world)
                m_world = w;
    }
    if (!m_world)
        return;
    // A series that starts secure stays secure whatever happens to the
    // world's setting meanwhile: a retry must never be the attempt that
    // sends the password in clear.
    m_seriesSecure = m_world->m_settings.tls || secure;
    if (!m_seriesSecure && m_world->m_settings.tlsUnknown && !askToConnectInClear()) {
        ShowStatus(SecureLine::NotConnectedInClear());
        m_world.reset();
        return;
    }
    m_failedAttempts = 0;
    setInputHidden(false);
    m_freshLine = false;
    m_incoming->EndLine();
    OnCharacterSetChanged();
    m_charset.Restart();
    applySecurity();
    prepareGameData();
    m_socket->Create();
    m_hostText = m_attemptHost = m_world->m_host;
    m_port = m_world->m_port;
    m_worldName = m_world->m_name;
    if (IsNumericHost(m_hostText)) {
        ShowStatus(StatusLine::ConnectingNumeric(m_world->m_host, m_port));
        m_socket->Connect(m_world->m_host, m_port);
    } else {
        const unsigned lookup = ++m_lookup;
        m_host.lookupHost(CMudSocket::NetworkHost(m_hostText), this,
                          [this, lookup](const QHostInfo& info) { onHostResolved(info, lookup); });
        ShowStatus(StatusLine::Lookup(m_hostText));
    }
}

void CMudView::onHostResolved(const QHostInfo& info, unsigned lookup) {
    // The user disconnected (or started over) while the look-up ran.
    if (!m_world || lookup != m_lookup)
        return;
    QHostAddress address;
    for (const QHostAddress& a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            address = a;
            break;
        }
    }
    if (address.isNull() && !info.addresses().isEmpty())
        address = info.addresses().first();
    if (info.error() != QHostInfo::NoError || address.isNull()) {
        const int code = info.error() == QHostInfo::UnknownError ? SocketError::TryAgain
                                                                 : SocketError::HostNotFound;
        ShowStatus(StatusLine::LookupFailed(code, m_world->m_host));
        abandonAttempt();
        return;
    }
    m_hostText = toLatin1(address.toString());
    ShowStatus(StatusLine::ConnectingResolved(m_hostText, m_port));
    m_socket->Connect(m_hostText, m_port);
    markActivity();
}

void CMudView::onSocketConnected(int error) {
    titleChanged();
    markActivity();
    // The activity mark refreshes the bars only for a window in the
    // background, and only once; but the bar entry of any window now reads
    // the world's name, and the macro bar of the active one its macros.
    m_host.RefreshWorldBar();
    if (error != 0) {
        // The attempt never made a connection: its error is what the player
        // reads first, and nothing was there to be disconnected from.
        ShowStatus(SecureLine::ConnectFailed(error, m_socket->FailureReason(),
                                           m_socket->HandshakeTimeout()));
        // The series keeps its own world: looking it up again (by a name
        // two worlds may share) could hand the retry another world's
        // address and TLS setting.
        CMudDoc* doc = m_host.document();
        const bool listed = doc && std::any_of(doc->m_worlds.begin(), doc->m_worlds.end(),
                                               [this](const auto& w) { return w == m_world; });
        if (!listed || !SecureLine::WorthRetrying(error)) {
            // The world is gone from the list, or no attempt could do
            // better (a plain server on the port): nothing to try again.
            abandonAttempt();
            return;
        }
        m_socket->Create();
        ShowStatus(StatusLine::Retrying(m_hostText, m_port));
        // A failed attempt is tried again after a wait that grows with each
        // failure, until it works or the user disconnects.
        m_retryTimer.start(m_host.retryDelay(++m_failedAttempts));
        return;
    }
    m_failedAttempts = 0;
    // Typing starts at once, unless the user is busy in a dialog or another
    // window.
    if (m_host.isActiveView(this) && !QApplication::activeModalWidget())
        m_input->setFocus(Qt::OtherFocusReason);
    const AppSettings& settings = m_host.settings();
    if (settings.m_connectSound != 0)
        m_host.ui().beep();
    ShowStatus(StatusLine::Connected(m_world->m_host, m_port));
    ReloadTimers();
    ApplyTimersSetting();
    m_timers->SetConnected(true);
    showSecureState();
    // The game data window says "not connected" until now.
    refreshGameData();
    if (!m_world->m_connectText.empty())
        sendConnectText();
}

void CMudView::titleChanged() {
    // A reader tells the world the command line talks to.
    m_input->setAccessibleDescription(fromLatin1(GetWorldTitle()));
    m_host.titleChanged(this);
}

void CMudView::retryConnect() {
    if (!m_world)
        return;
    // The world's settings may have changed while the attempts ran: the
    // attempt goes where the world now points, as securely as the series
    // started.
    m_seriesSecure = m_seriesSecure || m_world->m_settings.tls;
    if (m_world->m_host != m_attemptHost || m_world->m_port != m_port) {
        m_hostText = m_attemptHost = m_world->m_host;
        m_port = m_world->m_port;
    }
    applySecurity();
    prepareGameData();
    m_socket->Create();
    m_socket->Connect(m_hostText, m_port);
}

void CMudView::abandonAttempt() {
    m_retryTimer.stop();
    m_attemptOnly = true;
    // Between attempts the window may hold no socket; the attempt ends
    // for the rest of the window all the same.
    if (!m_socket->Disconnect() && m_world)
        onSocketClosed(0);
    m_attemptOnly = false;
}

void CMudView::onSocketClosed(int) {
    m_timers->SetConnected(false);
    // The start of a line held back in case it was a sound trigger was text.
    if (std::string held = m_msp.Flush(); !held.empty()) {
        FireContext context{m_host.ui(), false};
        m_incoming->HandleBlock(held, nullptr, context);
    }
    setInputHidden(false);
    m_freshLine = false;
    m_incoming->EndLine();
    if (!m_attemptOnly)
        ShowStatus(StatusLine::Closed());
    showSecureState();
    endGameData();
    titleChanged();
    m_world.reset();
    markActivity();
    m_host.RefreshWorldBar();
}

void CMudView::OnDisconnect() {
    const bool retrying = m_world && !m_socket->IsConnected() && m_failedAttempts > 0;
    m_retryTimer.stop();
    ++m_series;
    if (retrying) {
        // A series of failed attempts never had a connection to be
        // disconnected from: it says that it stopped.
        ShowStatus(SecureLine::RetryingStopped());
        abandonAttempt();
    } else if (!m_socket->Disconnect() && m_world) {
        onSocketClosed(0);
    }
    titleChanged();
    markActivity();
}

void CMudView::onSocketData(std::string block) {
    const bool text = !block.empty();
    block = takeSoundLines(std::move(block));
    if (text && block.empty())
        return; // nothing but sound triggers
    if (m_freshLine) {
        // The prompt's line is over for the triggers too.
        m_incoming->EndLine();
        m_text->EndLine();
    }
    m_freshLine = false;
    FireContext context{m_host.ui(), m_host.settings().m_triggerSounds != 0};
    std::vector<std::string> answers;
    if (const CMudDoc* doc = m_host.document()) {
        m_incoming->SetVariables(m_world ? &m_world->m_settings.variables : nullptr);
        answers = m_incoming->HandleBlock(block, *doc, m_world.get(), context);
    } else {
        answers = m_incoming->HandleBlock(block, nullptr, context);
    }
    for (const std::string& answer : answers)
        postCommand(answer);
    // The world bar shows no more than the activity mark for incoming text,
    // so it is rebuilt only when the mark appears, not for every block.
    markActivity();
}

void CMudView::onTelnetEvents(const std::vector<TelnetEvent>& events) {
    // A server that flips its echo within one read moves the layout once,
    // to where it ends up.
    bool hidden = m_input->IsHidden();
    for (const TelnetEvent& e : events) {
        switch (e.kind) {
        case TelnetEvent::Kind::Prompt:
            // The prompt is on screen already; what follows gets a line of
            // its own unless the user's echo finishes the prompt's line.
            m_freshLine = true;
            m_reader->PromptMarked();
            break;
        case TelnetEvent::Kind::OptionData: onOptionData(e.option, e.text); break;
        case TelnetEvent::Kind::HideInput: hidden = true; break;
        case TelnetEvent::Kind::ShowInput: hidden = false; break;
        case TelnetEvent::Kind::Charset:
            if (e.text == "UTF-8")
                m_charset.AgreeUtf8();
            break;
        case TelnetEvent::Kind::Status:
        case TelnetEvent::Kind::Broken:
            ShowStatus(e.text);
            if (e.kind == TelnetEvent::Kind::Broken) {
                OnDisconnect();
                return;
            }
            break;
        }
    }
    setInputHidden(hidden);
}

void CMudView::sendSecret(const QString& line) {
    // Aliases, stacking and speedwalks would rewrite a password that holds
    // their characters; the echo and the log must not see it at all.
    if (m_socket->IsConnected())
        m_socket->SendFormat(encodeOutgoing(
            (m_charset.Mode() == CharacterSet::SevenBit ? toLatin1(line) : line.toStdString()) +
            "\n"));
}

void CMudView::postCommand(const std::string& command) {
    QMetaObject::invokeMethod(
        this, [this, command] { OnSendCommand(CommandFromBytes(command)); }, Qt::QueuedConnection);
}

void CMudView::OnCharacterSetChanged() {
    const CharacterSet mode = m_host.settings().m_characterSet;
    if (mode != m_charset.Mode())
        m_charset.SetMode(mode);
    m_socket->SetCharacterSet(mode);
    m_output->OnCharacterSetChanged();
    m_split->live()->OnCharacterSetChanged();
}

QString CMudView::CommandFromBytes(const std::string& bytes) const {
    if (m_charset.Mode() == CharacterSet::SevenBit)
        return fromLatin1(bytes);
    const std::string utf8 = StoredTextToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string CMudView::encodeOutgoing(std::string_view text) const {
    return m_charset.Encode(text);
}

void CMudView::OnSendCommand(const QString& command) {
    // While the server echoes, it shows what is sent; a trigger answer or a
    // macro in that time may be a password too.
    const bool echo = m_host.settings().m_localEcho != 0 && !m_socket->ServerEchoes();
    const bool connected = m_socket->IsConnected();
    CommandContext context;
    if (const CMudDoc* doc = m_host.document()) {
        context = CommandContextFor(*doc, m_world.get(), echo, connected);
    } else {
        context.localEcho = echo;
        context.connected = connected;
    }
    context.charset = m_charset.Mode();
    // "@{name}" is the game's value only where the game sends values:
    // elsewhere it stays the text the player wrote.
    if (m_socket->GameDataOn())
        context.gameData = &m_socket->Data();
    // 7-bit sends what earlier versions sent; the other sets run the
    // command as UTF-8 and send it in the connection's character set, echo
    // included, so that the echo reads as what went out.
    const bool sevenBit = m_charset.Mode() == CharacterSet::SevenBit;
    CommandOutcome out = RunCommand(sevenBit ? toLatin1(command) : command.toStdString(), context);
    for (const std::string& name : out.unknownVariables) {
        if (std::find(m_toldVariables.begin(), m_toldVariables.end(), name) != m_toldVariables.end())
            continue;
        m_toldVariables.push_back(name);
        ShowStatus(StatusLine::UnknownVariable(name));
    }
    if (!sevenBit) {
        for (std::string& text : out.shown)
            text = encodeOutgoing(text);
        out.queued = encodeOutgoing(out.queued);
    }
    for (std::size_t i = 0; i < out.shown.size(); ++i) {
        // With echo on, the echo comes last, after any speedwalk report.
        const bool isEcho = echo && i + 1 == out.shown.size();
        m_output->SetLocalEcho(isEcho);
        // A speedwalk report keeps the pipeline's exact text, but like every
        // status line it does not continue a prompt's line.
        if (!isEcho)
            m_text->EndLine();
        ShowText(out.shown[i]);
    }
    m_output->SetLocalEcho(false);
    if (!out.queued.empty())
        m_socket->SendFormat(out.queued);
}

void CMudView::ReloadTimers() {
    const CMudDoc* doc = m_host.document();
    m_timers->SetTimers(doc && m_world ? doc->FindTimerSet(m_world->m_settings.timerSet)
                                       : nullptr);
}

void CMudView::ApplyTimersSetting() {
    m_timers->SetPaused(m_host.settings().m_timers == 0);
}

void CMudView::sendTimerLine(const std::string& line) {
    // Only a connected world runs its timers; a link that closed without
    // its window hearing of it yet gets nothing either.
    if (!m_socket->IsConnected())
        return;
    OnSendCommand(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}
