/*
 * Checks that TriggerSetMatcher, which fires a whole trigger set in one call, yields exactly the
 * answers, sounds and messages that firing each CTrigger of the set in turn would. Two helpers run
 * the same text both ways, each with a fresh FakeUserInterface, and gather an Outcome that
 * compares field by field and in order. Hand-picked texts and a seeded random generator both feed
 * that comparison. Other tests pin when IsCurrent reports the matcher stale, so Rebuild is needed,
 * and check that a Fire re-entered from a message box leaves the outer Fire's result intact.
 * SoundFiles supplies one sound path that exists and one that does not.
 */
#include "model/TriggerSetMatcher.h"
#include "FakeNamePrompts.h"
#include "FakeUserInterface.h"
#include "editors/TriggerEditor.h"
#include "persistence/Archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Fired = TriggerSetMatcher::Fired;

// What the pipeline got from one firing of a whole set.
struct Outcome {
    // Each entry pairs the index of the trigger in the set with one answer it produced.
    std::vector<Fired> answers;
    std::vector<std::string> sounds;
    std::vector<std::string> messages;
    // Defaulted equality compares all three vectors element by element, so the same effects in
    // another order count as a mismatch.
    bool operator==(const Outcome&) const = default;
};

// Reference path: triggers fire in index order against the same text, so answers come grouped by
// trigger and, within a trigger, in the order it yields them. Sounds and messages from every
// trigger go to one shared UI and keep the order they were raised in.
Outcome fireOneByOne(const CTriggerArray& set, const std::string& text, bool sounds,
                     CharacterSet charset = CharacterSet::SevenBit, std::size_t seen = 0) {
    // A fresh fake UI per call keeps one run's sounds and messages out of the next comparison.
    FakeUserInterface ui;
    FireContext ctx{ui, sounds};
    Outcome out;
    for (int i = 0; i < set.GetCount(); ++i)
        for (std::string& answer : set.GetTrigger(i)->Fire({text.c_str(), charset, seen}, ctx))
            out.answers.push_back({i, std::move(answer)});
    // Read only after every trigger has fired, so the vectors hold the whole set's effects.
    out.sounds = ui.sounds;
    out.messages = ui.messages;
    return out;
}

// Passes the same text, character set and seen count as fireOneByOne, so any difference in the
// Outcome comes from the matcher alone.
Outcome fireMatcher(TriggerSetMatcher& matcher, const std::string& text, bool sounds,
                    CharacterSet charset = CharacterSet::SevenBit, std::size_t seen = 0) {
    FakeUserInterface ui;
    FireContext ctx{ui, sounds};
    Outcome out;
    out.answers = matcher.Fire({text.c_str(), charset, seen}, ctx);
    out.sounds = ui.sounds;
    out.messages = ui.messages;
    return out;
}

