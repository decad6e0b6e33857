/*
 * Inflates a zlib stream in bounded pieces through one z_stream owned for the object's lifetime:
 * each Inflate call runs a single sync-flush pass into at most `room` bytes and reports the input
 * consumed.
 */
#include "connection/Inflater.h"

#include <zlib.h>

struct Inflater::Stream {
    z_stream z{};
    bool ready = false;
};

Inflater::Inflater() : m_stream(std::make_unique<Stream>()) {
    // A failed init leaves ready false, so Inflate answers every call with Error and the
    // destructor skips inflateEnd.
    m_stream->ready = inflateInit(&m_stream->z) == Z_OK;
}

Inflater::~Inflater() {
    if (m_stream->ready)
        inflateEnd(&m_stream->z);
}

Inflater::Result Inflater::Inflate(std::string_view in, std::size_t& used, std::string& out,
                                   std::size_t room) {
    used = 0;
    out.resize(room);
    m_full = false;
    if (!m_stream->ready) {
        m_message = "out of memory";
        out.clear();
        return Result::Error;
    }
    z_stream& z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&z, Z_SYNC_FLUSH);
    used = in.size() - z.avail_in;
    // Keeps only what zlib wrote: room 4096 with 96 bytes left unfilled gives 4000 bytes of
    // output.
    out.resize(room - z.avail_out);
    switch (rc) {
    case Z_STREAM_END: return Result::End;
    case Z_OK:
    case Z_BUF_ERROR: // no progress possible: more input is needed
        m_full = z.avail_out == 0;
        return Result::More;
    default:
        m_message = z.msg ? z.msg : (rc == Z_MEM_ERROR ? "out of memory" : "invalid data");
        return Result::Error;
    }
}
