/*
 * Checks the binary archive format byte for byte: strings, counts and primitive integers, object
 * arrays with class tags and back-references, per-class schemas, and the error cause for each kind
 * of malformed input. The store helper runs a write callback against an archive over an in-memory
 * sink and returns its bytes. loadCause and readString read fixed bytes back through an archive
 * over a memory source. Two test classes are registered at static initialisation so their names
 * resolve when read. Probe records what GetObjectSchema returns, and Rigid's record marks it
 * unversionable, so only its own schema 1 is accepted.
 */
#include "TestBytes.h"

#include "model/Rules.h"
#include "model/Trigger.h"
#include "persistence/Archive.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string store(const std::function<void(CArchive&)>& write) {
    StringSink sink;
    CArchive ar(sink, "test.mud");
    write(ar);
    // The sink is read only after Flush, so every written byte is in the returned string.
    ar.Flush();
    return sink.data();
}

// Runs a read over bytes and returns the archive error cause, or 0.
int loadCause(const std::string& bytes, const std::function<void(CArchive&)>& read) {
    MemorySource src(bytes);
    CArchive ar(src, "test.mud");
    try {
        read(ar);
    } catch (const CArchiveException& e) {
        // Every archive error must carry the file name given to the constructor, so this check
        // runs inside each failing case.
        EXPECT_EQ(e.m_fileName, "test.mud");
        return e.m_cause;
    }
    return 0;
}

// n code units of the letter A, little-endian.
std::string wideA(std::size_t n) {
    std::string units;
    for (std::size_t i = 0; i < n; ++i)
        units += std::string("A\0", 2);
    return units;
}

std::string readString(const std::string& bytes) {
    MemorySource src(bytes);
    // No file name is given here, unlike store and loadCause, because these reads are expected to
    // succeed.
    CArchive ar(src);
    return ar.ReadString();
}

// Test classes: one that records the schemas it is given, one that cannot
// read another schema.
struct Probe : CObject {
    static const ClassRecord record;
    const ClassRecord& GetRuntimeClass() const override { return record; }
    void Serialize(CArchive& ar) override {
        // GetObjectSchema is called twice to show the stored schema is handed out only once: the
        // test below expects the stored value first and 0xFFFFFFFF second.
        first = ar.GetObjectSchema();
        second = ar.GetObjectSchema();
    }
    std::uint32_t first = 0, second = 0;
};
// Schema 1 with the flag set, so Probe accepts any stored schema, as the read with schema 7 shows.
const ClassRecord Probe::record = {"Probe", 1, true, [] { return std::shared_ptr<CObject>(new Probe); },
                                   nullptr};

struct Rigid : CObject {
    static const ClassRecord record;
    const ClassRecord& GetRuntimeClass() const override { return record; }
    void Serialize(CArchive&) override {}
};
// Same layout as Probe's record but with the flag false, so a Rigid stored with any schema other
// than 1 is refused.
const ClassRecord Rigid::record = {"Rigid", 1, false, [] { return std::shared_ptr<CObject>(new Rigid); },
                                   nullptr};

// The bool exists only to make the lambda run during static initialisation, before any test reads
// a Probe or Rigid by name.
const bool registered = [] {
    RegisterClass(&Probe::record);
    RegisterClass(&Rigid::record);
    return true;
}();

} // namespace

TEST(ArchiveEncoding, StringLengthFormsAtEveryBoundary) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    // Lengths up to 254 take one byte. 0xFF escapes to a 16-bit little-endian length, so 255 is FF
    // FF 00. Word lengths stop at 0xFFFD, because FF FE FF marks a wide string and FF FF FF
    // escapes again to a 32-bit length. So 65534 = 0xFFFE goes long as FE FF 00 00, and 70000 =
    // 0x00011170 is 70 11 01 00.
    const Case cases[] = {
        {0, Bytes{0x00}},
        {1, Bytes{0x01}},
        {254, Bytes{0xFE}},
        {255, Bytes{0xFF, 0xFF, 0x00}},
        {65533, Bytes{0xFF, 0xFD, 0xFF}},
        {65534, Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, Bytes{0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'x');
        std::string bytes = store([&](CArchive& ar) { ar.WriteString(text); });
        // The body follows the prefix with no terminator, so the size is exactly prefix plus
        // length.
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
        EXPECT_EQ(Hex(bytes.substr(0, c.prefix.size())), Hex(c.prefix));
        EXPECT_EQ(readString(bytes), text);
    }
}

