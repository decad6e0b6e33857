#pragma once

#include "persistence/SoundExtraction.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CArchive;
class CFile;
class UserInterface;

// The 280-byte block that travels in front of every sound file in a pack. The
// times are seconds since 1970 in signed 32 bits, the size is signed 32 bits,
// and the exporting path is only informative: an importer ignores it.
struct FileStatusBlock {
    static constexpr std::size_t kSize = 280;
    static constexpr std::size_t kPathSize = 260;

    std::int32_t created = 0;
    std::int32_t modified = 0;
    std::int32_t accessed = 0;
    std::int32_t size = 0;
    std::uint8_t attributes = 0;
    std::string path; // at most kPathSize - 1 bytes are kept

    void Encode(std::uint8_t (&out)[kSize]) const;
    static FileStatusBlock Decode(const std::uint8_t (&in)[kSize]);
};

// Fills a status block from an open file. The size must fit the block's signed
// 32 bits, or a file error is raised: a larger file could not be carried.
FileStatusBlock StatusOfOpenFile(const CFile& file);

// Told after each piece of a sound file is copied, so that a window can keep
// itself painted during a long copy and offer to stop it. file is the
// record's file name. Returning false stops the copy: the record functions
// then throw CopyCancelled.
using CopyProgress =
    std::function<bool(std::string_view file, std::uint64_t done, std::uint64_t total)>;

// The user stopped a copy. Not an error: the pack functions catch it and say
// the operation was cancelled.
struct CopyCancelled {};

// The name a pack stores for a sound path, and the only part of a stored name
// an importer uses: what follows the last backslash, slash or colon.
std::string SoundRecordName(std::string_view path);

// One record: the file name, the status block and the contents. True on
// success; false after the user has been told why. CopyCancelled when the
// progress callback stops it.
bool WriteSoundRecord(CArchive& ar, const std::string& soundPath, UserInterface& ui,
                      const CopyProgress& progress = {});

// Reads one record into the extraction. True on success; false after the user
// has been told why (a name that is empty, "." or ".." is refused without a
// message). The stored name is cut to its last component. A file error while
// giving the extracted file its times is raised to the caller. When the
// progress callback stops the copy, CopyCancelled is thrown.
bool ReadSoundRecord(CArchive& ar, SoundExtraction& extraction, UserInterface& ui,
                     const CopyProgress& progress = {});
