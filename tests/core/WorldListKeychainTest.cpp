#include "FakeKeychain.h"
#include "FakeNamePrompts.h"
#include "FakeUserInterface.h"

#include "editors/WorldListEditor.h"
#include "persistence/MudDoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

std::string entry(const std::string& name, const std::string& host, int port) {
    return KeychainEntryName({name, host, port});
}

// Two worlds; Zork's connect text names its password, which the keychain
// holds.
struct KeychainWorlds {
    KeychainWorlds() {
        doc.OnNewDocument();
        zork = add("Zork", "zork.example", 4000, "connect bob @{password}");
        add("Aardwolf", "aard.example", 23, "connect amy secret");
        keychain.entries[entry("Zork", "zork.example", 4000)] = "hunter2";
        editor.Open(1); // Zork
    }
    std::shared_ptr<CWorld> add(const std::string& name, const std::string& host,
                                std::uint16_t port, const std::string& connect) {
        auto w = std::make_shared<CWorld>();
        w->m_name = name;
        w->m_host = host;
        w->m_port = port;
        w->m_connectText = connect;
        doc.AddWorld(w);
        return w;
    }
    // The fields as the dialog hands them over, with the shown connect text.
    bool type(const std::string& host, const std::string& port) {
        return editor.TakeFields(host, port, "", editor.m_fields.connectText);
    }
    std::map<std::string, std::string> only(const std::string& key, const std::string& value) {
        return {{key, value}};
    }

    FakeUserInterface ui;
    FakeNamePrompts prompts;
    FakeKeychain keychain;
    CMudDoc doc{CMudDoc::Environment{&ui, {}, {}}};
    WorldListEditor editor{doc, ui, prompts, &keychain};
    std::shared_ptr<CWorld> zork;
};

class WorldListKeychain : public ::testing::Test, public KeychainWorlds {};

} // namespace

TEST_F(WorldListKeychain, TheFieldReadsTheKeychain) {
    SecretText password;
    ASSERT_EQ(editor.ReadPassword(password), KeychainResult::Ok);
    EXPECT_EQ(password.view(), "hunter2");
    // A world whose connect text names no password does not ask the keychain.
    editor.SelectionChanged(0);
    const int calls = keychain.calls;
    EXPECT_EQ(editor.ReadPassword(password), KeychainResult::NotFound);
    EXPECT_EQ(keychain.calls, calls);
}