TEST(ArchiveEncoding, ReadsEveryLengthFormAndWideStrings) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    // Readers accept forms no writer would choose, such as a 3-byte string in the word form. After
    // the wide marker, the length counts 16-bit units and is read like a narrow length. Each unit
    // becomes one byte: 0xE9 stays 0xE9, while 0x043A is above 0xFF and becomes '?'.
    const Case cases[] = {
        {"word form for a short string", Bytes{0xFF, 0x03, 0x00, "ABC"}, "ABC"},
        {"long form for a short string", Bytes{0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, "hi"}, "hi"},
        {"wide string", Bytes{0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0x42, 0x00}, "AB"},
        {"wide string with a word length",
         Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x00, 0xE9, 0x00}, "\xE9"},
        {"wide character outside Latin-1", Bytes{0xFF, 0xFE, 0xFF, 0x01, 0x3A, 0x04}, "?"},
        {"wide string with a long length",
         Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 0x68, 0, 0x69, 0}, "hi"},
        // After the marker, FF FE FF is the word length 0xFFFE, not a second
        // marker.
        {"wide string of 0xFFFE units", Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, wideA(0xFFFE)},
         std::string(0xFFFE, 'A')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readString(c.bytes), c.text);
    }
}

TEST(ArchiveEncoding, CountsAndPrimitives) {
    struct Case {
        std::uint32_t count;
        std::string bytes;
    };
    // Counts below 0xFFFF are one 16-bit word. 0xFFFF is the escape to a following 32-bit value,
    // so 65535 itself must go long as FF FF FF FF 00 00.
    const Case cases[] = {
        {0, Bytes{0x00, 0x00}},
        {65534, Bytes{0xFE, 0xFF}},
        {65535, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345678, Bytes{0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::string bytes = store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(Hex(bytes), Hex(c.bytes));
        MemorySource src(bytes);
        CArchive ar(src);
        EXPECT_EQ(ar.ReadCount(), c.count);
    }
    std::string prims = store([](CArchive& ar) {
        ar.WriteByte(0xAB);
        ar.WriteWord(0x1234);
        ar.WriteLong(0xDEADBEEF);
    });
    // Primitives are little-endian with no prefix: 0x1234 is written as 34 12.
    EXPECT_EQ(Hex(prims), "AB 34 12 EF BE AD DE");
}

TEST(ArchiveEncoding, TwoMacrosWorkedExample) {
    std::vector<std::shared_ptr<CMacro>> macros = {std::make_shared<CMacro>("F1", "kill orc"),
                                                   std::make_shared<CMacro>("F2", "")};
    std::string bytes = store([&](CArchive& ar) { WriteObjectArray(ar, macros); });
    // Count 2. The first macro brings a new-class tag FF FF, schema word 1, the 6-byte class name,
    // and then its two strings. The second macro reuses the class through the tag 01 80, which is
    // index 1 with bit 15 set to mark a class index.
    std::string expected = Bytes{0x02, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, "CMacro",
                                 0x02, "F1", 0x08, "kill orc", 0x01, 0x80, 0x02, "F2", 0x00};
    EXPECT_EQ(Hex(bytes), Hex(expected));

    CMacroArray back;
    // CMacroArray::Serialize reads a set name before the array, and the written bytes have none.
    std::string withName = std::string(1, 0) + bytes;
    MemorySource src(withName); // an empty set name, then the array
    CArchive ar(src);
    back.Serialize(ar);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetMacro(0)->GetName(), "F1");
    EXPECT_EQ(back.GetMacro(0)->m_text, "kill orc");
    EXPECT_EQ(back.GetMacro(1)->GetName(), "F2");
    EXPECT_EQ(back.GetMacro(1)->m_text, "");
}

TEST(ArchiveEncoding, RepeatedObjectIsWrittenOnceAndReadAsTheSamePointer) {
    auto macro = std::make_shared<CMacro>("F1", "x");
    std::vector<std::shared_ptr<CObject>> items = {macro, macro, nullptr};
    std::string bytes = store([&](CArchive& ar) { WriteObjectArray(ar, items); });
    // class index 1, object index 2; then a back-reference 2 and a null
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 4)), "02 00 00 00");

    MemorySource src(bytes);
    CArchive ar(src);
    ASSERT_EQ(ar.ReadCount(), 3u);
    auto a = ar.ReadObject(nullptr);
    auto b = ar.ReadObject(nullptr);
    auto c = ar.ReadObject(nullptr);
    // A back-reference yields the very object read earlier, not a second one.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(c, nullptr);
}

