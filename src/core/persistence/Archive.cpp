/*
 * Implements the object archive. A CArchive built on a sink stores and one built on a source
 * loads; calling the other direction throws a CArchiveException. Numbers are little-endian, and
 * strings and counts carry prefixes that grow with their size. Classes and objects share one index
 * counter starting at 1. The reader hands out indexes in the same order as it meets each new class
 * and object, so a later reference is just that index. ReadObject sets the schema that the
 * object's Serialize reads once through GetObjectSchema.
 */
#include "persistence/Archive.h"

#include <algorithm>
#include <cstring>

CArchiveException::CArchiveException(int cause, std::string fileName)
    : std::runtime_error(ArchiveErrorText(cause)), m_cause(cause), m_fileName(std::move(fileName)) {}

std::string ArchiveErrorText(int cause) {
    switch (cause) {
    case ArchiveNone: return "No error occurred.";
    case ArchiveEndOfFile: return "The data ends before the archive does.";
    case ArchiveBadIndex: return "The archive refers to an object or class that it does not hold.";
    case ArchiveBadClass: return "The archive holds an object of an unknown or unexpected class.";
    case ArchiveBadSchema: return "The archive holds an object of an unsupported version.";
    case ArchiveReadOnly:
    case ArchiveWriteOnly: return "The archive was used in the wrong direction.";
    default: return "An unknown archive error occurred.";
    }
}

CArchive::CArchive(ByteSink& sink, std::string fileName)
    : m_sink(&sink), m_fileName(std::move(fileName)) {}

CArchive::CArchive(ByteSource& source, std::string fileName)
    : m_source(&source), m_fileName(std::move(fileName)) {
    // m_mapCount starts at 1, so slot 0 is never handed out and a tag of 0 can stand for a null
    // object.
    m_loadTable.emplace_back(); // index 0 stands for null
}

// fail never returns: it throws with the cause and the file name given at construction.
void CArchive::fail(int cause) const { throw CArchiveException(cause, m_fileName); }

void CArchive::Flush() {
    if (m_sink)
        m_sink->flush();
}

// ---- primitives -----------------------------------------------------------

void CArchive::Write(const void* data, std::size_t n) {
    if (!m_sink)
        fail(ArchiveReadOnly);
    m_sink->write(data, n);
}

void CArchive::WriteByte(std::uint8_t b) { Write(&b, 1); }

void CArchive::WriteWord(std::uint16_t w) {
    // Low byte first: 0x1234 is written as 34 12.
    std::uint8_t b[2] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)};
    Write(b, 2);
}

void CArchive::WriteLong(std::uint32_t l) {
    std::uint8_t b[4] = {static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(l >> 8),
                         static_cast<std::uint8_t>(l >> 16), static_cast<std::uint8_t>(l >> 24)};
    Write(b, 4);
}

std::size_t CArchive::Read(void* buffer, std::size_t n) {
    if (!m_source)
        fail(ArchiveWriteOnly);
    return m_source->read(buffer, n);
}

// Read returns fewer bytes only at the end of the data, so a short count means the archive ended
// early.
void CArchive::readExact(void* buffer, std::size_t n) {
    if (Read(buffer, n) != n)
        fail(ArchiveEndOfFile);
}

std::uint8_t CArchive::ReadByte() {
    std::uint8_t b;
    readExact(&b, 1);
    return b;
}