TEST(WorldListKeychainSteps, RenameCopyDeleteAndAddressKeepTheKeychainInStep) {
    struct Case {
        const char* what;
        std::function<void(KeychainWorlds&)> act;
        std::map<std::string, std::string> after;
    };
    const Case cases[] = {
        {"rename",
         [](KeychainWorlds& t) {
             t.prompts.answers.push_back("Zork II");
             ASSERT_TRUE(t.editor.Rename());
         },
         {{entry("Zork II", "zork.example", 4000), "hunter2"}}},
        {"copy with the password",
         [](KeychainWorlds& t) {
             t.prompts.answers.push_back("Zork alt");
             t.ui.answers.push_back(true);
             ASSERT_TRUE(t.editor.Copy());
             ASSERT_EQ(t.ui.questions.size(), 1u);
             EXPECT_EQ(t.ui.questions[0], "Copy the password of Zork to Zork alt too?");
         },
         {{entry("Zork", "zork.example", 4000), "hunter2"},
          {entry("Zork alt", "zork.example", 4000), "hunter2"}}},
        {"copy without the password",
         [](KeychainWorlds& t) {
             t.prompts.answers.push_back("Zork alt");
             t.ui.answers.push_back(false);
             ASSERT_TRUE(t.editor.Copy());
             // The copy still names a password: it is asked for on connect.
             EXPECT_EQ(t.editor.m_fields.connectText, "connect bob ********");
         },
         {{entry("Zork", "zork.example", 4000), "hunter2"}}},
        {"delete",
         [](KeychainWorlds& t) {
             t.ui.answers.push_back(true);
             ASSERT_TRUE(t.editor.Delete());
         },
         {}},
        {"delete cancelled",
         [](KeychainWorlds& t) {
             t.ui.answers.push_back(false);
             ASSERT_FALSE(t.editor.Delete());
         },
         {{entry("Zork", "zork.example", 4000), "hunter2"}}},
        {"new host and port",
         [](KeychainWorlds& t) {
             ASSERT_TRUE(t.type("zork.example.org", "4001"));
             t.editor.StoreFields();
             // Storing again with nothing changed moves nothing.
             t.editor.StoreFields();
         },
         {{entry("Zork", "zork.example.org", 4001), "hunter2"}}},
        {"a refused port moves nothing",
         [](KeychainWorlds& t) {
             ASSERT_FALSE(t.type("zork.example", "99999"));
             t.editor.StoreFields();
         },
         {{entry("Zork", "zork.example", 4000), "hunter2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeychainWorlds t;
        c.act(t);
        EXPECT_EQ(t.keychain.entries, c.after);
        // Keychain troubles would be messages; a port refusal is the one
        // message expected.
        for (const auto& m : t.ui.messages)
            EXPECT_EQ(m.find("keychain"), std::string::npos) << m;
    }
}

TEST_F(WorldListKeychain, ATypedPasswordIsKeptWhenTheFieldsAreStored) {
    editor.TakePassword("correct horse");
    // Not before: the world's address may still change with the same fields.
    EXPECT_EQ(keychain.entries[entry("Zork", "zork.example", 4000)], "hunter2");
    ASSERT_TRUE(type("new.example", "4000"));
    editor.StoreFields();
    EXPECT_EQ(keychain.entries, only(entry("Zork", "new.example", 4000), "correct horse"));
    // An emptied field takes the password out.
    editor.TakePassword("");
    editor.StoreFields();
    EXPECT_TRUE(keychain.entries.empty());
    EXPECT_TRUE(ui.messages.empty());
    // A password typed for one world never lands on the next one shown.
    editor.TakePassword("for zork");
    editor.SelectionChanged(0);
    EXPECT_EQ(keychain.entries, only(entry("Zork", "new.example", 4000), "for zork"));
}

TEST_F(WorldListKeychain, MovingTheLastWordKeepsOnlyThePlaceholder) {
    editor.SelectionChanged(0); // Aardwolf: "connect amy secret"
    ASSERT_TRUE(editor.MoveWordToKeychain(-1));
    EXPECT_EQ(editor.m_fields.connectText, "connect amy ********");
    auto aard = editor.SelectedWorld();
    EXPECT_EQ(aard->m_connectText, "connect amy @{password}");
    EXPECT_EQ(keychain.entries[entry("Aardwolf", "aard.example", 23)], "secret");
    // Once moved, there is nothing more to move.
    EXPECT_FALSE(editor.MoveWordToKeychain(-1));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("@{password}"), std::string::npos);
}

TEST(WorldListKeychainSteps, FailuresLeaveTheTextAndSaySo) {
    for (KeychainResult state :
         {KeychainResult::NoKeychain, KeychainResult::Locked, KeychainResult::Refused}) {
        SCOPED_TRACE(KeychainResultText(state));
        KeychainWorlds t;
        t.keychain.state = state;
        t.editor.SelectionChanged(0);
        EXPECT_FALSE(t.editor.MoveWordToKeychain(-1));
        EXPECT_EQ(t.editor.SelectedWorld()->m_connectText, "connect amy secret");
        ASSERT_EQ(t.ui.messages.size(), 1u);
        EXPECT_NE(t.ui.messages[0].find(KeychainResultText(state)), std::string::npos);
        // The message never repeats the word it could not move.
        EXPECT_EQ(t.ui.messages[0].find("secret"), std::string::npos);
        // A password typed in the field cannot be kept either: said, and
        // kept nowhere.
        t.editor.SelectionChanged(1);
        t.ui.messages.clear();
        t.editor.TakePassword("typed");
        t.editor.StoreFields();
        ASSERT_EQ(t.ui.messages.size(), 1u);
        EXPECT_EQ(t.ui.messages[0].find("typed"), std::string::npos);
        EXPECT_EQ(t.doc.m_worlds[0]->m_connectText.find("typed"), std::string::npos);
    }
}

TEST_F(WorldListKeychain, ALockedKeychainIsToldWhenAWorldIsRenamed) {
    keychain.state = KeychainResult::Locked;
    prompts.answers.push_back("Zork II");
    ASSERT_TRUE(editor.Rename());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "The keychain could not keep the password under the new name: the keychain is "
              "locked.");
}

TEST_F(WorldListKeychain, TheConnectTextFieldShowsTheMask) {
    EXPECT_EQ(editor.m_fields.connectText, "connect bob ********");
    struct Case {
        const char* stored;
        const char* typed;
        const char* after;
    };
    const Case cases[] = {
        // Untouched: the world keeps its bytes.
        {"connect bob @{password}", "connect bob ********", "connect bob @{password}"},
        {"say ********", "say ********", "say ********"},
        // Edited around the mask: the mask stays the password's place.
        {"connect bob @{password}", "connect robert ********", "connect robert @{password}"},
        {"connect bob @{password}", "connect robert @{password}", "connect robert @{password}"},
        {"connect bob @{password}", "connect robert", "connect robert"},
        // A mask typed into a text without a password is only text.
        {"connect bob", "connect bob ********", "connect bob ********"},
        {"connect bob", "connect bob @{password}", "connect bob @{password}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.typed);
        EXPECT_EQ(WorldListEditor::StoredConnectText(c.typed, c.stored), c.after);
    }
    // Through the editor: typed into the field and stored.
    ASSERT_TRUE(editor.TakeFields("zork.example", "4000", "", "connect robert ********"));
    editor.StoreFields();
    EXPECT_EQ(zork->m_connectText, "connect robert @{password}");
}