// Makes text readable in failure reports: CR, LF and tab become \r, \n and \t, and any other byte
// below 0x20 or from 0x7F up becomes \x and two upper-case hex digits, e.g. byte 0x01 becomes
// "\x01".
std::string show(const std::string& s) {
    std::string out;
    // Iterating as unsigned char keeps bytes from 0x80 up above 0x7F instead of negative, so the
    // range test catches them.
    for (unsigned char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c >= 0x7F) {
            // "\xFF" plus the terminating NUL is five bytes, so eight is enough for any byte.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

// One line for the text and one per trigger with its index, pattern, response and sound path,
// enough to rebuild a failing random set by hand; the sound path is not escaped.
std::string describe(const CTriggerArray& set, const std::string& text) {
    std::string d = "text \"" + show(text) + "\"\n";
    for (int i = 0; i < set.GetCount(); ++i) {
        const CTrigger* t = set.GetTrigger(i);
        d += "  [" + std::to_string(i) + "] \"" + show(t->GetName()) + "\" -> \"" +
             show(t->m_response) + "\" sound \"" + t->m_soundFile + "\"\n";
    }
    return d;
}

// A sound file that exists for the length of a test.
class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the directory name keeps test binaries running at the same time from
        // sharing, or deleting, each other's files.
        m_dir =
            std::filesystem::temp_directory_path() / ("tarn-matcher-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        present = (m_dir / "ding.wav").string();
        // The temporary stream is closed at the end of the statement, so the file is on disk
        // before the test body runs.
        std::ofstream(present) << "RIFF";
        // Lies in the same directory but is never created, so a trigger using it has a sound path
        // that does not exist.
        missing = (m_dir / "gone.wav").string();
    }
    // Removes the directory and the file in it, leaving nothing behind between tests.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir;
    std::string present;
    std::string missing;
};

// ---------------------------------------------------------------------------
// Hand-picked cases where the walk over the text is easy to get wrong. The
// expected answers pin what firing trigger by trigger does; the matcher must
// agree with them.

struct Case {
    const char* name;
    std::string pattern;
    std::string response;
    std::string text;
    // Every answer followed by "|", e.g. "eat;|eat;|" for two answers; empty when nothing fires.
    std::string expected;
};

class MatcherCases : public SoundFiles {};

TEST_F(MatcherCases, AgreeWithSingleTriggerFiringOnTrickyTexts) {
    // Worked examples: for "non-overlapping", "a a" takes words one and two, the scan resumes at
    // word three and takes three and four, and the fifth "a" is left alone, giving two answers.
    // For "anchor after many wildcards", twelve stars take "a" to "l" before "end", and %9 is the
    // ninth capture, "i".
    const std::vector<Case> cases = {
        {"plain", "You are hungry", "eat", "you ARE hungry!", "eat|"},
        {"twice on two lines", "hungry", "eat;", "You are hungry.\r\nStill hungry", "eat;|eat;|"},
        {"not a longer word", "hungry", "eat", "You are hungrier", ""},
        {"leading spaces and tabs", "kill", "k", " \t kill", "k|"},
        // Line breaks at the very start are passed like leading blanks, so
        // the first word after them is tried.
        {"line break first, two words", "kill", "k", "\r\nkill kill", "k|k|"},
        {"line break first, only word", "kill", "k", "\nkill", "k|"},
        {"line break first, wildcard", "* dies", "%1", "\n\r orc dies", "orc|"},
        // A first start on another delimiter still compares the first word,
        // but a wildcard there captures the empty word before it.
        {"apostrophe first", "* said *", "%1/%2", "'Hello' said Bob", "/Bob|"},
        {"full stop first literal", "hello", "hi", ".hello", "hi|"},
        {"anchor after many wildcards", "* * * * * * * * * * * * end", "%9",
         "a b c d e f g h i j k l end", "i|"},
        {"non-overlapping", "a a", "x", "a a a a a", "x|x|"},
        {"match runs across lines", "* tells you *", "%1:%2", "Bob tells\r\nyou hi", "Bob:hi|"},
        {"delimiter-led pattern star is literal", " *x foo", "y", "*X foo", "y|"},
        {"delimiter-led pattern star is literal 2", " *x foo", "y", "ab foo", ""},
        {"star joined to letters", "*abc tells", "%1", "Bob tells", "Bob|"},
        {"high bytes compared exactly", "caf\xE9", "c", "CAF\xE9 caf\xC9", "c|"},
        {"zero bytes end the pattern", std::string("kill\0bob", 8), "k", "kill joe", "k|"},
        {"anchor is last text word", "* bob", "%1", "hi bob", "hi|"},
        {"anchor needs word before", "* bob", "%1", "bob", ""},
        {"invalid parameter drops earlier", "kill", "k%2", "kill kill", ""},
        // Text words are measured before they are hashed: these share the
        // anchor's first letter or its length, not both, or both and fold.
        {"first letter, other lengths", "kill", "k", "kills kil kilt k KILL", "k|"},
        {"length, other first letters", "kill", "k", "bill mill till kill", "k|"},
        {"anchors longer than 63 letters", std::string(70, 'a') + " *", "%1",
         std::string(64, 'a') + " x " + std::string(70, 'A') + " y", "y|"},
        {"a line of only delimiters", "kill *", "%1", " ,.;:!?\r\n\t'\"` ", ""},
        {"delimiters after the last word", "* kill", "%1", "orc kill ,.;:!?", "orc|"},
    };
    // Each case gets its own one-trigger set and its own matcher, so cases cannot affect one
    // another.
    for (const Case& c : cases) {
        CTriggerArray set("Default");
        set.Add(std::make_unique<CTrigger>(c.pattern, c.response));
        Outcome plain = fireOneByOne(set, c.text, true);
        std::string got;
        for (const Fired& f : plain.answers)
            got += f.answer + "|";
        // First pins firing trigger by trigger to the hand-written answers, then requires the
        // matcher to match that firing in full, sounds and messages included.
        EXPECT_EQ(got, c.expected) << c.name;
        TriggerSetMatcher matcher(set);
        EXPECT_EQ(fireMatcher(matcher, c.text, true), plain) << c.name;
    }
}

TEST_F(MatcherCases, PatternLedByZeroByteNeverFires) {
    // Would match the empty pattern at every position without moving on.
    CTriggerArray set("Default");
    // The five-byte pattern starts with a NUL; neither path may answer, play the sound that exists
    // or raise a message.
    set.Add(std::make_unique<CTrigger>(std::string("\0kill", 5), "k", present));
    Outcome plain = fireOneByOne(set, "kill", true);
    EXPECT_EQ(plain, Outcome{});
    TriggerSetMatcher matcher(set);
    EXPECT_EQ(fireMatcher(matcher, "kill", true), Outcome{});
}

TEST_F(MatcherCases, EffectsComeOutInSetOrder) {
    CTriggerArray set("Default");
    // The mix covers a matching capture, full scans, a sound that is missing, a sound with no
    // answer, an invalid parameter after a sound and an empty pattern, so each kind of effect must
    // keep its place in set order.
    set.Add(std::make_unique<CTrigger>("* arrives", "bow %1", present));
    set.Add(std::make_unique<CTrigger>("*", "%2", present));          // full scan, bad parameter
    set.Add(std::make_unique<CTrigger>("hungry", "", missing));       // sound missing, no answer
    set.Add(std::make_unique<CTrigger>("Bob arrives", "", present));  // sound only
    set.Add(std::make_unique<CTrigger>("arrives", "hi%%1", present)); // bad parameter after a sound
    set.Add(std::make_unique<CTrigger>("* *", "%1%2"));               // full scan
    set.Add(std::make_unique<CTrigger>("", "never", present));
    const std::string text = "Bob arrives. Ann arrives.";
    TriggerSetMatcher matcher(set);
    Outcome plain = fireOneByOne(set, text, true);
    // Trigger 0 fires once per "X arrives", and trigger 5's "* *" takes two words per match and
    // joins its captures, so answers come grouped by trigger, not in text order.
    EXPECT_EQ(plain.answers, (std::vector<Fired>{{0, "bow Bob"},
                                                 {0, "bow Ann"},
                                                 {5, "Bobarrives"},
                                                 {5, "Annarrives"}}));
    // Exact counts make a lost or extra effect visible on its own, apart from the full comparison
    // below.
    EXPECT_EQ(plain.sounds.size(), 5u);
    EXPECT_EQ(plain.messages.size(), 2u);
    EXPECT_EQ(fireMatcher(matcher, text, true), plain);
    // With sounds off both paths must still agree, since the sound list and anything tied to it
    // can differ from the run with sounds on.
    EXPECT_EQ(fireMatcher(matcher, text, false), fireOneByOne(set, text, false));
}

TEST_F(MatcherCases, RebuildFollowsChangesToTheSet) {
    CTriggerArray set("Default");
    set.Add(std::make_unique<CTrigger>("kill *", "hit %1"));
    TriggerSetMatcher matcher(set);
    EXPECT_TRUE(matcher.IsCurrent(set));

    // The name is the pattern, so renaming changes what the matcher indexes and makes it stale.
    set.GetTrigger(0)->SetName("slay *");
    EXPECT_FALSE(matcher.IsCurrent(set));
    matcher.Rebuild(set);
    EXPECT_TRUE(matcher.IsCurrent(set));
    EXPECT_EQ(fireMatcher(matcher, "slay orc", true).answers, (std::vector<Fired>{{0, "hit orc"}}));

    // A response change is read while firing and needs no rebuild.
    set.GetTrigger(0)->m_response = "smite %1";
    // The response is not part of the index; firing reads it from the trigger each time.
    EXPECT_TRUE(matcher.IsCurrent(set));
    EXPECT_EQ(fireMatcher(matcher, "slay orc", true).answers,
              (std::vector<Fired>{{0, "smite orc"}}));

    set.Add(std::make_unique<CTrigger>("orc", "flee"));
    EXPECT_FALSE(matcher.IsCurrent(set));
    set.RemoveAt(1);
    // True again once the add is undone, so IsCurrent does not just report whether any change
    // happened since the build.
    EXPECT_TRUE(matcher.IsCurrent(set));
    // InsertAt takes a shared pointer while Add takes a unique one.
    set.InsertAt(0, std::make_shared<CTrigger>("orc", "flee"));
    EXPECT_FALSE(matcher.IsCurrent(set));
    matcher.Rebuild(set);
    // After the rebuild the inserted trigger is index 0, and its "flee" comes first even though
    // "orc" is the later word, because answers follow set order.
    EXPECT_EQ(fireMatcher(matcher, "slay orc", true).answers,
              (std::vector<Fired>{{0, "flee"}, {1, "smite orc"}}));
}

// The matcher trusts the rule revision and stops looking at the triggers, so
// every way a pattern or the membership can change must move it; a way that
// does not would leave the old index firing.
TEST(MatcherRevision, EveryChangeToTheSetCallsForARebuild) {
    struct Case {
        const char* what;
        std::function<void(CTriggerArray&)> edit;
    };
    // Serializes a set into a byte string; Serialize is not const because the same call also
    // loads, hence the cast.
    const auto stored = [](const CTriggerArray& from) {
        StringSink sink;
        CArchive ar(sink, "test.mud");
        const_cast<CTriggerArray&>(from).Serialize(ar);
        ar.Flush();
        return sink.data();
    };
    // Each edit runs on a fresh two-trigger set. "Same length pattern" keeps the pattern's length;
    // "reorder" keeps the same triggers and only moves them, which still changes the indices Fired
    // reports; "assign a trigger" keeps the same trigger object and changes its pattern in place.
    const Case cases[] = {
        {"rename", [](CTriggerArray& s) { s.GetTrigger(0)->SetName("slay *"); }},
        {"same length pattern", [](CTriggerArray& s) { s.GetTrigger(1)->SetName("elf"); }},
        {"add", [](CTriggerArray& s) { s.Add(std::make_unique<CTrigger>("elf", "wave")); }},
        {"remove at", [](CTriggerArray& s) { s.RemoveAt(0); }},
        {"remove by name", [](CTriggerArray& s) { s.RemoveByName("ORC"); }},
        {"insert", [](CTriggerArray& s) { s.InsertAt(1, std::make_shared<CTrigger>("elf", "x")); }},
        {"reorder",
         [](CTriggerArray& s) {
             // Copying the shared pointer keeps the trigger alive after RemoveAt drops it from the
             // set.
             auto first = s.Items()[0];
             s.RemoveAt(0);
             s.InsertAt(1, first);
         }},
        {"clear", [](CTriggerArray& s) { s.Clear(); }},
        {"assign another set",
         [](CTriggerArray& s) {
             CTriggerArray other("Default");
             other.Add(std::make_unique<CTrigger>("elf", "wave"));
             s = other;
         }},
        {"load the set",
         [&](CTriggerArray& s) {
             CTriggerArray other("Default");
             other.Add(std::make_unique<CTrigger>("kill *", "hit %1"));
             other.Add(std::make_unique<CTrigger>("elf", "wave"));
             const std::string bytes = stored(other);
             MemorySource src(bytes);
             CArchive ar(src, "test.mud");
             s.Serialize(ar);
         }},
        {"load into a trigger",
         [](CTriggerArray& s) {
             StringSink sink;
             CArchive out(sink, "test.mud");
             CTrigger("goblin", "flee").Serialize(out);
             out.Flush();
             MemorySource src(sink.data());
             CArchive in(src, "test.mud");
             // Loads into an existing trigger object, so the set keeps the same item while its
             // pattern changes.
             s.GetTrigger(1)->Serialize(in);
         }},
        {"assign a trigger", [](CTriggerArray& s) { *s.GetTrigger(0) = CTrigger("elf", "x"); }},
        {"editor adds",
         [](CTriggerArray& s) {
             FakeUserInterface ui;
             FakeNamePrompts prompts;
             prompts.answers.push_back("elf");
             TriggerEditor editor(s, ui, prompts);
             editor.Open();
             // ASSERT_TRUE returns only from this lambda; the loop still goes on to check
             // IsCurrent.
             ASSERT_TRUE(editor.Add());
         }},
        {"editor deletes",
         [](CTriggerArray& s) {
             FakeUserInterface ui;
             FakeNamePrompts prompts;
             TriggerEditor editor(s, ui, prompts);
             editor.Open();
             editor.Delete(true);
         }},
    };
    for (const Case& c : cases) {
        // Labels any failure below with the name of the edit that caused it.
        SCOPED_TRACE(c.what);
        CTriggerArray set("Default");
        set.Add(std::make_unique<CTrigger>("kill *", "hit %1"));
        set.Add(std::make_unique<CTrigger>("orc", "flee"));
        TriggerSetMatcher matcher(set);
        // An ASSERT here stops a matcher that was stale from the start from letting the
        // EXPECT_FALSE below pass for the wrong reason.
        ASSERT_TRUE(matcher.IsCurrent(set));
        c.edit(set);
        EXPECT_FALSE(matcher.IsCurrent(set));
        matcher.Rebuild(set);
        EXPECT_TRUE(matcher.IsCurrent(set));
    }
}

// Another set, even one with the same triggers at an address a freed set had,
// is looked at in full.
TEST(MatcherRevision, AnotherSetIsComparedInFull) {
    // Held on the heap so it can be freed while the matcher lives, leaving an address a later set
    // may reuse.
    auto first = std::make_unique<CTriggerArray>("Default");
    first->Add(std::make_unique<CTrigger>("orc", "flee"));
    TriggerSetMatcher matcher(*first);
    CTriggerArray copy = *first;
    EXPECT_TRUE(matcher.IsCurrent(copy)); // the very same items, shared
    // Frees the set the matcher was built from; the copy still holds the shared triggers.
    first.reset();
    CTriggerArray other("Default");
    other.Add(std::make_unique<CTrigger>("orc", "flee"));
    // Same pattern and response, but different trigger objects, so the matcher is not current for
    // it.
    EXPECT_FALSE(matcher.IsCurrent(other));
}

// A message box runs a nested event loop that may hand the matcher the next
// block before the first firing has finished.
class ReenteringUserInterface : public FakeUserInterface {
public:
    // Records the message first, as the plain fake does, then runs the hook.
    void message(std::string_view text) override {
        FakeUserInterface::message(text);
        if (reenter) {
            // The hook is moved out and cleared before it runs, so a message raised by the nested
            // Fire does not start a third one.
            auto hook = std::move(reenter);
            reenter = nullptr;
            hook();
        }
    }
    std::function<void()> reenter;
};

// The nested Fire runs at the first message raised while the outer text fires; each result must
// equal a standalone firing of its own text.
TEST_F(MatcherCases, FiringAgainFromInsideAMessageLeavesTheOuterFiringIntact) {
    CTriggerArray set("Default");
    set.Add(std::make_unique<CTrigger>("kill *", "hit %1"));
    set.Add(std::make_unique<CTrigger>("bad *", "%3"));
    set.Add(std::make_unique<CTrigger>("flee *", "run %1"));
    TriggerSetMatcher matcher(set);
    const std::string outer = "kill orc then bad orc then flee orc";
    const std::string inner = "flee bat, kill rat, kill cat";

    ReenteringUserInterface ui;
    FireContext ctx{ui, true};
    std::vector<Fired> innerFired;
    // The bare C string converts to the Fire argument, leaving the character set and seen count at
    // their defaults.
    ui.reenter = [&] { innerFired = matcher.Fire(inner.c_str(), ctx); };
    std::vector<Fired> outerFired = matcher.Fire(outer.c_str(), ctx);

    EXPECT_EQ(outerFired, fireOneByOne(set, outer, true).answers);
    EXPECT_EQ(innerFired, fireOneByOne(set, inner, true).answers);
    // Worked order: trigger 0 answers for "rat" then "cat", then trigger 2 for "bat", though "bat"
    // comes first in the text; "bad *" matches nothing here.
    EXPECT_EQ(innerFired, (std::vector<Fired>{{0, "hit rat"}, {0, "hit cat"}, {2, "run bat"}}));
}

// ---------------------------------------------------------------------------
// Differential test: random sets and texts, the matcher against firing trigger
// by trigger. TARN_MATCHER_CASES sets the number of sets (each fired over
// several texts) and TARN_MATCHER_SEED the seed, for long runs
// (bench/matcher_fuzz.sh).

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    // Advances the state by a fixed constant and scrambles it with shifts and multiplies, so a
    // seed always gives the same sequence and a failing run can be repeated.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Result lies in [0, n); n must be positive, and pick needs a non-empty vector.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T> const T& pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
    }

