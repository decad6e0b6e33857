/*
 * Tests the rule model and its stored form: aliases matching a typed line and rewriting it, named
 * sets that find, remove and clone their items, and worlds read from archives of each schema.
 * Archives are either fed hand-built bytes through MemorySource or written to a StringSink and
 * read back, so the tests pin down both the byte layout and the values that loading fills in.
 */
#include "TestBytes.h"

#include "model/Rules.h"
#include "model/SetList.h"
#include "model/Trigger.h"
#include "model/World.h"
#include "persistence/Archive.h"

#include <gtest/gtest.h>

// Each case gives an alias name, its text, a typed line, whether it matches and the expected
// rewrite. The name must be the whole first word, compared without case, and only a space ends
// that word, not a tab. The spaces after it are kept, and an empty name matches nothing.
TEST(Alias, MatchingAndTranslation) {
    struct Case {
        const char* name;
        const char* text;
        const char* line;
        bool matches;
        const char* translated;
    };
    const Case cases[] = {
        {"k", "kill", "k orc", true, "kill orc"},
        {"k", "kill", "K", true, "kill"},
        {"k", "kill", "kobold", false, nullptr},
        {"k", "kill", "k\torc", false, nullptr},
        {"k", "kill", "k   orc", true, "kill   orc"},
        {"look", "l", "LOOK", true, "l"},
        {"look", "l", "look around", true, "l around"},
        {"look", "l", "looking", false, nullptr},
        {"longalias", "x", "long", false, nullptr},
        {"", "x", "", false, nullptr},
        {"", "x", "anything", false, nullptr},
        {"k", "kill\nsay done", "k orc", true, "kill\nsay done orc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.line);
        CAlias a(c.name, c.text);
        EXPECT_EQ(a.Matches(c.line), c.matches);
        // Translate is checked only on lines that match.
        if (c.matches) {
            EXPECT_EQ(a.Translate(c.line), c.translated);
        }
    }
}

// With two entries that fold to the same name, FindByName returns the one added first.
// RemoveByName deletes only that one and returns 1. The count drops from 3 to 2, and the later
// entry moves to the front with the order kept.
TEST(Sets, FindAndRemoveFoldOnlyAsciiLetters) {
    CAliasArray set("Mine");
    EXPECT_EQ(set.FindByName("x"), nullptr);
    EXPECT_EQ(set.RemoveByName("x"), 0);

    auto* first = set.Add(std::make_unique<CAlias>("Kill", "1"));
    auto* second = set.Add(std::make_unique<CAlias>("KILL", "2"));
    set.Add(std::make_unique<CAlias>("\xC9t\xE9", "3"));
    EXPECT_EQ(set.FindByName("kill"), first);
    EXPECT_EQ(set.FindByName("\xE9T\xE9"), nullptr); // only A-Z fold
    EXPECT_EQ(set.FindByName("Kill "), nullptr);      // no trimming
    EXPECT_EQ(set.RemoveByName("kIlL"), 1);
    EXPECT_EQ(set.FindByName("kill"), second);
    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetAt(0), second);
}

// Clone gives a new set of the same kind, with the same name and its own copies of the items, so
// editing a cloned macro leaves the source untouched. A bare CSelArray and a CSetList give nullptr
// instead.
TEST(Sets, CloneIsDeepForTheFourKindsOnly) {
    CMacroArray macros("Default");
    // FillWithKeys makes ten macros, the last one named F10.
    macros.FillWithKeys();
    macros.GetMacro(0)->m_text = "kill orc";
    auto copy = macros.Clone();
    auto* m = dynamic_cast<CMacroArray*>(copy.get());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetCount(), 10);
    EXPECT_EQ(m->GetName(), "Default");
    EXPECT_EQ(m->GetMacro(9)->GetName(), "F10");
    EXPECT_EQ(m->GetMacro(0)->m_text, "kill orc");
    m->GetMacro(0)->m_text = "changed";
    EXPECT_EQ(macros.GetMacro(0)->m_text, "kill orc");

    CAliasArray empty("E");
    auto e = empty.Clone();
    ASSERT_TRUE(dynamic_cast<CAliasArray*>(e.get()));
    EXPECT_EQ(e->GetName(), "E");

    CSelArray plain;
    EXPECT_EQ(plain.Clone(), nullptr);
    CSetList list(CTriggerArray::classCTriggerArray);
    EXPECT_EQ(list.Clone(), nullptr);
}

// FillWithDefaults adds six entries in the order N, S, E, W, U, D, each with the full direction as
// its text. The single-character constructor names the entry with that one letter.
TEST(Sets, SpeedWalkDefaultsAndConstruction) {
    CSpeedWalkArray set;
    set.FillWithDefaults();
    const char* keys[] = {"N", "S", "E", "W", "U", "D"};
    const char* texts[] = {"North", "South", "East", "West", "Up", "Down"};
    ASSERT_EQ(set.GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(set.GetSpeedWalk(i)->GetName(), keys[i]);
        EXPECT_EQ(set.GetSpeedWalk(i)->m_text, texts[i]);
    }
    CSpeedWalk w('x', "Xyzzy");
    EXPECT_EQ(w.GetName(), "x");
}

