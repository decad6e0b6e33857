/*
 * Checks the editor text helpers: how names are ordered in a list, how the port field is parsed
 * and refused, and how line breaks convert between edit and stored form. It also covers picking an
 * item for selection and carrying macro texts in and out by key label. Most of the file tests the
 * speedwalk list editor, which shows each walk as key, tab, text and keeps keys unique regardless
 * of case. Every table runs its cases under SCOPED_TRACE so a failure names the case. The
 * speedwalk tests read back the messages and questions the editor sent to FakeUserInterface to
 * check refusals and confirmations.
 */
#include "FakeUserInterface.h"

#include "editors/EditorText.h"
#include "editors/MacroTexts.h"
#include "editors/SpeedWalkListEditor.h"
#include "model/Rules.h"

#include <gtest/gtest.h>

TEST(EditorText, ListOrderIgnoresCaseAndPutsShorterFirst) {
    std::vector<std::string> names = {"kill", "Zed", "k", "apple", "KILL", "Bob", ""};
    // Case is ignored for order, so Bob falls between apple and k, and the empty name and the
    // prefix k come before longer names. The case-equal pair ends with KILL ahead of kill although
    // kill came first in the input.
    EXPECT_EQ(SortedForList(names),
              (std::vector<std::string>{"", "apple", "Bob", "k", "KILL", "kill", "Zed"}));
}

TEST(EditorText, PortField) {
    struct Case {
        const char* text;
        int port; // 0: refused
        const char* refusal;
    };
    const char* positive = "Please enter a positive integer.";
    const char* range = "Please enter an integer between 1 and 65535.";
    // The range message covers numbers outside 1 to 65535, including one too long for any integer.
    // The positive message covers empty text, letters, a sign, trailing junk and an inner space.
    // Spaces around the number are accepted.
    const Case cases[] = {
        {"4000", 4000, ""},
        {"1", 1, ""},
        {"65535", 65535, ""},
        {" 23 ", 23, ""},
        {"0", 0, range},
        {"65536", 0, range},
        {"99999999999999999999", 0, range},
        {"", 0, positive},
        {"abc", 0, positive},
        {"-5", 0, positive},
        {"12x", 0, positive},
        {"4 000", 0, positive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string refusal;
        auto port = ParsePort(c.text, refusal);
        // A port of 0 marks a case that must be refused, since 0 is itself refused.
        if (c.port) {
            ASSERT_TRUE(port);
            EXPECT_EQ(*port, c.port);
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_FALSE(port);
            EXPECT_EQ(refusal, c.refusal);
        }
    }
}

TEST(EditorText, LineBreaksRoundTrip) {
    struct Case {
        const char* edited;
        const char* stored;
    };
    // Each lone line feed becomes a CR LF pair, and a text already holding pairs is not doubled.
    const Case cases[] = {
        {"one", "one"},
        {"one\ntwo", "one\r\ntwo"},
        {"\n\n", "\r\n\r\n"},
        {"a\r\nb", "a\r\nb"}, // already stored form stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edited);
        EXPECT_EQ(ToStoredLineBreaks(c.edited), c.stored);
    }
    // Only CR LF pairs collapse to a line feed in edit form; a lone CR is kept as it is.
    EXPECT_EQ(ToEditLineBreaks("one\r\ntwo\rthree"), "one\ntwo\rthree");
}

TEST(EditorText, SelectionPrefersExactNameThenAnyCase) {
    CAliasArray set;
    auto* lower = set.Add(std::make_unique<CAlias>("kill", "a"));
    auto* upper = set.Add(std::make_unique<CAlias>("KILL", "b"));
    EXPECT_EQ(FindForSelection(set, "KILL"), upper);
    // Kill matches neither name exactly, so the case-insensitive match is used, and it yields
    // lower, the item added first.
    EXPECT_EQ(FindForSelection(set, "Kill"), lower);
    EXPECT_EQ(FindForSelection(set, "none"), nullptr);
    EXPECT_TRUE(RemoveItem(set, upper));
    // RemoveItem reports true only while the item is still in the set.
    EXPECT_FALSE(RemoveItem(set, upper));
    ASSERT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.GetAt(0), lower);
}

TEST(MacroTexts, LoadAndStoreByKeyLabel) {
    CMacroArray set("Default");
    // Ten macros are filled, F1 to F10, so index 2 is F3.
    set.FillWithKeys();
    set.GetMacro(2)->m_text = "cast heal";
    MacroTexts texts = LoadMacroTexts(set);
    EXPECT_EQ(texts[2], "cast heal");
    EXPECT_EQ(texts[9], "");

    // F5 is gone, so its slot texts[4] has no macro to land in and is dropped. F10 still gets
    // texts[9], which shows that texts are matched by key label rather than by position in the
    // set.
    set.RemoveByName("F5");
    texts[4] = "lost";
    texts[9] = "say bye\r\nquit";
    StoreMacroTexts(set, texts);
    ASSERT_EQ(set.GetCount(), 9);
    EXPECT_EQ(static_cast<CMacro*>(set.FindByName("F10"))->m_text, "say bye\r\nquit");
    EXPECT_EQ(static_cast<CMacro*>(set.FindByName("F3"))->m_text, "cast heal");
}

