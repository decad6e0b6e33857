// Each match answers once, as a command of its own, however the server's
// text is cut into blocks: the incoming pipeline reads an incomplete line
// again from its start with every block, and what earlier blocks fired on
// must not fire again.
#include "FakeUserInterface.h"

#include "connection/HeldTail.h"
#include "connection/IncomingPipeline.h"
#include "connection/StoreOutput.h"
#include "connection/TextOutput.h"
#include "display/CharacterCoding.h"
#include "model/Trigger.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Answers = std::vector<std::string>;

// A world window's incoming side with the real line store.
class Window {
public:
    explicit Window(CharacterSet set) : m_charset(set) {
        m_pipeline.SetCharset(&m_charset);
        m_held.SetCharacterSet(set);
    }

    void Add(const char* pattern, const char* response) {
        m_triggers.Add(std::make_unique<CTrigger>(pattern, response));
    }
    Answers Receive(std::string_view block) {
        return m_pipeline.HandleBlock(block, &m_triggers, m_ctx);
    }
    // Every answer of the socket reads, in order; each read passes the
    // hold-back of cut escape sequences first, as in the connection.
    Answers ReceiveAll(const std::vector<std::string>& reads) {
        Answers all;
        for (const std::string& read : reads) {
            if (read.empty())
                continue;
            const auto block = m_held.ReadBlock([&](char* dest, std::size_t max) -> long {
                const std::size_t n = std::min(max, read.size());
                std::memcpy(dest, read.data(), n);
                return static_cast<long>(n);
            });
            for (std::string& answer : Receive(*block))
                all.push_back(std::move(answer));
        }
        return all;
    }
    TextOutput& Output() { return m_text; }
    void EndLine() { m_pipeline.EndLine(); }

private:
    FakeUserInterface m_ui;
    FireContext m_ctx{m_ui, false};
    SessionCharset m_charset;
    StoreOutput m_store;
    TextOutput m_text{m_store, m_ui};
    IncomingPipeline m_pipeline{m_text};
    CTriggerArray m_triggers{"Default"};
    HeldTail m_held;
};

struct LineCase {
    const char* what;
    CharacterSet charset;
    std::string before; // what the first block holds before the line
    std::string line;
};

// The trigger shape, on lines that earlier text leaves in every
// state: a complete line, a prompt without a line end, colour.
const LineCase kLines[] = {
    {"7-bit", CharacterSet::SevenBit, "The orc dies.\r\n<12hp> ",
     "\x1b[1;33mkw1a kw1b Bob kw1c\x1b[0m with a grin.\r\n"},
    {"Automatic, curly quotes", CharacterSet::Automatic, "\xE2\x9C\x93 done\r\n",
     "\xE2\x80\x9Ckw1a kw1b Bob\xC2\xA0kw1c\xE2\x80\x9D grins.\r\n"},
    {"UTF-8, CJK marks", CharacterSet::Utf8, "",
     "\xE3\x80\x8Ckw1a kw1b Bob kw1c\xE3\x80\x8D\xE3\x80\x82\r\n"},
    {"Windows-1252, curly quotes", CharacterSet::Windows1252, "caf\xE9\r\n",
     "\x93kw1a kw1b Bob\xA0kw1c\x94 grins.\r\n"},
};

TEST(TriggerOnce, ALineCutAtAnyTwoPlacesAnswersOnce) {
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.what);
        const std::string text = c.before + c.line;
        const std::size_t from = c.before.size();
        // One block, two blocks cut at every byte, three at every pair.
        for (std::size_t i = from; i <= text.size(); ++i) {
            for (std::size_t j = i; j <= text.size(); ++j) {
                Window window(c.charset);
                window.Add("kw1a kw1b * kw1c", "ack %1");
                const Answers answers = window.ReceiveAll(
                    {text.substr(0, i), text.substr(i, j - i), text.substr(j)});
                ASSERT_EQ(answers, Answers{"ack Bob"}) << "cut at " << i << " and " << j;
            }
        }
    }
}

