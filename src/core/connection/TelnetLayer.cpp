#include "connection/TelnetLayer.h"

#include "connection/TelnetCodes.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace Telnet;
using Side = TelnetOptions::Side;

namespace {

// Inflated text is parsed in stretches of this size.
constexpr std::size_t kInflateChunk = 16 * 1024;

constexpr const char* kTooLong =
    "%%% A telnet subnegotiation longer than 64 KiB was dropped.\n";

bool ClientAccepts(Side side, unsigned char option) {
    if (side == Side::Him) {
        switch (option) {
        case Option::Echo:
        case Option::Sga:
        case Option::EndOfRecord:
        case Option::Charset:
        case Option::Mccp2: return true;
        default: return false;
        }
    }
    switch (option) {
    case Option::Sga:
    case Option::TerminalType:
    case Option::Naws:
    case Option::Charset: return true;
    default: return false;
    }
}

std::string Escaped(std::string_view payload) {
    std::string out;
    for (char c : payload) {
        out += c;
        if (static_cast<unsigned char>(c) == IAC)
            out += c;
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (up(a[i]) != up(b[i]))
            return false;
    }
    return true;
}

bool IsUtf8Name(std::string_view name) {
    return EqualsNoCase(name, "UTF-8") || EqualsNoCase(name, "UTF8");
}

// Whether text after the piece's events belongs to a piece of its own. An
// option's news is not tied to a place in the text (the reader holds the
// data already), so it lets the text run on: a game that sends data with
// every line would otherwise cut the text into a block per line.
// Events are only ever added to a piece, so each is looked at once: a
// server that toggles an option thousands of times in one read makes
// thousands of events, and scanning them all at every command made one
// pull quadratic in them.
class TextEnd {
public:
    explicit TextEnd(const TelnetPiece& piece) : m_piece(piece) {}
    bool operator()() {
        for (; !m_ends && m_seen < m_piece.events.size(); ++m_seen)
            m_ends = m_piece.events[m_seen].kind != TelnetEvent::Kind::OptionData;
        return m_ends;
    }

private:
    const TelnetPiece& m_piece;
    std::size_t m_seen = 0;
    bool m_ends = false;
};

} // namespace

int MttsBits(const TerminalCaps& caps) {
    return (caps.ansi ? 1 : 0) + (caps.utf8 ? 4 : 0) + (caps.colours256 ? 8 : 0) +
           (caps.screenReader ? 64 : 0) + (caps.trueColour ? 256 : 0);
}

TelnetLayer::TelnetLayer(TerminalCaps caps)
    : m_caps(caps),
      m_options({[this](Side side, unsigned char option) {
                     return ClientAccepts(side, option) ||
                            (side == Side::Him && readerFor(option) != nullptr);
                 },
                 [this](unsigned char verb, unsigned char option) {
                     TelnetPiece scratch;
                     send(m_pieceForReplies ? *m_pieceForReplies : scratch,
                          std::string{static_cast<char>(IAC), static_cast<char>(verb),
                                      static_cast<char>(option)});
                 }}) {}

TelnetLayer::~TelnetLayer() = default;

void TelnetLayer::AddReader(std::shared_ptr<TelnetOptionReader> reader) {
    if (reader)
        m_readers.push_back(std::move(reader));
}

TelnetOptionReader* TelnetLayer::readerFor(unsigned char option) const {
    for (const auto& reader : m_readers)
        if (reader->Option() == option)
            return reader.get();
    return nullptr;
}

bool TelnetLayer::ServerEchoes() const {
    return m_options.Enabled(Side::Him, Option::Echo);
}

void TelnetLayer::Feed(std::string_view bytes) {
    // Behind a damaged compressed stretch nothing can be read any more.
    if (m_broken || !m_damage.empty())
        return;
    if (m_rawPos == m_raw.size()) {
        m_raw.clear();
        m_rawPos = 0;
    }
    m_raw.append(bytes);
}

bool TelnetLayer::HasPending() const {
    if (m_broken)
        return false;
    return m_rawPos < m_raw.size() || m_inflatedPos < m_inflated.size() || m_inflateEnded ||
           !m_damage.empty() || (m_inflater && m_inflater->HasPendingOutput());
}

std::string TelnetLayer::TakeReplies() {
    std::string out;
    out.swap(m_replies);
    return out;
}

std::vector<TelnetEvent> TelnetLayer::SetWindowSize(int columns, int rows) {
    m_columns = std::clamp(columns, 0, 65535);
    m_rows = std::clamp(rows, 0, 65535);
    TelnetPiece piece;
    sendWindowSize(piece);
    return std::move(piece.events);
}