TEST(ArchiveEncoding, BigIndicesUseTheLongForms) {
    // 0x7FFF objects push the next index past the word form.
    std::vector<std::shared_ptr<CMacro>> macros;
    // Classes and objects share one index counter: the class takes 1 and the 0x8001 macros take 2
    // to 0x8002. The last indices therefore lie beyond the word tags, which reach only 0x7FFE.
    for (int i = 0; i < 0x8001; ++i)
        macros.push_back(std::make_shared<CMacro>("", ""));
    std::string bytes = store([&](CArchive& ar) {
        WriteObjectArray(ar, macros);
        ar.WriteObject(macros.back().get()); // reference to a big index
    });
    // Last object's index is 0x8002: reference as 7F FF + long
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 6)), "FF 7F 02 80 00 00");
    // Objects after index 0x7FFE are tagged with the class as 7F FF + long|bit31
    MemorySource src(bytes);
    CArchive ar(src);
    std::uint32_t n = ar.ReadCount();
    std::shared_ptr<CObject> last;
    for (std::uint32_t i = 0; i < n; ++i)
        last = ar.ReadObject(&CMacro::classCMacro);
    // The trailing long-form reference must resolve to the same entry as the last object read.
    EXPECT_EQ(ar.ReadObject(nullptr).get(), last.get());
}

TEST(ArchiveEncoding, SchemaIsTakenOnceAndOlderSchemasAreRead) {
    // A CTrigger whose class record carries schema 1.
    std::string bytes = Bytes{0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, "CTrigger",
                              0x03, "hit", 0x00, 0x00, 0x01, 0x80, 0x01, "x", 0x00, 0x00};
    MemorySource src(bytes);
    CArchive ar(src);
    // The second object's tag 01 80 names class index 1, so its schema comes from the class
    // already read, not from a new schema word.
    auto t1 = std::dynamic_pointer_cast<CTrigger>(ar.ReadObject(&CTrigger::classCTrigger));
    auto t2 = std::dynamic_pointer_cast<CTrigger>(ar.ReadObject(&CTrigger::classCTrigger));
    ASSERT_TRUE(t1 && t2);
    EXPECT_EQ(t1->GetName(), "hit");
    EXPECT_EQ(t2->GetName(), "x");

    // GetObjectSchema reports the stored schema once, then 0xFFFFFFFF.
    std::string probe = Bytes{0xFF, 0xFF, 0x07, 0x00, 0x05, 0x00, "Probe"};
    MemorySource psrc(probe);
    CArchive par(psrc);
    auto p = std::static_pointer_cast<Probe>(par.ReadObject(nullptr));
    EXPECT_EQ(p->first, 7u);
    EXPECT_EQ(p->second, 0xFFFFFFFFu);
}

