/*
 * Tests the pieces that keep a world's password out of plain view. PrepareConnectText fills each
 * exact "@{password}" for sending and masks it for display, and MaskPassword and UnmaskPassword
 * must round-trip. MoveWordToKeychain swaps a chosen word for the placeholder, and WordAtOffset
 * maps a caret offset to that word's index. RunCommand must never let game data fill or produce
 * the placeholder. PasswordForConnect tries the keychain before the ScriptedAsker, keeps a typed
 * answer only on request, and tells each new failure reason once through the shared
 * KeychainNotices.
 */
#include "FakeKeychain.h"

#include "connection/CommandPipeline.h"
#include "gamedata/GameData.h"
#include "keychain/ConnectLogin.h"
#include "keychain/ConnectPassword.h"

#include <gtest/gtest.h>

#include <deque>

// Each exact placeholder is sent as the password but shown as eight asterisks, whatever the
// password's length. An empty password still shows the asterisks.
TEST(ConnectPassword, SentFilledShownMasked) {
    struct Case {
        const char* text;
        const char* password;
        const char* sent;
        const char* shown;
    };
    const Case cases[] = {
        {"connect bob @{password}", "hunter2", "connect bob hunter2", "connect bob ********"},
        {"@{password}", "pw", "pw", "********"},
        // Two lines, the password on the second.
        {"bob\r\n@{password}", "pw", "bob\r\npw", "bob\r\n********"},
        {"connect bob secret", "pw", "connect bob secret", "connect bob secret"},
        {"a @{password} b @{password}", "x", "a x b x", "a ******** b ********"},
        // A password that looks like a placeholder is sent as it is and
        // not read again.
        {"connect @{password}", "@{password}", "connect @{password}", "connect ********"},
        {"connect @{password}", "@{Char.Name}", "connect @{Char.Name}", "connect ********"},
        // Only the exact placeholder counts.
        {"connect @{Password} @{password", "pw", "connect @{Password} @{password",
         "connect @{Password} @{password"},
        {"", "pw", "", ""},
        {"connect @{password}", "", "connect ", "connect ********"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ConnectTextOut out = PrepareConnectText(c.text, c.password);
        EXPECT_EQ(out.sent.view(), c.sent);
        EXPECT_EQ(out.shown, c.shown);
        // The leak check runs only for passwords longer than two characters in texts that name the
        // placeholder. A one- or two-character password such as "pw" could match ordinary shown
        // text.
        if (std::string_view(c.password).size() > 2 && NamesPassword(c.text))
            EXPECT_EQ(out.shown.find(c.password), std::string::npos);
    }
}

// The masked form must read back to the original text, including texts with no placeholder, two
// adjacent ones, and one between line breaks.
TEST(ConnectPassword, UnmaskReadsBackWhatMaskShowed) {
    for (const char* text : {"connect bob @{password}", "@{password}@{password}", "no password",
                             "bob\r\n@{password}\r\nlook"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(UnmaskPassword(MaskPassword(text)), text);
    }
}

TEST(ConnectPassword, MoveAWordToTheKeychain) {
    struct Case {
        const char* text;
        int word;
        bool moved;
        const char* left;
        const char* password;
    };
    // Index -1 picks the last word and 0 the first; 3 and -2 fall outside the three words and are
    // refused. Spaces, tabs and line breaks separate words and stay where they were, including any
    // at the end.
    const Case cases[] = {
        {"connect bob hunter2", -1, true, "connect bob @{password}", "hunter2"},
        {"connect bob hunter2", 1, true, "connect @{password} hunter2", "bob"},
        {"connect bob hunter2", 0, true, "@{password} bob hunter2", "connect"},
        // White space at the end and line breaks are kept as they were.
        {"connect bob hunter2  ", -1, true, "connect bob @{password}  ", "hunter2"},
        {"bob\r\nhunter2\r\n", -1, true, "bob\r\n@{password}\r\n", "hunter2"},
        {"bob\thunter2 x", 1, true, "bob\t@{password} x", "hunter2"},
        {"connect bob hunter2", 3, false, "", ""},
        {"connect bob hunter2", -2, false, "", ""},
        {"   ", -1, false, "", ""},
        {"", -1, false, "", ""},
        {"connect bob @{password}", 1, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " word " + std::to_string(c.word));
        const MoveOutcome out = MoveWordToKeychain(c.text, c.word);
        ASSERT_EQ(out.moved.has_value(), c.moved);
        if (c.moved) {
            EXPECT_EQ(out.moved->connectText, c.left);
            EXPECT_EQ(out.moved->password.view(), c.password);
        }
    }
    // A text already holding the placeholder is refused as AlreadyNamed, even when another word
    // such as "x" could be picked. An empty text is refused as NoWord.
    EXPECT_EQ(MoveWordToKeychain("connect @{password} x", -1).refusal, MoveRefusal::AlreadyNamed);
    EXPECT_EQ(MoveWordToKeychain("", -1).refusal, MoveRefusal::NoWord);
}

TEST(ConnectPassword, WordUnderTheCaret) {
    // The layout is "connect" at 0-6, two spaces at 7-8, "bob" at 9-11, "\r\n" at 12-13 and "pw"
    // at 14-15.
    const std::string text = "connect  bob\r\npw";
    struct Case {
        std::size_t offset;
        int word;
    };
    // Offsets 7 and 8 lie in the gap after "connect" and still give word 0, so a caret in white
    // space belongs to the word before it. Offset 12, just after "bob", gives 1. Offsets at or
    // past the end, 16 and 100, give the last word.
    const Case cases[] = {{0, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 1}, {12, 1},
                          {14, 2}, {16, 2}, {100, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(WordAtOffset(text, c.offset), c.word) << c.offset;
    // Leading white space with no word before it gives -1.
    EXPECT_EQ(WordAtOffset("  x", 0), -1);
    EXPECT_EQ(CountWords(text), 3);
}

// A game's values are filled into commands with the same "@{...}" form. A
// server must be able neither to fill in the player's password nor to make
// a command carry the placeholder into something that fills it.
TEST(ConnectPassword, GameValuesNeverStandForThePassword) {
    GameData data;
    // The top-level names "password" and "Password" and the value of Char.name all try to stand
    // for the placeholder.
    data.Merge("password", GameJson::parse(R"("from the server")"));
    data.Merge("Password", GameJson::parse(R"("from the server")"));
    data.Merge("Char", GameJson::parse(R"({"name":"@{password}","password":"nested"})"));
    CommandContext context;
    context.connected = true;
    context.gameData = &data;
    struct Case {
        const char* typed;
        const char* sent;
    };
    // Top-level "password", in any case, stays literal text and is not filled from game data. A
    // nested path ending in "password" is filled normally, and a filled value is not read again.
    const Case cases[] = {
        {"say @{password}", "say @{password}\n"},
        {"say @{PASSWORD}", "say @{PASSWORD}\n"},
        // A nested value that happens to be called so is the game's own.
        {"say @{Char.password}", "say nested\n"},
        // A value that reads like the placeholder stays text.
        {"say @{Char.name}", "say @{password}\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunCommand(c.typed, context).queued, c.sent) << c.typed;
}

namespace {

// Records every question with its world name and canRemember flag. Clearing answer makes it
// cancel, returning nullopt.
class ScriptedAsker : public PasswordAsker {
public:
    std::optional<Answer> askPassword(const std::string& world, bool canRemember) override {
        asked.push_back({world, canRemember});
        if (!answer)
            return std::nullopt;
        return Answer{SecretText(*answer), remember};
    }
    std::optional<std::string> answer = "typed";
    bool remember = true;
    std::vector<std::pair<std::string, bool>> asked;
};

} // namespace

TEST(ConnectLogin, KeychainFirstThenTheQuestion) {
    const KeychainKey key{"Zork", "zork.example", 4000};
    struct Case {
        const char* what;
        KeychainResult state;
        bool stored; // the keychain holds a password before
        bool remember;
        bool cancel;
        const char* password; // null: none given
        bool asked;
        bool canRemember;
        bool keptAfter; // the keychain holds "typed" afterwards
        int lines;
    };
    // With a kept entry and an Ok keychain, "kept" comes back without a question. Otherwise the
    // asker is asked, and remembering is offered only when the keychain answered Ok. "typed" is
    // stored only if the player chose to remember. Each failing keychain state, and a cancel, adds
    // one line.
    const Case cases[] = {
        {"from the keychain", KeychainResult::Ok, true, true, false, "kept", false, false, false, 0},
        {"not yet kept, remembered", KeychainResult::Ok, false, true, false, "typed", true, true,
         true, 0},
        {"not yet kept, not remembered", KeychainResult::Ok, false, false, false, "typed", true,
         true, false, 0},
        {"no keychain", KeychainResult::NoKeychain, false, true, false, "typed", true, false, false,
         1},
        {"locked", KeychainResult::Locked, false, true, false, "typed", true, false, false, 1},
        {"refused", KeychainResult::Refused, false, true, false, "typed", true, false, false, 1},
        {"cancelled", KeychainResult::Ok, false, true, true, nullptr, true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeKeychain keychain;
        if (c.stored)
            keychain.entries[KeychainEntryName(key)] = "kept";
        keychain.state = c.state;
        ScriptedAsker asker;
        asker.remember = c.remember;
        if (c.cancel)
            asker.answer.reset();
        KeychainNotices notices;
        std::vector<std::string> lines;
        const auto got = PasswordForConnect(&keychain, key, asker, notices, lines);
        ASSERT_EQ(got.has_value(), c.password != nullptr);
        if (got)
            EXPECT_EQ(got->view(), c.password);
        ASSERT_EQ(asker.asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(asker.asked[0].first, "Zork");
            EXPECT_EQ(asker.asked[0].second, c.canRemember);
        }
        // The count test comes first so that operator[] cannot insert an empty entry for a missing
        // name.
        EXPECT_EQ(keychain.entries.count(KeychainEntryName(key)) &&
                      keychain.entries[KeychainEntryName(key)] == "typed",
                  c.keptAfter);
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(c.lines));
        for (const auto& line : lines) {
            // Each line is a "%%% " status line and never contains the typed password.
            EXPECT_EQ(line.rfind("%%% ", 0), 0u) << line;
            EXPECT_EQ(line.find("typed"), std::string::npos) << line;
        }
    }
}

// With no keychain the player is asked on every call. The reason is printed only once because the
// same notices object is passed to both calls.
TEST(ConnectLogin, WithoutAKeychainTheReasonIsToldOnce) {
    ScriptedAsker asker;
    KeychainNotices notices;
    std::vector<std::string> lines;
    const KeychainKey key{"Zork", "zork.example", 4000};
    ASSERT_TRUE(PasswordForConnect(nullptr, key, asker, notices, lines));
    ASSERT_TRUE(PasswordForConnect(nullptr, key, asker, notices, lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no keychain"), std::string::npos) << lines[0];
    EXPECT_EQ(asker.asked.size(), 2u);
    // Another reason is news.
    FakeKeychain locked;
    locked.state = KeychainResult::Locked;
    ASSERT_TRUE(PasswordForConnect(&locked, key, asker, notices, lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("locked"), std::string::npos) << lines[1];
}

TEST(ConnectLogin, EntryNamesTellWorldsApart) {
    // The name cannot be mistaken for another world's whatever it holds.
    EXPECT_EQ(KeychainEntryName({"Zork", "zork.example", 4000}), "zork.example:4000/Zork");
    EXPECT_NE(KeychainEntryName({"a/b", "h", 1}), KeychainEntryName({"b", "h", 1}));
    EXPECT_NE(KeychainEntryName({"Zork", "h", 4000}), KeychainEntryName({"Zork", "h", 4001}));
}

// A moved-from SecretText is empty after both construction and assignment. Appending 100
// characters to the seven of "hunter2" gives 107.
TEST(SecretTextTest, MovingLeavesNothingBehind) {
    SecretText a("hunter2");
    SecretText b(std::move(a));
    EXPECT_TRUE(a.empty()); // NOLINT(bugprone-use-after-move): the point of the test
    EXPECT_EQ(b.view(), "hunter2");
    SecretText c;
    c = std::move(b);
    EXPECT_TRUE(b.empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(c.view(), "hunter2");
    c.append(std::string(100, 'x'));
    EXPECT_EQ(c.size(), 107u);
}