TelnetPiece TelnetLayer::Pull(std::size_t room) {
    TelnetPiece piece;
    TextEnd endsText(piece);
    std::size_t budget = kPullBudget;
    const std::size_t repliesBefore = m_replies.size();
    while (!m_broken && budget > 0 && m_replies.size() - repliesBefore < kPullReplyBudget) {
        std::string* source = nullptr;
        std::size_t* pos = nullptr;
        if (m_inflatedPos < m_inflated.size()) {
            source = &m_inflated;
            pos = &m_inflatedPos;
        } else if (!m_damage.empty()) {
            breakOnDamage(piece);
            break;
        } else if (m_inflateEnded) {
            // Everything the stream gave is parsed; what follows it is
            // plain again.
            m_inflater.reset();
            m_inflateEnded = false;
            if (m_showNegotiation)
                event(piece, TelnetEvent::Kind::Status, "%%% << end of compressed text\n");
            continue;
        } else if (m_inflater) {
            if (!inflateMore())
                break;
            continue;
        } else if (m_rawPos < m_raw.size()) {
            source = &m_raw;
            pos = &m_rawPos;
        } else {
            break;
        }
        if (m_parse == Parse::Data && !endsText() && piece.data.size() < room) {
            // Runs of text are taken whole, up to the next IAC.
            const std::size_t take =
                std::min({source->size() - *pos, room - piece.data.size(), budget});
            const char* start = source->data() + *pos;
            const void* iac = std::memchr(start, IAC, take);
            const std::size_t run =
                iac ? static_cast<std::size_t>(static_cast<const char*>(iac) - start) : take;
            if (run > 0) {
                piece.data.append(start, run);
                *pos += run;
                budget -= run;
                continue;
            }
        }
        if (m_parse == Parse::SbData) {
            // The bytes of a subnegotiation are taken a run at a time too, up
            // to the next IAC: games send data beside every line.
            const std::size_t take = std::min(source->size() - *pos, budget);
            const char* start = source->data() + *pos;
            const void* iac = std::memchr(start, IAC, take);
            const std::size_t run =
                iac ? static_cast<std::size_t>(static_cast<const char*>(iac) - start) : take;
            if (run > 0) {
                if (!m_sbTooLong && m_sb.size() + run > kMaxSubnegotiation) {
                    m_sbTooLong = true;
                    m_sb.clear();
                    m_sb.shrink_to_fit();
                }
                if (!m_sbTooLong)
                    m_sb.append(start, run);
                *pos += run;
                budget -= run;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>((*source)[*pos]);
        const bool data = (m_parse == Parse::Data && c != IAC) ||
                          (m_parse == Parse::Iac && (c == IAC || c < EOR));
        // Text after an event, or past the room, starts the next piece.
        if (data && (endsText() || piece.data.size() >= room))
            break;
        if (m_parse == Parse::Iac && c < EOR) {
            // Not a command: a server that knows nothing of telnet sent a
            // 0xFF byte. It stays text, and the byte after it is read again
            // as the text it is.
            piece.data += static_cast<char>(IAC);
            m_parse = Parse::Data;
            continue;
        }
        ++*pos;
        --budget;
        step(c, piece);
    }
    if (m_rawPos == m_raw.size()) {
        m_raw.clear();
        m_rawPos = 0;
    }
    return piece;
}

bool TelnetLayer::inflateMore() {
    if (m_rawPos >= m_raw.size() && !m_inflater->HasPendingOutput())
        return false;
    std::size_t used = 0;
    const Inflater::Result r = m_inflater->Inflate(std::string_view(m_raw).substr(m_rawPos),
                                                   used, m_inflated, kInflateChunk);
    m_inflatedPos = 0;
    m_rawPos += used;
    if (r == Inflater::Result::Error) {
        // What was inflated before the damage is good text and is shown;
        // nothing after it can be read.
        m_damage = m_inflater->Message().empty() ? "invalid data" : m_inflater->Message();
        m_raw.clear();
        m_rawPos = 0;
        return true;
    }
    if (r == Inflater::Result::End) {
        m_inflateEnded = true;
        return true;
    }
    return used > 0 || !m_inflated.empty();
}

void TelnetLayer::breakOnDamage(TelnetPiece& piece) {
    m_broken = true;
    event(piece, TelnetEvent::Kind::Broken,
          "%%% The server's compressed text is damaged (" + m_damage +
              "); the connection is closed.\n");
    m_damage.clear();
    m_inflated.clear();
    m_inflatedPos = 0;
}

void TelnetLayer::step(unsigned char c, TelnetPiece& piece) {
    switch (m_parse) {
    case Parse::Data:
        if (c == IAC)
            m_parse = Parse::Iac;
        else
            piece.data += static_cast<char>(c);
        break;
    case Parse::Iac:
        m_parse = Parse::Data;
        if (c == IAC)
            piece.data += static_cast<char>(IAC);
        else
            command(c, piece);
        break;
    case Parse::Verb:
        m_parse = Parse::Data;
        negotiate(m_verb, c, piece);
        break;
    case Parse::SbOption:
        m_sbOption = c;
        m_sb.clear();
        m_sbTooLong = false;
        m_parse = Parse::SbData;
        break;
    case Parse::SbData:
    case Parse::SbIac:
        if (m_parse == Parse::SbData && c == IAC) {
            m_parse = Parse::SbIac;
            break;
        }
        if (m_parse == Parse::SbIac && c == SE) {
            m_parse = Parse::Data;
            subnegotiation(piece);
            break;
        }
        if (m_parse == Parse::SbIac && c != IAC) {
            // A command inside a subnegotiation: the server lost its place.
            // The subnegotiation is dropped and the command taken as one.
            m_parse = Parse::Data;
            command(c, piece);
            break;
        }
        m_parse = Parse::SbData;
        if (m_sb.size() >= kMaxSubnegotiation) {
            m_sbTooLong = true;
            m_sb.clear();
            m_sb.shrink_to_fit();
        }
        if (!m_sbTooLong)
            m_sb += static_cast<char>(c);
        break;
    }
}

void TelnetLayer::command(unsigned char c, TelnetPiece& piece) {
    m_speaksTelnet = true;
    switch (c) {
    case WILL:
    case WONT:
    case DO:
    case DONT:
        m_verb = c;
        m_parse = Parse::Verb;
        return;
    case SB: m_parse = Parse::SbOption; return;
    default: break;
    }
    received(piece, std::string{static_cast<char>(IAC), static_cast<char>(c)});
    if (c == GA || c == EOR)
        event(piece, TelnetEvent::Kind::Prompt);
    // Every other command carries no text and asks nothing of a client.
}

void TelnetLayer::negotiate(unsigned char verb, unsigned char option, TelnetPiece& piece) {
    received(piece, std::string{static_cast<char>(IAC), static_cast<char>(verb),
                                static_cast<char>(option)});
    const Side side = verb == WILL || verb == WONT ? Side::Him : Side::Us;
    const bool wasOn = m_options.Enabled(side, option);
    // Answers are written by the options' policy as they are decided.
    m_pieceForReplies = &piece;
    m_options.Receive(verb, option);
    m_pieceForReplies = nullptr;
    const bool on = m_options.Enabled(side, option);
    if (on == wasOn)
        return;
    if (side == Side::Him && option == Option::Echo)
        event(piece, on ? TelnetEvent::Kind::HideInput : TelnetEvent::Kind::ShowInput);
    if (side == Side::Him) {
        if (TelnetOptionReader* reader = readerFor(option)) {
            if (on) {
                for (const std::string& payload : reader->Started())
                    replySub(piece, option, payload);
            } else {
                reader->Stopped();
                // What the reader held may have gone with it.
                piece.events.push_back(TelnetEvent{TelnetEvent::Kind::OptionData, {}, option});
            }
        }
    }
    if (side == Side::Us && option == Option::Naws && on) {
        m_sentColumns = m_sentRows = -1;
        sendWindowSize(piece);
    }
    if (side == Side::Us && option == Option::TerminalType && !on)
        m_ttypeAnswers = 0;
}

void TelnetLayer::subnegotiation(TelnetPiece& piece) {
    if (m_sbTooLong) {
        if (!m_toldTooLong)
            event(piece, TelnetEvent::Kind::Status, kTooLong);
        m_toldTooLong = true;
        m_sb.clear();
        return;
    }
    // Built only to be shown: a game may send data with every line.
    if (m_showNegotiation)
        received(piece, std::string{static_cast<char>(IAC), static_cast<char>(SB),
                                    static_cast<char>(m_sbOption)} +
                            Escaped(m_sb) +
                            std::string{static_cast<char>(IAC), static_cast<char>(SE)});
    const std::string payload = std::move(m_sb);
    m_sb.clear();
    switch (m_sbOption) {
    case Option::TerminalType:
        if (payload == "\x01" && m_options.Enabled(Side::Us, Option::TerminalType)) {
            // The names run from the most particular to the MTTS bits; the
            // last is repeated to tell the server the list has ended.
            const std::string names[] = {"TARN32", m_caps.colours256 ? "XTERM-256COLOR" : "ANSI",
                                         "MTTS " + std::to_string(MttsBits(m_caps))};
            const std::string& name = names[std::min(m_ttypeAnswers, 2)];
            ++m_ttypeAnswers;
            replySub(piece, Option::TerminalType, std::string(1, '\0') + name);
        }
        break;
    case Option::Charset:
        if (!payload.empty() && payload[0] == 1 &&
            (m_options.Enabled(Side::Us, Option::Charset) ||
             m_options.Enabled(Side::Him, Option::Charset))) {
            std::string_view rest = std::string_view(payload).substr(1);
            if (rest.starts_with("[TTABLE]"))
                rest.remove_prefix(std::min<std::size_t>(rest.size(), 9));
            // The answer names the entry in the server's own spelling: a
            // server may compare it byte for byte with what it offered.
            std::optional<std::string_view> utf8;
            if (!rest.empty()) {
                const char sep = rest[0];
                rest.remove_prefix(1);
                for (;;) {
                    const std::size_t end = rest.find(sep);
                    const std::string_view name = rest.substr(0, end);
                    if (!utf8 && IsUtf8Name(name))
                        utf8 = name;
                    if (end == std::string_view::npos)
                        break;
                    rest.remove_prefix(end + 1);
                }
            }
            if (utf8 && m_caps.utf8) {
                m_charset = "UTF-8";
                replySub(piece, Option::Charset, "\x02" + std::string(*utf8));
                event(piece, TelnetEvent::Kind::Charset, m_charset);
            } else {
                replySub(piece, Option::Charset, "\x03");
            }
        }
        break;
    case Option::Mccp2:
        if (payload.empty() && !m_inflater && m_options.Enabled(Side::Him, Option::Mccp2))
            m_inflater = std::make_unique<Inflater>();
        break;
    default:
        if (TelnetOptionReader* reader = readerFor(m_sbOption);
            reader && m_options.Enabled(Side::Him, m_sbOption)) {
            const TelnetOptionReader::Result r = reader->Read(payload);
            // A server's faulty data is its developers' concern: told only
            // among the negotiation diagnostics.
            if (!r.problem.empty() && m_showNegotiation)
                event(piece, TelnetEvent::Kind::Status, "%%% " + r.problem + "\n");
            for (const std::string& reply : r.replies)
                replySub(piece, m_sbOption, reply);
            // The same news again is one event: a flood of one message is
            // told once per piece.
            const TelnetEvent news{TelnetEvent::Kind::OptionData, r.topic, m_sbOption};
            if (r.changed && (piece.events.empty() || !(piece.events.back() == news)))
                piece.events.push_back(news);
        }
        break;
    }
}

bool TelnetLayer::SendSubnegotiation(unsigned char option, std::string_view payload) {
    if (!m_options.Enabled(Side::Him, option))
        return false;
    TelnetPiece scratch;
    replySub(scratch, option, payload);
    return true;
}

bool TelnetLayer::OptionOn(unsigned char option) const {
    return m_options.Enabled(Side::Him, option);
}

void TelnetLayer::sendWindowSize(TelnetPiece& piece) {
    if (!m_options.Enabled(Side::Us, Option::Naws))
        return;
    if (m_columns == m_sentColumns && m_rows == m_sentRows)
        return;
    m_sentColumns = m_columns;
    m_sentRows = m_rows;
    const std::string size{static_cast<char>(m_columns >> 8), static_cast<char>(m_columns & 255),
                           static_cast<char>(m_rows >> 8), static_cast<char>(m_rows & 255)};
    replySub(piece, Option::Naws, size);
}

void TelnetLayer::replySub(TelnetPiece& piece, unsigned char option, std::string_view payload) {
    send(piece, std::string{static_cast<char>(IAC), static_cast<char>(SB),
                            static_cast<char>(option)} +
                    Escaped(payload) + std::string{static_cast<char>(IAC), static_cast<char>(SE)});
}

void TelnetLayer::send(TelnetPiece& piece, const std::string& bytes) {
    m_replies += bytes;
    if (m_showNegotiation)
        event(piece, TelnetEvent::Kind::Status, "%%% >> " + Describe(bytes) + "\n");
}

void TelnetLayer::received(TelnetPiece& piece, std::string_view bytes) {
    if (m_showNegotiation)
        event(piece, TelnetEvent::Kind::Status, "%%% << " + Describe(bytes) + "\n");
}

void TelnetLayer::event(TelnetPiece& piece, TelnetEvent::Kind kind, std::string text) {
    piece.events.push_back({kind, std::move(text)});
}

std::string TelnetLineEncoder::Encode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 2);
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (m_lastCr && b != '\n')
            out += '\0';
        if (b == '\n' && !m_lastCr)
            out += '\r';
        out += c;
        if (b == IAC)
            out += c;
        m_lastCr = b == '\r';
    }
    return out;
}
