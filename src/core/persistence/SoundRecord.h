#pragma once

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

// The sound files of one import. Each record is written under a temporary
// name in the sounds folder, and the files are put in place under their own
// names only by Commit, once the whole pack has been read: a cancelled or
// failed import leaves the folder as it was, so a sound the player already
// had is never lost to one cut off half way. The folder is opened at the
// first record and never left: a symbolic link of a record's name is
// replaced, never written through.
class SoundExtraction {
public:
    explicit SoundExtraction(std::string directory);
    // Removes every file that was not put in place.
    ~SoundExtraction();
    SoundExtraction(const SoundExtraction&) = delete;
    SoundExtraction& operator=(const SoundExtraction&) = delete;

    const std::string& directory() const { return m_directory; }
    // The file a record of that name becomes, for messages.
    std::string PathOf(const std::string& name) const { return m_directory + "/" + name; }

    // Creates the temporary file for a record of that name and returns its
    // descriptor; a file of the same name read before is dropped, as the
    // later one would replace it. Throws CFileException.
    int Begin(const std::string& name);
    // Renames every file read over its own name, in the order read. Throws
    // CFileException; the files not yet renamed are then removed.
    void Commit();

private:
    int dirFd();

    struct Staged {
        std::string temp;
        std::string name;
    };
    std::string m_directory;
    int m_dirFd = -1;
    std::vector<Staged> m_staged;
};

// Reads one record into the extraction. True on success; false after the user
// has been told why (a name that is empty, "." or ".." is refused without a
// message). The stored name is cut to its last component. A file error while
// giving the extracted file its times is raised to the caller. When the
// progress callback stops the copy, CopyCancelled is thrown.
bool ReadSoundRecord(CArchive& ar, SoundExtraction& extraction, UserInterface& ui,
                     const CopyProgress& progress = {});
