/*
 * Buffered file sink and source. Small writes gather in a fixed buffer and large ones go straight
 * to the file. Reads are served from a refill buffer, and a large remaining request skips it.
 */
#include "persistence/ByteStream.h"

void FileSink::write(const void* data, std::size_t n) {
    const auto* in = static_cast<const char*>(data);
    if (n >= sizeof m_buffer) {
        flush();
        m_file.write(in, n);
        return;
    }
    // The buffer is flushed first when the bytes would not fit, so a write smaller than the buffer
    // is never split across two flushes.
    if (m_used + n > sizeof m_buffer)
        flush();
    std::memcpy(m_buffer + m_used, in, n);
    m_used += n;
}

void FileSink::flush() {
    if (m_used) {
        std::size_t n = m_used;
        // m_used is cleared before the write, so the buffer counts as empty even if the write
        // throws.
        m_used = 0;
        m_file.write(m_buffer, n);
    }
}

std::size_t FileSource::read(void* buffer, std::size_t n) {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        if (m_pos == m_end) {
            // Only once the buffer is drained may a request of at least a buffer's size be read
            // straight into the caller's memory.
            if (n - done >= sizeof m_buffer) {
                std::size_t got = m_file.read(out + done, n - done);
                return done + got;
            }
            m_pos = 0;
            m_end = m_file.read(m_buffer, sizeof m_buffer);
            // A refill that brings no bytes means the end of the file, and the count read so far
            // is returned.
            if (m_end == 0)
                break;
        }
        std::size_t take = std::min(n - done, m_end - m_pos);
        std::memcpy(out + done, m_buffer + m_pos, take);
        m_pos += take;
        done += take;
    }
    return done;
}