class SpeedWalkList : public ::testing::Test {
protected:
    SpeedWalkList() {
        set.Add(std::make_unique<CSpeedWalk>('n', "north"));
        set.Add(std::make_unique<CSpeedWalk>('s', "south"));
    }
    // set and ui are declared before editor, so they are constructed first and the editor's
    // references bind to built objects.
    CSpeedWalkArray set{"Default"};
    FakeUserInterface ui;
    SpeedWalkListEditor editor{set, ui};
};

TEST_F(SpeedWalkList, EntriesAreKeyTabTextInKeyOrder) {
    set.Add(std::make_unique<CSpeedWalk>('E', "east"));
    // Entries are sorted by key, so the added E comes ahead of n and s.
    EXPECT_EQ(editor.Entries(), (std::vector<std::string>{"E\teast", "n\tnorth", "s\tsouth"}));
}

TEST_F(SpeedWalkList, KeysStayUniqueInAnyCase) {
    struct Case {
        const char* what;
        const char* editKey; // null: add
        const char* key;
        bool accepted;
        std::vector<std::string> entries;
        const char* refusal = "Error: That key is already defined";
    };
    const char* const noKey = "Error: A speedwalk needs a key";
    // An edit may change only the case of the walk's own key. Taking another walk's key in any
    // case is refused, an empty key is refused with its own message, and a free key moves the
    // entry to its sorted place.
    const Case cases[] = {
        {"add new key", nullptr, "e", true, {"e\teast", "n\tnorth", "s\tsouth"}},
        {"add other case", nullptr, "N", false, {"n\tnorth", "s\tsouth"}},
        {"add empty key", nullptr, "", false, {"n\tnorth", "s\tsouth"}, noKey},
        {"edit own case", "n", "N", true, {"N\teast", "s\tsouth"}},
        {"edit to other key", "n", "S", false, {"n\tnorth", "s\tsouth"}},
        {"edit to free key", "n", "u", true, {"s\tsouth", "u\teast"}},
        {"edit to empty key", "n", "", false, {"n\tnorth", "s\tsouth"}, noKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own array, interface and editor so entries and messages do not
        // carry over between cases.
        CSpeedWalkArray s("x");
        s.Add(std::make_unique<CSpeedWalk>('n', "north"));
        s.Add(std::make_unique<CSpeedWalk>('s', "south"));
        FakeUserInterface u;
        SpeedWalkListEditor e(s, u);
        // WalkOfEntry is handed only the key and a tab; the walk is found from the key before the
        // tab.
        bool ok = c.editKey
                      ? e.EditEntry(*e.WalkOfEntry(std::string(c.editKey) + "\t"), c.key, "east")
                      : e.AddEntry(c.key, "east");
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(e.Entries(), c.entries);
        // A refused change sends exactly one message, its refusal; an accepted one sends none.
        EXPECT_EQ(u.messages, c.accepted ? std::vector<std::string>{}
                                         : std::vector<std::string>{c.refusal});
    }
}

TEST_F(SpeedWalkList, DeleteAsksWithKeyAndText) {
    // The first delete is declined and leaves both walks; the second is confirmed. Both times the
    // question names the key and the text.
    ui.answers = {false, true};
    EXPECT_FALSE(editor.DeleteEntry("n\tnorth"));
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_TRUE(editor.DeleteEntry("n\tnorth"));
    EXPECT_EQ(editor.Entries(), (std::vector<std::string>{"s\tsouth"}));
    EXPECT_EQ(ui.questions, (std::vector<std::string>{"Delete SpeedWalk n=north ?",
                                                      "Delete SpeedWalk n=north ?"}));
    // An empty entry names no walk, so nothing is deleted.
    EXPECT_FALSE(editor.DeleteEntry(""));
}

TEST_F(SpeedWalkList, LineOfCaseTwinsEditsThatLine) {
    // A file may hold both keys; the line picked is the one changed.
    set.Add(std::make_unique<CSpeedWalk>('N', "NORTH"));
    // With n and N both present, the entry resolves to the walk whose key matches its case, as the
    // text NORTH confirms.
    CSpeedWalk* upper = editor.WalkOfEntry("N\tNORTH");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->m_text, "NORTH");
    ui.answers = {true};
    EXPECT_TRUE(editor.DeleteEntry("N\tNORTH"));
    EXPECT_EQ(editor.Entries(), (std::vector<std::string>{"n\tnorth", "s\tsouth"}));
}

TEST(SpeedWalkSettings, EmptyPrefixRefusedOnlyWhenEnabled) {
    // A refusal comes only when speedwalks are enabled and the prefix is empty.
    EXPECT_NE(SpeedWalkSettingsRefusal(true, ""), "");
    EXPECT_EQ(SpeedWalkSettingsRefusal(false, ""), "");
    EXPECT_EQ(SpeedWalkSettingsRefusal(true, "W"), "");
}
