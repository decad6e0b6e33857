#pragma once

#include "connection/Inflater.h"
#include "connection/TelnetOptionReader.h"
#include "connection/TelnetOptions.h"
#include "connection/TerminalCaps.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Something the telnet layer found in the stream besides text, in stream
// order behind the text that came before it.
struct TelnetEvent {
    enum class Kind {
        Prompt,    // GA or EOR: the text before it is a prompt
        HideInput, // the server echoes from now on: typed text is a secret
        ShowInput, // the server stopped echoing
        Status,    // a status line to show (diagnostics, dropped data)
        Broken,    // a status line, and the connection cannot go on
        Charset,   // a character set was agreed: commands go out in it
        OptionData, // the reader of `option` holds something new
    };
    Kind kind;
    // Status and Broken: the line, ending in a line feed; Charset: the
    // set's name ("UTF-8"); OptionData: what changed as the reader names it
    // (may be empty).
    std::string text;
    unsigned char option = 0; // OptionData: the telnet option

    bool operator==(const TelnetEvent&) const = default;
};

// One piece pulled from the layer: text for the incoming pipeline and the
// events that followed it.
struct TelnetPiece {
    std::string data;
    std::vector<TelnetEvent> events;
};

// The telnet protocol between the socket and the incoming text: takes the
// bytes as read, keeps commands out of the text, answers negotiation and
// inflates a compressed stream. A server that never sends a telnet command
// passes through untouched, read for read.
//
//     layer.Feed(bytesRead);
//     while (layer.HasPending()) { piece = layer.Pull(room); send(layer.TakeReplies()); ... }
//
// Pull gives bounded pieces, so a compressed stream that expands without
// end is taken a piece at a time, as the reader asks for it.
class TelnetLayer {
public:
    // Longest subnegotiation kept; a longer one is dropped whole.
    static constexpr std::size_t kMaxSubnegotiation = 64 * 1024;
    // Most bytes of stream one Pull looks at, commands included.
    static constexpr std::size_t kPullBudget = 64 * 1024;
    // Most bytes of answers one Pull makes (give or take one answer): a
    // flood of requests is answered a piece at a time, as the reader takes
    // the answers, so the reader can stop pulling while they cannot be sent.
    static constexpr std::size_t kPullReplyBudget = 64 * 1024;
    // Most bytes the reader lets wait to be sent before it stops pulling: a
    // server that floods requests and never reads the answers stalls its own
    // stream instead of growing the client's memory.
    static constexpr std::size_t kSendBacklogLimit = 256 * 1024;

    explicit TelnetLayer(TerminalCaps caps = {});
    ~TelnetLayer();
    TelnetLayer(const TelnetLayer&) = delete;
    TelnetLayer& operator=(const TelnetLayer&) = delete;

    // Agrees to the reader's option when the server offers it and hands the
    // reader its subnegotiations.
    void AddReader(std::shared_ptr<TelnetOptionReader> reader);

    // What the terminal-type and character-set answers promise.
    void SetCaps(const TerminalCaps& caps) { m_caps = caps; }
    // Each command received and sent also becomes a Status event.
    void SetShowNegotiation(bool on) { m_showNegotiation = on; }
    // The output window's size; told to the server (again) once it has
    // asked for it. Returns the events of what was sent.
    std::vector<TelnetEvent> SetWindowSize(int columns, int rows);

    // Bytes as read from the socket.
    void Feed(std::string_view bytes);
    // Fed bytes (or inflated ones) wait to be pulled.
    bool HasPending() const;
    // The next piece: at most `room` bytes of text, ending at the first
    // event after text.
    TelnetPiece Pull(std::size_t room);
    // The bytes to send back, in order, since the last call.
    std::string TakeReplies();
    // Queues a subnegotiation of an option the server has agreed to (a
    // GMCP message of the client's own); false, nothing queued, when it has
    // not.
    bool SendSubnegotiation(unsigned char option, std::string_view payload);
    // The server has agreed to send the option's data.
    bool OptionOn(unsigned char option) const;

    // Since the first telnet command from the server, lines sent end in CR
    // LF and 0xFF is doubled.
    bool SpeaksTelnet() const { return m_speaksTelnet; }
    // The server echoes (password mode).
    bool ServerEchoes() const;
    bool Compressing() const { return m_inflater != nullptr; }
    bool Broken() const { return m_broken; }
    // The character set agreed with the server, empty when none.
    const std::string& Charset() const { return m_charset; }

private:
    enum class Parse { Data, Iac, Verb, SbOption, SbData, SbIac };

    // Takes one byte of the telnet stream.
    void step(unsigned char c, TelnetPiece& piece);
    void command(unsigned char c, TelnetPiece& piece);
    void negotiate(unsigned char verb, unsigned char option, TelnetPiece& piece);
    void subnegotiation(TelnetPiece& piece);
    void sendWindowSize(TelnetPiece& piece);
    void replySub(TelnetPiece& piece, unsigned char option, std::string_view payload);
    void send(TelnetPiece& piece, const std::string& bytes);
    void received(TelnetPiece& piece, std::string_view bytes);
    void event(TelnetPiece& piece, TelnetEvent::Kind kind, std::string text = {});
    // Inflates the next stretch of compressed input; false when it needs
    // more input.
    bool inflateMore();
    // The text inflated before a damaged stretch has been taken: the
    // connection ends here.
    void breakOnDamage(TelnetPiece& piece);

    TerminalCaps m_caps;
    bool m_showNegotiation = false;
    TelnetOptions m_options;

    std::string m_raw;        // as read, not yet taken
    std::size_t m_rawPos = 0;
    std::string m_inflated;   // inflated, not yet parsed
    std::size_t m_inflatedPos = 0;
    std::unique_ptr<Inflater> m_inflater;
    // The compressed stream ended, or broke (with this message); either
    // takes effect once the text inflated before it has been parsed, so
    // that where the reads are cut never changes what it means.
    bool m_inflateEnded = false;
    std::string m_damage;

    Parse m_parse = Parse::Data;
    unsigned char m_verb = 0;
    unsigned char m_sbOption = 0;
    std::string m_sb;
    bool m_sbTooLong = false;
    bool m_toldTooLong = false;

    std::string m_replies;
    TelnetPiece* m_pieceForReplies = nullptr; // where answers of the options go
    bool m_speaksTelnet = false;
    bool m_broken = false;
    int m_ttypeAnswers = 0;
    int m_columns = 80, m_rows = 24;
    int m_sentColumns = -1, m_sentRows = -1;
    std::string m_charset;
    std::vector<std::shared_ptr<TelnetOptionReader>> m_readers;
    TelnetOptionReader* readerFor(unsigned char option) const;
};

// The MTTS number of a terminal's capabilities.
int MttsBits(const TerminalCaps& caps);

// Lines on their way to a server that speaks telnet: every line feed not
// already behind a carriage return gets one, a carriage return not followed
// by a line feed gets a NUL (RFC 854), and 0xFF is doubled. The texts are one
// stream: a carriage return that ends one text is completed by the next.
class TelnetLineEncoder {
public:
    std::string Encode(std::string_view text);

private:
    bool m_lastCr = false;
};