std::uint16_t CArchive::ReadWord() {
    std::uint8_t b[2];
    readExact(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t CArchive::ReadLong() {
    std::uint8_t b[4];
    readExact(b, 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// ---- strings and counts ---------------------------------------------------

void CArchive::WriteString(std::string_view s) {
    std::size_t n = s.size();
    // Below 255 the length takes one byte. Below 65534 it is 0xFF then a word. Otherwise it is
    // 0xFF, the word 0xFFFF, then a long, so the lengths 0xFFFE and 0xFFFF never collide with the
    // word markers. Example: 300 bytes is prefixed FF 2C 01.
    if (n < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(n));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteLong(static_cast<std::uint32_t>(n));
    }
    Write(s.data(), n);
}

std::size_t CArchive::readLengthPrefix(bool& wide) {
    std::uint8_t b = ReadByte();
    if (b < 0xFF)
        return b;
    std::uint16_t w = ReadWord();
    if (w == 0xFFFE && !wide) {
        // The marker of 16-bit code units. The prefix after it has the same
        // three forms, but there 0xFFFE is a length like any other.
        wide = true;
        // This recursion goes at most one level deeper. With wide now true, a second 0xFFFE is
        // returned as a length.
        return readLengthPrefix(wide);
    }
    if (w == 0xFFFF)
        return ReadLong();
    return w;
}

std::string CArchive::ReadString() {
    bool wide = false;
    std::size_t units = readLengthPrefix(wide);
    std::size_t bytes = wide ? units * 2 : units;
    // Read in bounded pieces: a length prefix larger than the data left must
    // end in end-of-file, not in one huge allocation.
    std::string raw;
    constexpr std::size_t kPiece = 64 * 1024;
    raw.reserve(std::min(bytes, kPiece));
    // Example: a prefix claiming one mebibyte with ten bytes left reserves only one 64 KiB piece.
    // readExact then fails on that first piece.
    while (raw.size() < bytes) {
        std::size_t take = std::min(kPiece, bytes - raw.size());
        std::size_t old = raw.size();
        raw.resize(old + take);
        readExact(raw.data() + old, take);
    }
    if (!wide)
        return raw;
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        // Units are little-endian pairs. For example, 41 00 gives 'A', E9 00 gives the byte 0xE9,
        // and 3A 04 (0x043A) gives '?'.
        unsigned unit = static_cast<unsigned char>(raw[2 * i]) |
                        (static_cast<unsigned char>(raw[2 * i + 1]) << 8);
        // 8-bit text here is Latin-1; code units beyond it cannot be shown.
        out += unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
    return out;
}

// A count below 0xFFFF is one word. Larger counts write the word 0xFFFF and then the full value as
// a long, which ReadCount reads back the same way.
void CArchive::WriteCount(std::uint32_t n) {
    if (n < 0xFFFF) {
        WriteWord(static_cast<std::uint16_t>(n));
    } else {
        WriteWord(0xFFFF);
        WriteLong(n);
    }
}

std::uint32_t CArchive::ReadCount() {
    std::uint16_t w = ReadWord();
    if (w != 0xFFFF)
        return w;
    return ReadLong();
}

// ---- objects --------------------------------------------------------------

std::uint32_t CArchive::nextIndex() {
    // Both directions refuse indexes past kMaxIndex, which keeps every index far below bit 31, the
    // bit that marks class references.
    if (m_mapCount > kMaxIndex)
        fail(ArchiveBadIndex);
    return m_mapCount++;
}

void CArchive::WriteClass(const ClassRecord& c) {
    if (!m_sink)
        fail(ArchiveReadOnly);
    // A class with schema 0xFFFF cannot be archived. Asking for it is a logic_error, not an
    // archive error.
    if (c.schema == 0xFFFF)
        throw std::logic_error(std::string("class cannot be archived: ") + c.name);
    // A class already written is referred to by its index with the top bit set. Below 0x7FFF that
    // is the word 0x8000 + i; otherwise it is 0x7FFF followed by the long i | 0x80000000. Example:
    // class index 3 is written as 0x8003.
    auto it = m_storeMap.find(&c);
    if (it != m_storeMap.end()) {
        std::uint32_t i = it->second;
        if (i < 0x7FFF) {
            WriteWord(static_cast<std::uint16_t>(0x8000 + i));
        } else {
            WriteWord(0x7FFF);
            WriteLong(i | 0x80000000u);
        }
        return;
    }
    // A new class is written as 0xFFFF, its schema, the name length and the name bytes, and only
    // then takes the next index. ReadObject takes an index at the same point when it meets one.
    WriteWord(0xFFFF);
    WriteWord(c.schema);
    std::size_t n = std::strlen(c.name);
    WriteWord(static_cast<std::uint16_t>(n));
    Write(c.name, n);
    m_storeMap[&c] = nextIndex();
}

void CArchive::WriteObject(const CObject* object) {
    if (!m_sink)
        fail(ArchiveReadOnly);
    if (!object) {
        WriteWord(0);
        return;
    }
    // A repeated object is written as its plain index, with no top bit, so an object reached twice
    // loads back as one object. Indexes from 0x7FFF up are written as 0x7FFF followed by a long.
    auto it = m_storeMap.find(object);
    if (it != m_storeMap.end()) {
        std::uint32_t i = it->second;
        if (i < 0x7FFF) {
            WriteWord(static_cast<std::uint16_t>(i));
        } else {
            WriteWord(0x7FFF);
            WriteLong(i);
        }
        return;
    }
    // The class, if new, takes its index before the object does, and the object takes its index
    // before Serialize runs. References to the object made while it is being written therefore
    // already find it, and the reader numbers things in the same order.
    WriteClass(object->GetRuntimeClass());
    m_storeMap[object] = nextIndex();
    // Serialize does not change an object that is being stored.
    const_cast<CObject*>(object)->Serialize(*this);
}

std::shared_ptr<CObject> CArchive::ReadObject(const ClassRecord* requested) {
    if (!m_source)
        fail(ArchiveWriteOnly);

    std::uint16_t w = ReadWord();
    const ClassRecord* cls = nullptr;
    std::uint32_t schema = 0;

    if (w == 0xFFFF) {
        std::uint16_t storedSchema = ReadWord();
        std::uint16_t length = ReadWord();
        // A name of 64 bytes or more is refused, so it always fits the buffer.
        if (length >= 64)
            fail(ArchiveBadClass);
        char name[64];
        if (Read(name, length) != length)
            fail(ArchiveBadClass);
        cls = FindRegisteredClass(std::string_view(name, length));
        if (!cls)
            fail(ArchiveBadClass);
        // A different schema is accepted only for a versionable class. It is remembered per class,
        // so objects that later refer to that class by index get the same stored schema.
        if (storedSchema != cls->schema) {
            if (!cls->versionable)
                fail(ArchiveBadSchema);
            m_storedSchemas[cls] = storedSchema;
        }
        std::uint32_t index = nextIndex();
        m_loadTable.resize(std::max<std::size_t>(m_loadTable.size(), index + 1));
        m_loadTable[index].cls = cls;
        schema = storedSchema;
    } else {
        // Any other word is a reference. 0x7FFF means the tag is the long that follows; any other
        // word has its top bit moved to bit 31. Example: 0x8003 becomes 0x80000003, class 3, while
        // 0x0005 is object 5.
        std::uint32_t tag = (w == 0x7FFF) ? ReadLong()
                                           : ((static_cast<std::uint32_t>(w & 0x8000) << 16) |
                                              (w & 0x7FFFu));
        // highest is the last index handed out, or 0 before any. Tag 0 passes the bound check and
        // reads as null.
        std::uint32_t highest = m_mapCount - 1;
        if (!(tag & 0x80000000u)) {
            if (tag > highest)
                fail(ArchiveBadIndex);
            if (tag == 0)
                return nullptr;
            const LoadEntry& e = m_loadTable[tag];
            if (!e.object) // the index names a class, not an object
                fail(ArchiveBadIndex);
            if (requested && !e.object->IsKindOf(*requested))
                fail(ArchiveBadClass);
            return e.object;
        }
        std::uint32_t classIndex = tag & 0x7FFFFFFFu;
        if (classIndex == 0 || classIndex > highest)
            fail(ArchiveBadIndex);
        cls = m_loadTable[classIndex].cls;
        if (!cls) // the index names an object, not a class
            fail(ArchiveBadIndex);
        auto stored = m_storedSchemas.find(cls);
        schema = stored != m_storedSchemas.end() ? stored->second : cls->schema;
    }

    // A class found either way must derive from the requested one. Nesting is checked against
    // kMaxDepth before any object is made.
    if (requested && !cls->IsDerivedFrom(*requested))
        fail(ArchiveBadClass);
    if (m_depth >= kMaxDepth)
        fail(ArchiveBadClass);

    // The object gets its index before its Serialize runs, matching WriteObject, so a reference
    // inside it back to itself finds it.
    std::shared_ptr<CObject> object = cls->create();
    std::uint32_t index = nextIndex();
    m_loadTable.resize(std::max<std::size_t>(m_loadTable.size(), index + 1));
    m_loadTable[index].object = object;

    // Schema and depth are restored on both the normal and the throwing path, so a nested read
    // leaves the enclosing object's schema and depth as they were.
    std::uint32_t savedSchema = m_objectSchema;
    m_objectSchema = schema;
    ++m_depth;
    try {
        object->Serialize(*this);
    } catch (...) {
        --m_depth;
        m_objectSchema = savedSchema;
        throw;
    }
    --m_depth;
    m_objectSchema = savedSchema;
    return object;
}

// Reading the schema consumes it. Later calls in the same Serialize see 0xFFFFFFFF.
std::uint32_t CArchive::GetObjectSchema() {
    std::uint32_t s = m_objectSchema;
    m_objectSchema = 0xFFFFFFFF;
    return s;
}