TEST(ArchiveErrors, StoredSchemaOfAnUnversionableClassIsRefused) {
    // Schema 2 differs from Rigid's registered 1, and Rigid is unversionable, so the read fails.
    // The next case, with schema 1, loads with no error.
    EXPECT_EQ(loadCause(Bytes{0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00, "Rigid"},
                        [](CArchive& ar) { ar.ReadObject(nullptr); }),
              ArchiveBadSchema);
    EXPECT_EQ(loadCause(Bytes{0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, "Rigid"},
                        [](CArchive& ar) { ar.ReadObject(nullptr); }),
              0);
}

TEST(ArchiveErrors, EveryMalformedInputEndsInItsCause) {
    struct Case {
        const char* what;
        std::string bytes;
        int cause;
    };
    // Every case requests a CSelectable, so a registered class that is not one, such as CWorld,
    // fails as a bad class. A 64-byte class name is refused from its length alone, before any name
    // bytes are needed. A truncated name also counts as a bad class, not end of file. Index 0 is
    // never assigned, because indices start at 1.
    const Case cases[] = {
        {"empty input", "", ArchiveEndOfFile},
        {"one byte of a tag", Bytes{0xFF}, ArchiveEndOfFile},
        {"unregistered class", Bytes{0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00, "CMacros"},
         ArchiveBadClass},
        {"class name of 64 bytes", Bytes{0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00}, ArchiveBadClass},
        {"class name cut short", Bytes{0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, "CMac"},
         ArchiveBadClass},
        {"back-reference not yet assigned", Bytes{0x05, 0x00}, ArchiveBadIndex},
        {"class index 0", Bytes{0x00, 0x80}, ArchiveBadIndex},
        {"class index not yet assigned", Bytes{0x03, 0x80}, ArchiveBadIndex},
        {"big tag with unassigned class",
         Bytes{0xFF, 0x7F, 0x09, 0x00, 0x00, 0x80}, ArchiveBadIndex},
        {"string body runs past the end",
         Bytes{0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, "CMacro", 0x05, "F1"}, ArchiveEndOfFile},
        {"wrong class for the request",
         Bytes{0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, "CWorld"}, ArchiveBadClass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loadCause(c.bytes, [](CArchive& ar) { ar.ReadObject(&CSelectable::classCSelectable); }),
                  c.cause);
    }
}

TEST(ArchiveErrors, HugeCountsAndLengthsFailWithoutAllocating) {
    // A count of four billion with a few bytes left ends in end of file.
    std::string set = Bytes{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    EXPECT_EQ(loadCause(set, [](CArchive& ar) { CTriggerArray t; t.Serialize(ar); }),
              ArchiveEndOfFile);
    // FF, then word FFFF, escapes to the 32-bit length 0x7FFFFFFF, with only three body bytes
    // behind it.
    std::string str = Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, "abc"};
    EXPECT_EQ(loadCause(str, [](CArchive& ar) { ar.ReadString(); }), ArchiveEndOfFile);
}

TEST(ArchiveErrors, ObjectsNestedDeeperThanTheLimitAreRefused) {
    // Sets inside a plain set, nested far deeper than any real file.
    std::string bytes = Bytes{0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00, "CSelArray", 0x00, 0x01, 0x00};
    for (int i = 0; i < 5000; ++i)
        bytes += std::string(Bytes{0x01, 0x80, 0x00, 0x01, 0x00});
    EXPECT_EQ(loadCause(bytes, [](CArchive& ar) { ar.ReadObject(nullptr); }), ArchiveBadClass);
}

TEST(ArchiveErrors, IndexCounterLimit) {
    // Big-tag references beyond the highest assigned index are refused even
    // when they name huge numbers.
    std::string bytes = Bytes{0xFF, 0x7F, 0xFD, 0xFF, 0xFF, 0x3F};
    EXPECT_EQ(loadCause(bytes, [](CArchive& ar) { ar.ReadObject(nullptr); }), ArchiveBadIndex);
}