private:
    std::uint64_t m_state;
};

// Short words shared by patterns and texts keep matches frequent; "a" and "ab" share a first
// letter at different lengths.
const std::vector<std::string> kVocabulary = {"kill", "bob", "tells", "you",
                                              "a",    "ab",  "the",   "orc"};
const std::vector<std::string> kOtherWords = {
    "zap", "caf\xE9", "x*y", "*", "**", "b0b", "killer",
    // Outside the 7-bit set: letters that fold, a Kelvin sign, CJK, a stray
    // byte and a character cut short.
    "\xC3\xA9lan", "\xC3\x89LAN", "\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8",
    "\xE2\x84\xAAill", "\xE4\xBD\xA0\xE5\xA5\xBD", "\xC9lan", "ki\xE2\x80"};
// Every delimiter the tricky cases use, line breaks included.
const std::string kDelimiters = "?!`\r\n \t.,;:'\"";
// Separators outside the 7-bit set (UTF-8 and Windows-1252), words within it.
const std::vector<std::string> kWideSeparators = {
    "\xE2\x80\x9C", "\xE2\x80\x9D", "\xC2\xA0", "\xE3\x80\x82", "\xE3\x80\x80",
    "\xC2\xAB", "\x93", "\x94", "\xA0", "\x97"};