TEST(Sets, ItemsOfAnotherKindAndNullsInAStoredSet) {
    // A trigger set holding a macro is refused; a null entry is dropped.
    std::string macroInTriggers = Bytes{0x01, "T", 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x06,
                                        0x00, "CMacro", 0x02, "F1", 0x00};
    MemorySource src(macroInTriggers);
    CArchive ar(src);
    CTriggerArray set;
    try {
        // Reading throws CArchiveException with ArchiveBadClass instead of storing an item of the
        // wrong kind.
        set.Serialize(ar);
        FAIL() << "a macro was read into a trigger set";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, ArchiveBadClass);
    }

    std::string withNull = Bytes{0x01, "T", 0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x01, 0x00,
                                 0x08, 0x00, "CTrigger", 0x01, "p", 0x01, "r", 0x00};
    MemorySource src2(withNull);
    CArchive ar2(src2);
    CTriggerArray set2;
    // The null entry is skipped without an error, so only the trigger remains.
    set2.Serialize(ar2);
    ASSERT_EQ(set2.GetCount(), 1);
    EXPECT_EQ(set2.GetTrigger(0)->m_response, "r");
}

namespace {
// Builds a stored CWorld from a fixed header, the schema as two bytes (low byte first) and the
// class name after its two-byte length. Each string follows after a one-byte length, and the port
// goes in as two bytes, low byte first, straight after the second string (the host).
std::string worldBytes(std::uint16_t schema, std::initializer_list<const char*> strings,
                       std::uint16_t port) {
    std::string b = Bytes{0xFF, 0xFF, schema & 0xFF, schema >> 8, 0x06, 0x00, "CWorld"};
    int i = 0;
    for (const char* s : strings) {
        b += static_cast<char>(std::strlen(s));
        b += s;
        if (++i == 2) { // the port follows the host
            b += static_cast<char>(port & 0xFF);
            b += static_cast<char>(port >> 8);
        }
    }
    return b;
}
} // namespace

// Each schema adds fields at the end. Schemas 0 and 1 hold name, host, port and connect text; 2
// adds the description and the trigger and macro set names; 3 adds the alias set; 4 adds the
// speedwalk set; and 7 reads like 4. A set that is not stored, or is stored empty, comes back as
// "Default". Port 65535 checks that all 16 bits are read as unsigned.
TEST(World, EverySchemaLoads) {
    struct Case {
        std::uint16_t schema;
        std::initializer_list<const char*> strings;
        const char* description;
        const char* sets[4]; // trigger, macro, alias, speedwalk
    };
    const Case cases[] = {
        {0, {"Mud", "h", "c"}, "", {"Default", "Default", "Default", "Default"}},
        {1, {"Mud", "h", "c"}, "", {"Default", "Default", "Default", "Default"}},
        {2, {"Mud", "h", "c", "d", "T", "M"}, "d", {"T", "M", "Default", "Default"}},
        {3, {"Mud", "h", "c", "d", "T", "M", "A"}, "d", {"T", "M", "A", "Default"}},
        {4, {"Mud", "h", "c", "d", "T", "", "A", "S"}, "d", {"T", "Default", "A", "S"}},
        {7, {"Mud", "h", "c", "d", "T", "M", "", "S"}, "d", {"T", "M", "Default", "S"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.schema);
        std::string bytes = worldBytes(c.schema, c.strings, 65535);
        MemorySource src(bytes);
        CArchive ar(src);
        auto w = std::dynamic_pointer_cast<CWorld>(ar.ReadObject(&CWorld::classCWorld));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->m_name, "Mud");
        EXPECT_EQ(w->m_host, "h");
        EXPECT_EQ(w->m_port, 65535);
        EXPECT_EQ(w->m_connectText, "c");
        EXPECT_EQ(w->m_description, c.description);
        EXPECT_EQ(w->m_triggerSet, c.sets[0]);
        EXPECT_EQ(w->m_macroSet, c.sets[1]);
        EXPECT_EQ(w->m_aliasSet, c.sets[2]);
        EXPECT_EQ(w->m_speedWalkSet, c.sets[3]);
    }
}

// A fresh CWorld has port 0 and its trigger and speedwalk sets named "Default". Writing uses
// schema 4, so the first fourteen bytes are the header worldBytes builds for that schema, followed
// by the name's length and first letter.
TEST(World, StoresSchemaFourAndReadsItBack) {
    CWorld w;
    EXPECT_EQ(w.m_port, 0);
    EXPECT_EQ(w.m_triggerSet, "Default");
    EXPECT_EQ(w.m_speedWalkSet, "Default");
    w.m_name = "Mud";
    w.m_host = "mud.example.org";
    w.m_port = 4000;
    w.m_aliasSet = "Fight";
    StringSink sink;
    CArchive out(sink);
    out.WriteObject(&w);
    EXPECT_EQ(Hex(sink.data().substr(0, 14)), "FF FF 04 00 06 00 43 57 6F 72 6C 64 03 4D");
    MemorySource src(sink.data());
    CArchive in(src);
    // ReadObject with nullptr accepts whatever class the archive names; the cast then checks that
    // it is a CWorld.
    auto back = std::dynamic_pointer_cast<CWorld>(in.ReadObject(nullptr));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_host, "mud.example.org");
    EXPECT_EQ(back->m_port, 4000);
    EXPECT_EQ(back->m_aliasSet, "Fight");
}
