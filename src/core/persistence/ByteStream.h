/*
 * Byte sinks and sources that an archive writes to or reads from: a string that grows with each
 * write, a string view read from a moving position, and file classes built on a CFile. The file
 * classes keep the CFile by reference, so the file must outlive them, and each holds its own
 * 4096-byte buffer with fill counters.
 */
#pragma once

#include "persistence/File.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// Where an archive's bytes go to or come from. Reads return fewer bytes than
// asked for only at the end of the data.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const void* data, std::size_t n) = 0;
    virtual void flush() {}
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t read(void* buffer, std::size_t n) = 0;
};

class StringSink : public ByteSink {
public:
    void write(const void* data, std::size_t n) override {
        m_data.append(static_cast<const char*>(data), n);
    }
    std::string& data() { return m_data; }

private:
    std::string m_data;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view data) : m_data(data) {}
    std::size_t read(void* buffer, std::size_t n) override {
        // m_pos never passes m_data.size(), so the subtraction cannot wrap. At the end take is 0
        // and read returns 0. For example, 10 bytes left with n = 64 gives 10, and the next call
        // gives 0.
        std::size_t take = std::min(n, m_data.size() - m_pos);
        if (take)
            std::memcpy(buffer, m_data.data() + m_pos, take);
        m_pos += take;
        return take;
    }

private:
    std::string_view m_data;
    std::size_t m_pos = 0;
};

// Buffered in 4096-byte pieces, like the archive's file buffer.
class FileSink : public ByteSink {
public:
    explicit FileSink(CFile& file) : m_file(file) {}
    ~FileSink() override = default;
    void write(const void* data, std::size_t n) override;
    void flush() override;

private:
    CFile& m_file;
    char m_buffer[4096];
    std::size_t m_used = 0;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(CFile& file) : m_file(file) {}
    std::size_t read(void* buffer, std::size_t n) override;

private:
    CFile& m_file;
    char m_buffer[4096];
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};