// Four entries, matching the below(4) index in the differential test.
const CharacterSet kCharsets[] = {CharacterSet::SevenBit, CharacterSet::Automatic,
                                  CharacterSet::Utf8, CharacterSet::Windows1252};

// Upper-cases each character with a 30% chance, so patterns and texts often differ only in case.
std::string randomCase(Random& rng, std::string word) {
    for (char& c : word) {
        if (rng.chance(30))
            c = AsciiUpper(c);
    }
    return word;
}

// Length is 1 to maxLength, so a run is never empty.
std::string delimiterRun(Random& rng, int maxLength) {
    std::string run;
    int n = 1 + rng.below(maxLength);
    for (int i = 0; i < n; ++i)
        run +=
            kDelimiters[static_cast<std::size_t>(rng.below(static_cast<int>(kDelimiters.size())))];
    return run;
}

// About 10% wide separators; of the rest, 70% a single space and the others a run of one to three
// delimiters.
std::string separator(Random& rng) {
    if (rng.chance(10))
        return rng.pick(kWideSeparators);
    return rng.chance(70) ? std::string(" ") : delimiterRun(rng, 3);
}

// Shapes by roll: 0 to 2 empty, 3 to 5 delimiters only, 6 and 7 led by a NUL, 8 to 11 long
// patterns of 11 to 14 words, and the rest 1 to 5 words.
std::string randomPattern(Random& rng) {
    const int shape = rng.below(100);
    if (shape < 3)
        return {};
    if (shape < 6)
        return delimiterRun(rng, 3);
    if (shape < 8)
        return std::string("\0kill", 5);
    std::string p;
    if (rng.chance(10))
        p += delimiterRun(rng, 2);
    const int words = shape < 12 ? 11 + rng.below(4) : 1 + rng.below(5);
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            p += separator(rng);
        const int kind = rng.below(100);
        // In the long shapes every word is a star, alone or joined to a vocabulary word, which
        // drives the many-wildcards path.
        if (shape < 12 || kind < 30)
            p += rng.chance(80) ? "*" : "*" + randomCase(rng, rng.pick(kVocabulary));
        else if (kind < 92)
            p += randomCase(rng, rng.pick(kVocabulary));
        else
            p += rng.pick(kOtherWords);
    }
    if (rng.chance(15))
        p += delimiterRun(rng, 2);
    // Bytes after an embedded NUL must be ignored, as the "zero bytes end the pattern" case pins.
    if (rng.chance(3))
        p += std::string("\0orc", 4);
    return p;
}

