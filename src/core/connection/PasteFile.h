#pragma once

#include "persistence/File.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace PasteText {
inline constexpr std::string_view OpenError = "Error opening file for Pasting:\n";
} // namespace PasteText

// Reads a text file for pasting, one piece at a time: a line with its line
// feed, or at most kMaxPiece characters of a longer line. A carriage return
// before a line feed is dropped, so a file written with two-byte line ends
// is sent with one line feed per line, as a text-mode read gave it.
class PasteReader {
public:
    static constexpr std::size_t kMaxPiece = 2047;

    // Throws CFileException when the file cannot be opened.
    explicit PasteReader(const std::string& path);

    // The next piece, or nothing at the end of the file. Throws
    // CFileException on a read error.
    std::optional<std::string> Next();

    // Bytes of the file consumed so far, and the file's size when opened.
    std::uint64_t Consumed() const { return m_consumed; }
    std::uint64_t Size() const { return m_size; }

private:
    bool fill();

    CFile m_file;
    std::string m_chunk;
    std::size_t m_pos = 0;
    bool m_eof = false;
    std::uint64_t m_consumed = 0;
    std::uint64_t m_size = 0;
};

// Where the pieces of a paste go. `send` queues a piece on the connection
// (it drops it while not connected); `show` is the world window's ShowText.
// `progress`, when set, is told the bytes read so far and the file's size
// after each piece, and returns false to stop the paste.
struct PasteTarget {
    std::function<void(std::string_view)> send;
    std::function<void(std::string_view)> show;
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
};

struct PasteResult {
    int pieces = 0;
    bool cancelled = false;
    // The message to show when opening or reading failed; pieces already
    // sent stay sent.
    std::optional<std::string> error;
};

// Pastes a whole file: each piece is sent, then shown; after the last piece
// (or a stop by the user) one more line end is shown.
PasteResult PasteFile(const std::string& path, const PasteTarget& target);
