#include "persistence/SoundRecord.h"

#include "persistence/Archive.h"
#include "persistence/File.h"
#include "persistence/FileError.h"
#include "base/UserInterface.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Contents go through one buffer of this size; no sound file is ever held in
// memory whole, whatever size a pack declares.
constexpr std::size_t kCopyBuffer = 64000;

void putLong(std::uint8_t* p, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16);
    p[3] = static_cast<std::uint8_t>(u >> 24);
}

std::int32_t getLong(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

// Times past 2038 or before 1901 do not fit the block; the nearest value that
// does is better than a wrapped one.
std::int32_t clampTime(long long seconds) {
    return static_cast<std::int32_t>(std::clamp<long long>(seconds, INT32_MIN, INT32_MAX));
}

bool isPlainFileName(const std::string& name) {
    // A NUL inside would cut the name short when it reaches the system, and
    // what is left could be "" or "..".
    return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos;
}

// Gives the extracted file the exported file's times. Without a modification
// time nothing is applied; an access time of 0 leaves the access time alone.
// Linux keeps no settable creation time, and the attribute byte has no
// counterpart here, so both are left out.
void applyStatus(int fd, const std::string& path, const FileStatusBlock& status) {
    if (status.modified == 0)
        return;
    struct timespec times[2];
    times[0].tv_sec = status.accessed;
    times[0].tv_nsec = status.accessed != 0 ? 0 : UTIME_OMIT;
    times[1].tv_sec = status.modified;
    times[1].tv_nsec = 0;
    if (::futimens(fd, times) != 0)
        ThrowFileErrno(errno, path);
}

void readBlock(CArchive& ar, std::uint8_t (&block)[FileStatusBlock::kSize]) {
    if (ar.Read(block, sizeof block) != sizeof block)
        throw CArchiveException(ArchiveEndOfFile, ar.fileName());
}

} // namespace

void FileStatusBlock::Encode(std::uint8_t (&out)[kSize]) const {
    std::memset(out, 0, kSize);
    putLong(out + 0, created);
    putLong(out + 4, modified);
    putLong(out + 8, accessed);
    putLong(out + 12, size);
    out[16] = attributes;
    std::size_t n = std::min(path.size(), kPathSize - 1);
    std::memcpy(out + 18, path.data(), n);
}

FileStatusBlock FileStatusBlock::Decode(const std::uint8_t (&in)[kSize]) {
    FileStatusBlock b;
    b.created = getLong(in + 0);
    b.modified = getLong(in + 4);
    b.accessed = getLong(in + 8);
    b.size = getLong(in + 12);
    b.attributes = in[16];
    const char* p = reinterpret_cast<const char*>(in + 18);
    b.path.assign(p, ::strnlen(p, kPathSize));
    return b;
}

FileStatusBlock StatusOfOpenFile(const CFile& file) {
    struct statx stx {};
    if (::statx(file.fd(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0)
        ThrowFileErrno(errno, file.path());
    if (stx.stx_size > static_cast<std::uint64_t>(INT32_MAX))
        throw CFileException(FileGeneric, file.path(), EFBIG);

    FileStatusBlock b;
    b.modified = clampTime(stx.stx_mtime.tv_sec);
    b.accessed = clampTime(stx.stx_atime.tv_sec);
    // Most file systems here keep no creation time; the modification time
    // stands in, as it does for a reported time of 0.
    b.created = (stx.stx_mask & STATX_BTIME) ? clampTime(stx.stx_btime.tv_sec) : 0;
    if (b.created == 0)
        b.created = b.modified;
    if (b.accessed == 0)
        b.accessed = b.modified;
    b.size = static_cast<std::int32_t>(stx.stx_size);
    b.attributes = 0;
    b.path = file.path();
    return b;
}

std::string SoundRecordName(std::string_view path) {
    std::size_t cut = path.find_last_of("\\/:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool WriteSoundRecord(CArchive& ar, const std::string& soundPath, UserInterface& ui,
                      const CopyProgress& progress) {
    const std::string name = SoundRecordName(soundPath);
    try {
        CFile file(soundPath, CFile::Read);
        const FileStatusBlock status = StatusOfOpenFile(file);
        ar.WriteString(name);
        std::uint8_t block[FileStatusBlock::kSize];
        status.Encode(block);
        ar.Write(block, sizeof block);

        auto buffer = std::make_unique<char[]>(kCopyBuffer);
        const auto total = static_cast<std::uint64_t>(status.size);
        std::uint64_t done = 0;
        while (done < total) {
            // Never more than the block announced: a file that grew since its
            // size was taken would otherwise spill into the next record.
            std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBuffer, total - done));
            std::size_t got = file.read(buffer.get(), want);
            if (got == 0) {
                ui.message("couldn't read from " + soundPath);
                return false;
            }
            ar.Write(buffer.get(), got);
            done += got;
            if (progress && !progress(name, done, total))
                throw CopyCancelled{};
        }
        file.close();
        return true;
    } catch (const CFileException& e) {
        ui.message("Error copying sound file into trigger set:\n" + FileErrorText(e.m_cause));
    } catch (const CArchiveException& e) {
        ui.message("Error copying sound file into trigger set:\n" + ArchiveErrorText(e.m_cause));
    }
    return false;
}

bool ReadSoundRecord(CArchive& ar, SoundExtraction& extraction, UserInterface& ui,
                     const CopyProgress& progress) {
    std::string name;
    std::string destination;
    FileStatusBlock status;
    CFile file;
    try {
        name = SoundRecordName(ar.ReadString());
        if (!isPlainFileName(name))
            return false;
        destination = extraction.PathOf(name);

        std::uint8_t block[FileStatusBlock::kSize];
        readBlock(ar, block);
        status = FileStatusBlock::Decode(block);
        // A negative size can only come from a damaged or forged pack; refuse
        // it before anything is created.
        if (status.size < 0)
            throw CArchiveException(ArchiveGeneric, ar.fileName());

        file.attach(extraction.Begin(name), destination);

        auto buffer = std::make_unique<char[]>(kCopyBuffer);
        const auto total = static_cast<std::uint64_t>(status.size);
        std::uint64_t done = 0;
        while (done < total) {
            std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBuffer, total - done));
            std::size_t got = ar.Read(buffer.get(), want);
            if (got == 0) {
                ui.message("couldn't read " + destination + " from archive");
                return false;
            }
            file.write(buffer.get(), got);
            done += got;
            if (progress && !progress(name, done, total))
                throw CopyCancelled{};
        }
    } catch (const CFileException& e) {
        ui.message("Error copying sound file into trigger set:\n" + FileErrorText(e.m_cause));
        return false;
    } catch (const CArchiveException& e) {
        ui.message("Error copying sound file into trigger set:\n" + ArchiveErrorText(e.m_cause));
        return false;
    }
    applyStatus(file.fd(), destination, status);
    file.close();
    return true;
}
