#pragma once

#include "display/Escape.h"
#include "base/AppSettings.h"

#include <cstddef>
#include <string>
#include <string_view>

// How the bytes of server text, of the line store and of typed commands map
// to characters and display columns in each character set. The store keeps
// the bytes as they came; everything that shows, measures or copies text
// reads them through ReadDisplayChar, so that all of them agree.

// The original 7-bit display keeps the original escape grammar; every other
// character set reads the full one.
inline EscapeGrammar GrammarFor(CharacterSet charset) {
    return charset == CharacterSet::SevenBit ? EscapeGrammar::Original : EscapeGrammar::Full;
}

// One character as the display reads it from the front of some bytes.
struct DisplayChar {
    std::size_t length = 1; // bytes it takes, at least 1
    char32_t code = 0;      // what it shows; 0 when it is not shown at all
    int width = 0;          // columns: 0 for a combining mark, 2 for a wide character

    bool Shown() const { return code != 0; }
};

// The length of a well-formed UTF-8 sequence (RFC 3629: no overlong forms,
// no surrogates, nothing above U+10FFFF) at the front of `rest`, or 0.
std::size_t Utf8SequenceLength(std::string_view rest);
// Decodes the sequence of that length.
char32_t DecodeUtf8(std::string_view sequence);

// How many bytes at the end of `text` are the start of a UTF-8 sequence
// that the end cut off (0 to 3).
std::size_t CutOffUtf8Length(std::string_view text);

// The Windows-1252 character of a byte; 0 for the five bytes it leaves
// undefined and for the C0 controls.
char32_t Windows1252Char(unsigned char byte);

// Columns a character takes (utf8proc's widths, never negative).
int CharWidth(char32_t code);

void AppendUtf8(std::string& out, char32_t code);

// The character at the front of `rest` (not empty) for a byte of 0x80 or
// above: a UTF-8 sequence, or one byte read as Windows-1252 (Automatic),
// shown as U+FFFD (UTF-8), or dropped (7-bit). C1 controls are dropped.
DisplayChar ReadDisplayChar(std::string_view rest, CharacterSet charset);

// Plain text (no escape sequences) as the display shows it, in UTF-8:
// printable ASCII and what ReadDisplayChar shows; control characters are
// kept as they are, so line ends survive.
std::string DisplayTextUtf8(std::string_view bytes, CharacterSet charset);

// Whether `bytes` hold a byte of 0x80 or above that is not part of a
// well-formed UTF-8 sequence.
bool HasNonUtf8(std::string_view bytes);

// Text from the user's own files (world list fields, pasted files, alias
// answers) in UTF-8: valid UTF-8 stays as it is, any other byte of 0x80 or
// above is read as Windows-1252.
std::string StoredTextToUtf8(std::string_view bytes);

// UTF-8 text (bytes that are not valid UTF-8 read as Windows-1252) in the
// bytes of `target`: UTF-8, or Windows-1252 with '?' for what it lacks.
std::string EncodeUtf8Text(std::string_view text, CharacterSet target);

// The character set of one connection: how its text is read, and how typed
// text goes out. In Automatic mode commands go out as UTF-8 until the server
// sends 8-bit text that is not UTF-8; from then on as Windows-1252 -- unless
// the server agreed to UTF-8 by telnet CHARSET, which holds for the whole
// connection (stray bytes are still shown as Windows-1252).
class SessionCharset {
public:
    explicit SessionCharset(CharacterSet mode = CharacterSet::SevenBit) : m_mode(mode) {}

    CharacterSet Mode() const { return m_mode; }
    // A new choice of the user; Automatic starts over with UTF-8.
    void SetMode(CharacterSet mode) {
        m_mode = mode;
        m_legacyServer = false;
    }
    // A new connection starts over too.
    void Restart() {
        m_legacyServer = false;
        m_agreedUtf8 = false;
    }
    // The server agreed to UTF-8 (telnet CHARSET) on this connection.
    void AgreeUtf8() {
        m_agreedUtf8 = true;
        m_legacyServer = false;
    }

    // Looks at a received block. True once, on the block that shows the
    // server does not send UTF-8 (Automatic mode only): the caller says so
    // in one status line.
    bool NoteReceived(std::string_view block);

    // The set typed text is sent in now.
    CharacterSet Outgoing() const;
    // A command in UTF-8 (bytes that are not UTF-8 taken as Windows-1252)
    // as the bytes to send. In 7-bit mode the bytes are left as they are.
    std::string Encode(std::string_view text) const;

private:
    CharacterSet m_mode;
    bool m_legacyServer = false;
    bool m_agreedUtf8 = false;
};

// The status line shown when Automatic mode turns to Windows-1252, as it
// shows (the percent signs already formatted).
extern const char kLegacyServerStatus[];
