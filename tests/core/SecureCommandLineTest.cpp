#include "FakeUserInterface.h"
#include "persistence/MudDoc.h"
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(TelnetUrl, Table) {
    struct Case {
        const char* text;
        std::optional<TelnetUrl> url;
    };
    const Case cases[] = {
        {"telnet://mud.example.org:4000", TelnetUrl{"mud.example.org", 4000, false}},
        {"telnets://mud.example.org:4001", TelnetUrl{"mud.example.org", 4001, true}},
        {"TELNETS://Mud.Example.org:4001/", TelnetUrl{"Mud.Example.org", 4001, true}},
        {"telnet://mud.example.org", TelnetUrl{"mud.example.org", 23, false}},
        {"telnets://mud.example.org", TelnetUrl{"mud.example.org", 992, true}},
        {"telnets://mud.example.org/", TelnetUrl{"mud.example.org", 992, true}},
        {"telnet://player:secret@mud.example.org:23", TelnetUrl{"mud.example.org", 23, false}},
        {"telnets://[::1]:4001", TelnetUrl{"::1", 4001, true}},
        {"telnets://[::1]", TelnetUrl{"::1", 992, true}},
        {"telnet://127.0.0.1:65535", TelnetUrl{"127.0.0.1", 65535, false}},
        {"telnet://mud.example.org:65536", std::nullopt},
        {"telnet://mud.example.org:0", std::nullopt},
        {"telnet://mud.example.org:40a0", std::nullopt},
        {"telnet://:4000", std::nullopt},
        {"telnets://", std::nullopt},
        {"telnets://[::1:4001", std::nullopt},
        {"telnets://[::1]4001", std::nullopt},
        {"telnet://mud example:23", std::nullopt},
        {"ssh://mud.example.org:22", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = ParseTelnetUrl(c.text);
        ASSERT_EQ(got.has_value(), c.url.has_value());
        if (!got)
            continue;
        EXPECT_EQ(got->host, c.url->host);
        EXPECT_EQ(got->port, c.url->port);
        EXPECT_EQ(got->secure, c.url->secure);
    }
}

TEST(TelnetUrl, TlsOptionNeedsSomethingToConnect) {
    const ProgramEnvironment env{"/home/ann", "/home/ann/.local/share"};
    auto parsed = ParseProgramArguments({"--tls", "mud.example.org", "4001"}, env);
    EXPECT_EQ(parsed.action, ProgramOptions::Action::Run);
    EXPECT_TRUE(parsed.tls);
    EXPECT_EQ(parsed.words, (std::vector<std::string>{"mud.example.org", "4001"}));
    EXPECT_FALSE(ParseProgramArguments({"Castle"}, env).tls);
    parsed = ParseProgramArguments({"--tls"}, env);
    EXPECT_EQ(parsed.action, ProgramOptions::Action::Error);
    EXPECT_NE(parsed.error.find("'--tls' needs a world"), std::string::npos);
    EXPECT_EQ(ParseProgramArguments({"--tls=yes", "x"}, env).action, ProgramOptions::Action::Error);
    EXPECT_NE(ProgramUsage().find("telnets://HOST:PORT"), std::string::npos);
}

class SecureCommandLine : public ::testing::Test {
protected:
    SecureCommandLine() : doc(CMudDoc::Environment{&ui, {}, {}}) { doc.OnNewDocument(); }
    CWorld* addWorld(const std::string& name, const std::string& host, std::uint16_t port,
                     bool tls) {
        auto w = std::make_shared<CWorld>();
        w->m_name = name;
        w->m_host = host;
        w->m_port = port;
        w->m_settings.tls = tls;
        doc.AddWorld(w);
        return w.get();
    }
    FakeUserInterface ui;
    CMudDoc doc;
};

TEST_F(SecureCommandLine, AddressesFindOrAddWorlds) {
    CWorld* plain = addWorld("Dune", "dune.example", 6789, false);
    CWorld* secure = addWorld("Dune TLS", "dune.example", 6790, true);

    // A plain address finds the plain world and asks for nothing more.
    CommandLineOutcome out = ResolveCommandLine(doc, "telnet://DUNE.example:6789");
    EXPECT_EQ(out.world, plain);
    EXPECT_FALSE(out.secure);
    // A plain address never takes TLS from a world that has it: the world's
    // own setting still holds when it connects.
    out = ResolveCommandLine(doc, "telnet://dune.example:6790");
    EXPECT_EQ(out.world, secure);
    EXPECT_FALSE(out.secure);
    // A secure address or --tls on a plain world connects it with TLS this
    // time, without changing the world.
    out = ResolveCommandLine(doc, "telnets://dune.example:6789");
    EXPECT_EQ(out.world, plain);
    EXPECT_TRUE(out.secure);
    EXPECT_FALSE(plain->m_settings.tls);
    out = ResolveCommandLine(doc, "Dune", true);
    EXPECT_EQ(out.world, plain);
    EXPECT_TRUE(out.secure);
    EXPECT_EQ(doc.GetWorldCount(), 2);

    // Unknown ones are added, named after the host; a secure one keeps TLS.
    out = ResolveCommandLine(doc, "telnets://new.example:4001");
    ASSERT_NE(out.world, nullptr);
    EXPECT_TRUE(out.added);
    EXPECT_EQ(out.world->m_name, "new.example");
    EXPECT_EQ(out.world->m_port, 4001);
    EXPECT_TRUE(out.world->m_settings.tls);
    out = ResolveCommandLine(doc, "other.example 4000", true);
    ASSERT_NE(out.world, nullptr);
    EXPECT_TRUE(out.world->m_settings.tls);
    out = ResolveCommandLine(doc, "telnet://third.example");
    ASSERT_NE(out.world, nullptr);
    EXPECT_EQ(out.world->m_port, 23);
    EXPECT_FALSE(out.world->m_settings.tls);
    EXPECT_EQ(doc.GetWorldCount(), 5);
}

TEST_F(SecureCommandLine, AnAddedWorldTakesAFreeName) {
    // A secure world added first, then a plain one on the same host: they
    // must not share a name, or anything that finds a world by its name
    // could take the plain one for the secure one.
    CommandLineOutcome secure = ResolveCommandLine(doc, "telnets://h:4443");
    CommandLineOutcome plain = ResolveCommandLine(doc, "h 4000");
    ASSERT_NE(secure.world, nullptr);
    ASSERT_NE(plain.world, nullptr);
    EXPECT_EQ(secure.world->m_name, "h");
    EXPECT_EQ(plain.world->m_name, "h (2)");
    // Names compare without regard to case; a taken "(2)" moves on.
    addWorld("LOCALHOST", "x", 1, false);
    addWorld("localhost (2)", "y", 2, false);
    CommandLineOutcome third = ResolveCommandLine(doc, "localhost 4000");
    ASSERT_NE(third.world, nullptr);
    EXPECT_EQ(third.world->m_name, "localhost (3)");
    // Both are still found by their own address.
    EXPECT_EQ(ResolveCommandLine(doc, "h 4000").world, plain.world);
    EXPECT_EQ(ResolveCommandLine(doc, "telnets://h:4443").world, secure.world);
}

TEST_F(SecureCommandLine, AWorldNamedLikeAnAddressIsFoundByName) {
    CWorld* w = addWorld("telnet://home", "home.example", 23, false);
    EXPECT_EQ(ResolveCommandLine(doc, "telnet://home").world, w);
}

TEST_F(SecureCommandLine, ABadAddressIsExplainedAndAddsNothing) {
    const CommandLineOutcome out = ResolveCommandLine(doc, "telnets://mud.example:99999");
    EXPECT_EQ(out.world, nullptr);
    EXPECT_EQ(out.message,
              "'telnets://mud.example:99999' is not a telnet address: it needs a host and a port "
              "from 1 to 65535, as in telnet://mud.example.org:4000 or "
              "telnets://mud.example.org:4001.");
    EXPECT_EQ(doc.GetWorldCount(), 0);
}

} // namespace
