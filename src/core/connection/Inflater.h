#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// A zlib stream inflated a bounded piece at a time: however much one input
// byte expands to, no call gives more than the room it is handed, so a
// stream built to expand without end costs time, never memory.
class Inflater {
public:
    enum class Result { More, End, Error };

    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Inflates from `in` into `out` (which is cleared and gets at most
    // `room` bytes). `used` is set to the input bytes taken. End: the stream
    // ended, and the input after `used` is not part of it. Error: the stream
    // is damaged; `Message()` says how.
    Result Inflate(std::string_view in, std::size_t& used, std::string& out, std::size_t room);
    // True when the last call filled its room: more output may wait without
    // further input.
    bool HasPendingOutput() const { return m_full; }
    const std::string& Message() const { return m_message; }

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    bool m_full = false;
    std::string m_message;
};