TEST(TriggerOnce, BlockByBlock) {
    struct Case {
        const char* what;
        const char* pattern;
        const char* response;
        std::vector<std::string> blocks;
        std::vector<Answers> answers; // per block
    };
    const Case cases[] = {
        {"a prompt without a line end fires when it arrives, not again", "password", "secret",
         {"Password:", " ", "\r\n", "Password:"},
         {{"secret"}, {}, {}, {"secret"}}},
        {"a prompt whose word arrives in two blocks", "password", "secret",
         {"Pass", "word", ":"},
         {{}, {"secret"}, {}}},
        {"two matches of one trigger in one block are two commands", "* tells you *",
         "tell %1 thanks", {"Bob tells you hi\r\nAnn tells you yo\r\n"},
         {{"tell Bob thanks", "tell Ann thanks"}}},
        {"a response with its own line break stays one command", "hungry",
         "eat bread\r\ndrink water", {"You are hungry. So hungry."},
         {{"eat bread\r\ndrink water", "eat bread\r\ndrink water"}}},
        {"matches before and after the cut", "a a", "x", {"a a a", " a a\r\n"},
         {{"x"}, {"x"}}},
        {"a match across a line break in one block", "you are", "x", {"you\r\nare\r\n"},
         {{"x"}}},
        // A captured word cut by the read answers with its first part, and
        // with the whole word when the rest arrives: the block cannot know
        // that the word goes on, as it cannot for a prompt.
        {"a captured word cut by the read", "* tells you *", "%2",
         {"Bob tells you hel", "lo\r\n"},
         {{"hel"}, {"hello"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window window(CharacterSet::SevenBit);
        window.Add(c.pattern, c.response);
        ASSERT_EQ(c.blocks.size(), c.answers.size());
        for (std::size_t k = 0; k < c.blocks.size(); ++k)
            EXPECT_EQ(window.Receive(c.blocks[k]), c.answers[k]) << "block " << k;
    }
}

TEST(TriggerOnce, AMatchOnAWrappedLineCutByTheReadStillFires) {
    // 80 columns wrap the store's line; the triggers still see the whole of it.
    const std::string line = std::string(70, '.') + " kw1a kw1b Bob kw1c\r\n";
    for (std::size_t cut = 72; cut < line.size(); ++cut) {
        Window window(CharacterSet::SevenBit);
        window.Add("kw1a kw1b * kw1c", "ack %1");
        EXPECT_EQ(window.ReceiveAll({line.substr(0, cut), line.substr(cut)}),
                  Answers{"ack Bob"})
            << "cut at " << cut;
    }
}

TEST(TriggerOnce, LocalOutputDoesNotCutTheServersLine) {
    // With local echo on, the answers to one block are shown before the next
    // block arrives, ending the store's incomplete line; the server's line
    // goes on, and so does the match.
    Window window(CharacterSet::SevenBit);
    window.Add("kw1a kw1b * kw1c", "ack %1");
    window.Add("kw2a", "ack two");
    EXPECT_EQ(window.Receive("kw2a\r\nkw1a kw1b Bo"), Answers{"ack two"});
    window.Output().ShowText("ack two\n");
    EXPECT_EQ(window.Receive("b kw1c\r\n"), Answers{"ack Bob"});
}

TEST(TriggerOnce, APromptMarkStartsANewLine) {
    Window window(CharacterSet::SevenBit);
    window.Add("password", "secret");
    window.Add("password welcome", "wrong");
    EXPECT_EQ(window.Receive("Password:"), Answers{"secret"});
    window.EndLine(); // the server marked the prompt (telnet GA)
    EXPECT_EQ(window.Receive("Welcome!\r\n"), Answers{});
}

TEST(TriggerOnce, AUtf8CharacterCutByTheBlockIsReadWhole) {
    // The closing quote arrives in two blocks (given straight to the
    // pipeline, past the connection's own hold-back). Its first half must
    // not stick to the word: the word ends the first trigger text, and
    // answers there, once.
    Window window(CharacterSet::Automatic);
    window.Add("tt-ping", "say tt-pong");
    EXPECT_EQ(window.Receive("You say, \xE2\x80\x9Ctt-ping\xE2\x80"), Answers{"say tt-pong"});
    EXPECT_EQ(window.Receive("\x9D\r\n"), Answers{});
}

} // namespace
