/*
 * Cuts a file into paste pieces and hands each one to the target's callbacks. PasteReader keeps a
 * buffer, m_chunk, with a read position, m_pos. fill() drops the bytes already read and appends up
 * to one 64 KiB chunk. Next() walks the buffer byte by byte until a line feed, kMaxPiece bytes, or
 * the end of the file. PasteFile calls Next() until it yields nothing, the progress callback
 * returns false, or a CFileException arrives.
 */
#include "connection/PasteFile.h"

#include "persistence/FileError.h"

namespace {
constexpr std::size_t kChunk = 64 * 1024;
} // namespace

PasteReader::PasteReader(const std::string& path) : m_file(path, CFile::Read) {
    m_size = m_file.size();
}

// The erase keeps the buffer at the unread tail plus one chunk, however large the file. Once a
// read returns zero bytes, m_eof stays set and every later call returns false without reading.
bool PasteReader::fill() {
    if (m_eof)
        return false;
    m_chunk.erase(0, m_pos);
    m_pos = 0;
    const std::size_t had = m_chunk.size();
    m_chunk.resize(had + kChunk);
    const std::size_t got = m_file.read(m_chunk.data() + had, kChunk);
    // A short read is trimmed back, so no unfilled bytes stay in the buffer.
    m_chunk.resize(had + got);
    if (got == 0)
        m_eof = true;
    return got > 0;
}

std::optional<std::string> PasteReader::Next() {
    std::string piece;
    // A longer line is split here: 5000 bytes without a line feed come out as 2047, then 2047,
    // then the rest.
    while (piece.size() < kMaxPiece) {
        if (m_pos >= m_chunk.size() && !fill())
            break;
        char c = m_chunk[m_pos];
        if (c == '\r') {
            // A carriage return is dropped only when a line feed follows.
            if (m_pos + 1 >= m_chunk.size())
                fill();
            // The index is checked again because fill() may have moved the carriage return to
            // position 0. A carriage return that ends the file stays as it is.
            if (m_pos + 1 < m_chunk.size() && m_chunk[m_pos + 1] == '\n') {
                // Both bytes count toward m_consumed, so progress follows the file's bytes:
                // "ab\r\n" gives the piece "ab\n" and moves Consumed() by 4.
                ++m_pos;
                ++m_consumed;
                c = '\n';
            }
        }
        ++m_pos;
        ++m_consumed;
        piece.push_back(c);
        if (c == '\n')
            break;
    }
    // A piece is empty only at the end of the file, since every other pass pushes at least one
    // byte.
    if (piece.empty())
        return std::nullopt;
    return piece;
}

PasteResult PasteFile(const std::string& path, const PasteTarget& target) {
    PasteResult result;
    try {
        PasteReader reader(path);
        while (auto piece = reader.Next()) {
            // A piece travels as a C string: a NUL byte ends it, and what
            // follows in the same piece is not sent.
            if (const auto nul = piece->find('\0'); nul != std::string::npos)
                piece->resize(nul);
            // A piece that starts with NUL is not sent, shown or counted, but progress is still
            // reported for its bytes.
            if (!piece->empty()) {
                if (target.send)
                    target.send(*piece);
                if (target.show)
                    target.show(*piece);
                ++result.pieces;
            }
            if (target.progress && !target.progress(reader.Consumed(), reader.Size())) {
                result.cancelled = true;
                break;
            }
        }
    } catch (const CFileException& e) {
        // An open or read error returns here, so the closing line end below is not shown.
        result.error = std::string(PasteText::OpenError) + FileErrorText(e.m_cause);
        return result;
    }
    if (target.show)
        target.show("\n");
    return result;
}