// Builds 1 to 3 pieces, often % followed by various digits and signs or a lone %, so both the
// answer path and the message path get exercised.
std::string randomResponse(Random& rng) {
    static const std::vector<std::string> pieces = {
        "say ", "x", "%1", "%2", "%3", "%9", "%0", "%12", "%1s", "100%!", "% 1", "%-1", "%+2", ";",
    };
    if (rng.chance(10))
        return {};
    std::string r;
    const int n = 1 + rng.below(3);
    for (int i = 0; i < n; ++i) {
        const int kind = rng.below(100);
        if (kind < 45)
            r += rng.pick(pieces);
        else if (kind < 90)
            r += rng.pick(std::vector<std::string>{"%1", "%2", "say %1 ", "<%1>"});
        else
            r += "%";
    }
    return r;
}

// 4% empty; otherwise an optional lead-in of blanks, a line break, an apostrophe or delimiters,
// then rolls 4 to 7 give delimiters only and the rest 1 to 16 words.
std::string randomText(Random& rng) {
    const int shape = rng.below(100);
    if (shape < 4)
        return {};
    std::string t;
    switch (rng.below(6)) {
    case 0:
        t += " \t ";
        break;
    case 1:
        t += rng.chance(50) ? "\r\n" : "\n";
        break;
    case 2:
        t += "'";
        break;
    case 3:
        t += delimiterRun(rng, 3);
        break;
    default:
        break;
    }
    if (shape < 8)
        return t + delimiterRun(rng, 4);
    const int words = 1 + rng.below(16);
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            t += rng.chance(10) ? (rng.chance(50) ? "\r\n" : "\n") : separator(rng);
        t += rng.chance(85) ? randomCase(rng, rng.pick(kVocabulary)) : rng.pick(kOtherWords);
    }
    if (rng.chance(40))
        t += delimiterRun(rng, 3);
    return t;
}

