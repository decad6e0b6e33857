#pragma once

#include "persistence/ArchiveObject.h"
#include "persistence/ByteStream.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// Causes of archive errors, numbered as the stored encoding numbers them.
enum ArchiveErrorCause : int {
    ArchiveNone = 0,
    ArchiveGeneric = 1,
    ArchiveReadOnly = 2,
    ArchiveEndOfFile = 3,
    ArchiveWriteOnly = 4,
    ArchiveBadIndex = 5,
    ArchiveBadClass = 6,
    ArchiveBadSchema = 7,
};

class CArchiveException : public std::runtime_error {
public:
    CArchiveException(int cause, std::string fileName);
    int m_cause;
    std::string m_fileName;
};

// A short text for an archive error cause, for the messages that show one.
std::string ArchiveErrorText(int cause);

// The object archive: primitives, strings, counts and tagged objects, written
// and read in one pass. Objects written once are referred to by index after.
class CArchive {
public:
    CArchive(ByteSink& sink, std::string fileName = {});
    CArchive(ByteSource& source, std::string fileName = {});
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_sink != nullptr; }
    bool IsLoading() const { return m_source != nullptr; }
    const std::string& fileName() const { return m_fileName; }

    void WriteByte(std::uint8_t b);
    void WriteWord(std::uint16_t w);
    void WriteLong(std::uint32_t l);
    void Write(const void* data, std::size_t n);
    void WriteString(std::string_view s);
    void WriteCount(std::uint32_t n);
    void WriteObject(const CObject* object);
    void WriteClass(const ClassRecord& c);

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadLong();
    // Reads up to n bytes; fewer only at the end of the data.
    std::size_t Read(void* buffer, std::size_t n);
    std::string ReadString();
    std::uint32_t ReadCount();
    // requested: null, or the class the object must be derived from.
    std::shared_ptr<CObject> ReadObject(const ClassRecord* requested);

    // The schema stored for the object whose Serialize is running; a second
    // call in the same object yields 0xFFFFFFFF.
    std::uint32_t GetObjectSchema();

    // Writes any buffered bytes to the sink.
    void Flush();

    // Objects may nest inside objects; a file cannot nest them deeper than
    // this, so a hostile file cannot exhaust the stack.
    static constexpr int kMaxDepth = 64;
    static constexpr std::uint32_t kMaxIndex = 0x3ffffffd;

private:
    [[noreturn]] void fail(int cause) const;
    void readExact(void* buffer, std::size_t n);
    std::uint32_t nextIndex();
    // The length of a string in bytes or, after the wide marker (which sets
    // `wide`), in 16-bit code units.
    std::size_t readLengthPrefix(bool& wide);

    ByteSink* m_sink = nullptr;
    ByteSource* m_source = nullptr;
    std::string m_fileName;

    std::uint32_t m_mapCount = 1; // next index to hand out
    // storing
    std::unordered_map<const void*, std::uint32_t> m_storeMap;
    // loading: index -> class record or object
    struct LoadEntry {
        const ClassRecord* cls = nullptr;
        std::shared_ptr<CObject> object;
    };
    std::vector<LoadEntry> m_loadTable;
    std::unordered_map<const ClassRecord*, std::uint32_t> m_storedSchemas;
    std::uint32_t m_objectSchema = 0xFFFFFFFF;
    int m_depth = 0;
};

// Object arrays in the archive's array form: a count, then each element as a
// tagged object.
template <class T>
void WriteObjectArray(CArchive& ar, const std::vector<std::shared_ptr<T>>& items) {
    ar.WriteCount(static_cast<std::uint32_t>(items.size()));
    for (const auto& item : items)
        ar.WriteObject(item.get());
}