// An unset or empty variable gives the fallback; a value strtol cannot read gives 0.
long fromEnvironment(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

class MatcherDifferential : public SoundFiles {};

TEST_F(MatcherDifferential, RandomSetsAndTextsFireAsTriggerByTrigger) {
    const long sets = fromEnvironment("TARN_MATCHER_CASES", 4000);
    const auto seed = static_cast<std::uint64_t>(fromEnvironment("TARN_MATCHER_SEED", 20240601));
    Random rng(seed);
    long texts = 0, withAnswers = 0, withSounds = 0, withMessages = 0, failures = 0;
    // Stops after five failures so the report stays readable.
    for (long n = 0; n < sets && failures < 5; ++n) {
        CTriggerArray set("Default");
        // One set in ten has 20 to 59 triggers; the rest have 1 to 8.
        const int count = rng.chance(10) ? 20 + rng.below(40) : 1 + rng.below(8);
        for (int i = 0; i < count; ++i) {
            std::string sound;
            if (rng.chance(25))
                sound = rng.chance(70) ? present : missing;
            set.Add(std::make_unique<CTrigger>(randomPattern(rng), randomResponse(rng), sound));
        }
        const CharacterSet charset = kCharsets[rng.below(4)];
        // The same character set is passed to the matcher and to both firing paths.
        TriggerSetMatcher matcher(set, charset);
        // One matcher fires four texts in a row, so state carried from one firing to the next
        // would show.
        for (int k = 0; k < 4; ++k) {
            const std::string text = randomText(rng);
            const bool sounds = rng.chance(80);
            // Part of the text may have been seen by an earlier block.
            const std::size_t seen =
                rng.chance(70) ? 0 : static_cast<std::size_t>(rng.below(static_cast<int>(text.size()) + 1));
            const Outcome expected = fireOneByOne(set, text, sounds, charset, seen);
            const Outcome got = fireMatcher(matcher, text, sounds, charset, seen);
            ++texts;
            withAnswers += !expected.answers.empty();
            withSounds += !expected.sounds.empty();
            withMessages += !expected.messages.empty();
            if (!(got == expected)) {
                ++failures;
                // Set index, seed and character set are enough to rerun the same case by setting
                // TARN_MATCHER_SEED.
                ADD_FAILURE() << "set " << n << " (seed " << seed << "), character set "
                              << static_cast<int>(charset) << ", seen " << seen << "\n"
                              << describe(set, text);
            }
        }
    }
    // The generator must keep producing matches, or the comparison proves nothing.
    EXPECT_GT(withAnswers, texts / 5);
    // More than one text in twenty must play a sound, and the same for raising a message.
    EXPECT_GT(withSounds, texts / 20);
    EXPECT_GT(withMessages, texts / 20);
    // Prints the totals so a long run shows how much it exercised.
    std::printf("compared %ld texts: %ld answered, %ld played, %ld reported\n", texts, withAnswers,
                withSounds, withMessages);
}

} // namespace
