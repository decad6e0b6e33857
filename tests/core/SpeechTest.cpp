/*
 * Tests the screen-reader side of the output window: which windows are heard, how stored output
 * becomes spoken lines, how a speech queue feeds a server a few messages at a time, how review
 * keys read and copy recent lines and the prompt, and how a caret moves through the scrollback
 * text. Output ties an OutputBuffer to a ScrollbackText the way the window does. FakeServer plays
 * the speech server: Pump takes a handout and reports each text back with a rising id, and
 * FinishOldest reports the oldest id done and pumps again.
 */
#include "display/LineAnnouncer.h"
#include "display/LineReview.h"
#include "display/OutputBuffer.h"
#include "display/ScrollbackText.h"
#include "display/SpeechQueue.h"
#include "display/SpeechText.h"
#include "display/TextCaret.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A store and its text, fed and caught up as the output window does it.
struct Output {
    OutputBuffer buffer;
    ScrollbackText text;
    TextSettings settings;

    // Start runs before any block is added, so the text follows the buffer from its first line.
    Output() { text.Start(buffer); }
    explicit Output(std::string_view block) : Output() { Add(block); }
    void Add(std::string_view block) {
        // The result of AddText goes to Added, and Sync then catches the text up with the buffer;
        // the tests read text only after both.
        text.Added(buffer.AddText(block, settings));
        text.Sync(buffer);
    }
};

// From the table: with the screen reader off nothing is heard. When another program is active,
// speakInactive is needed. When this window is not the active view, speakBackground is needed and
// the line is heard Named rather than Plain. With both flags set, both windows and program may be
// inactive.
TEST(SpeechTextTest, WhichWindowsAreHeard) {
    struct Case {
        const char* name;
        SpeechScope scope;
        Heard heard;
    };
    // screenReader, appActive, viewActive, speakInactive, speakBackground
    const std::vector<Case> cases = {
        {"setting off", {false, true, true, true, true}, Heard::Not},
        {"the active window", {true, true, true, false, false}, Heard::Plain},
        {"a background window", {true, true, false, false, false}, Heard::Not},
        {"a background window by choice", {true, true, false, false, true}, Heard::Named},
        {"another program active", {true, false, true, false, true}, Heard::Not},
        {"another program active, by choice", {true, false, true, true, false}, Heard::Plain},
        {"both choices", {true, false, false, true, true}, Heard::Named},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WhoIsHeard(c.scope), c.heard) << c.name;
}

// Pieces are split at line feeds and each line is trimmed at both ends. Lines that are blank after
// trimming are dropped, and a trailing line with no line feed, such as a prompt, is still spoken.
// A non-empty world name is put before each line as "name: ", and multibyte UTF-8 stays whole. No
// pieces give no lines, even with a name.
TEST(SpeechTextTest, PiecesBecomeOneUtterancePerLine) {
    struct Case {
        const char* name;
        std::vector<LineAnnouncer::Piece> pieces;
        std::string worldName;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"lines in order", {{0, "one\ntwo\n"}, {8, "three\n"}}, "", {"one", "two", "three"}},
        {"blank lines are not spoken", {{0, "a\n\n   \n\tb\n"}}, "", {"a", "b"}},
        {"blanks around the text go", {{0, "  You see a rat.  \n"}}, "", {"You see a rat."}},
        {"a prompt is spoken as it stands", {{0, "HP 20> "}}, "", {"HP 20>"}},
        {"a background world is named", {{0, "A rat.\nHP> "}}, "Zork",
         {"Zork: A rat.", "Zork: HP>"}},
        {"UTF-8 passes whole", {{0, "w\xC3\xB6rld \xE4\xBD\xA0\n"}}, "",
         {"w\xC3\xB6rld \xE4\xBD\xA0"}},
        {"nothing", {}, "Zork", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpokenLines(c.pieces, c.worldName), c.expected) << c.name;
}

// Runs the queue against a speech server that numbers what it gets.
struct FakeServer {
    SpeechQueue queue;
    Lines said;
    // Ids handed to the queue and not yet finished, oldest first; a cancel empties it.
    std::vector<int> ids;
    int cancels = 0;
    // Ids start at 100 and rise by one for each text handed over.
    int next = 100;

    void Pump() {
        SpeechQueue::Handout h = queue.Take();
        // A cancel drops everything in flight on the server side, so ids is cleared before the new
        // texts are numbered.
        if (h.cancel) {
            ++cancels;
            ids.clear();
        }
        for (std::string& t : h.texts) {
            said.push_back(t);
            ids.push_back(next);
            // Each text is reported in handout order, so ids and said stay in step.
            queue.Handed(next++);
        }
    }
    void FinishOldest() {
        // ASSERT_FALSE in a void helper returns only from this helper, not from the test.
        ASSERT_FALSE(ids.empty());
        queue.Done(ids.front());
        ids.erase(ids.begin());
        // Pumping after Done lets the queue fill the place just freed.
        Pump();
    }
};

// At most kInFlight texts are out at once: "one" and "two" go, and InFlight then equals kInFlight.
// A Pump with nothing finished hands out nothing. Each Done frees one place for the next waiting
// line, in the order added, until the queue is idle.
TEST(SpeechQueueTest, HandsOverAFewAtATimeInOrder) {
    FakeServer s;
    for (const char* line : {"one", "two", "three", "four"})
        s.queue.Add(line);
    s.Pump();
    EXPECT_EQ(s.said, (Lines{"one", "two"}));
    EXPECT_EQ(s.queue.InFlight(), SpeechQueue::kInFlight);
    s.Pump(); // nothing finished: nothing more
    EXPECT_EQ(s.said.size(), 2u);
    s.FinishOldest();
    EXPECT_EQ(s.said, (Lines{"one", "two", "three"}));
    s.FinishOldest();
    s.FinishOldest();
    s.FinishOldest();
    EXPECT_EQ(s.said, (Lines{"one", "two", "three", "four"}));
    EXPECT_TRUE(s.queue.IsIdle());
    EXPECT_EQ(s.cancels, 0);
}

TEST(SpeechQueueTest, StopCancelsAndDropsAndLateReportsDoNotCount) {
    FakeServer s;
    for (const char* line : {"one", "two", "three"})
        s.queue.Add(line);
    s.Pump();
    // The ids of the two messages out before Stop, kept for reporting them late.
    const std::vector<int> cancelled = s.ids;
    s.queue.Stop();
    // After Stop, the next handout carries the cancel and no texts, and the waiting "three" is
    // gone.
    s.Pump();
    EXPECT_EQ(s.cancels, 1);
    EXPECT_EQ(s.said, (Lines{"one", "two"}));
    EXPECT_TRUE(s.queue.IsIdle());
    // The server reports the cancelled messages after new ones went out.
    s.queue.Add("four");
    s.queue.Add("five");
    s.queue.Add("six");
    s.Pump();
    EXPECT_EQ(s.said, (Lines{"one", "two", "four", "five"}));
    // These Done calls name messages the cancel already freed. They must not free places held by
    // "four" and "five", so "six" still waits.
    for (int id : cancelled)
        s.queue.Done(id);
    s.Pump();
    EXPECT_EQ(s.said.size(), 4u) << "a late report freed a place that was not taken";
    s.FinishOldest();
    EXPECT_EQ(s.said.back(), "six");
}

// Interrupt drops the waiting "three". The next handout both cancels and carries only "review",
// and finishing it leaves the queue idle.
TEST(SpeechQueueTest, InterruptSpeaksAtOnceInPlaceOfTheRest) {
    FakeServer s;
    for (const char* line : {"one", "two", "three"})
        s.queue.Add(line);
    s.Pump();
    s.queue.Interrupt("review");
    s.Pump();
    EXPECT_EQ(s.cancels, 1);
    EXPECT_EQ(s.said, (Lines{"one", "two", "review"}));
    s.FinishOldest();
    EXPECT_TRUE(s.queue.IsIdle());
}

TEST(SpeechQueueTest, AFloodKeepsTheNewestAndSaysHowManyWereSkipped) {
    FakeServer s;
    const std::size_t extra = 7;
    const std::size_t total = SpeechQueue::kMaxWaiting + extra;
    for (std::size_t i = 0; i < total; ++i)
        s.queue.Add("line " + std::to_string(i));
    s.Pump();
    EXPECT_EQ(s.said, (Lines{"7 lines skipped", "line 7"}));
    while (!s.ids.empty())
        s.FinishOldest();
    EXPECT_EQ(s.said.size(), SpeechQueue::kMaxWaiting + 1);
    EXPECT_EQ(s.said.back(), "line " + std::to_string(total - 1));
    // One skipped line uses the singular.
    EXPECT_EQ(SpeechQueue::SkippedText(1), "1 line skipped");
}

TEST(SpeechQueueTest, WhatAServerThatWentAwayDidNotTakeComesFirstNextTime) {
    FakeServer s;
    for (const char* line : {"one", "two", "three", "four"})
        s.queue.Add(line);
    // Both texts are taken, but only one Handed(7) is reported before the server goes.
    SpeechQueue::Handout h = s.queue.Take();
    ASSERT_EQ(h.texts, (Lines{"one", "two"}));
    s.queue.Handed(7);
    // ServerGone is given the texts the server never took. They return to the front of the queue
    // and the in-flight count drops to zero, so the next Pump hands out "two" then "three".
    s.queue.ServerGone({"two"});
    EXPECT_EQ(s.queue.InFlight(), 0u); // message 7 went with the server
    s.Pump();
    EXPECT_EQ(s.said, (Lines{"two", "three"}));
}

TEST(SpeechQueueTest, AFailedHandoverHoldsNoPlace) {
    SpeechQueue q;
    q.Add("one");
    q.Add("two");
    const SpeechQueue::Handout h = q.Take();
    ASSERT_EQ(h.texts.size(), 2u);
    // Handed(-1) marks a handover that failed and takes no place. Handed(5) takes one, so one is
    // in flight although two texts were taken.
    q.Handed(-1);
    q.Handed(5);
    EXPECT_EQ(q.InFlight(), 1u);
}

TEST(LineReviewTest, NewestLinesSkipBlanksAndTheLineStillComing) {
    // Lines longer than a short string's inside room, so that a text read
    // after its line was let go is caught by the sanitizers.
    const std::string first = "The first line of the game, a long one";
    Output out(first + "\n\n  second  \nthird\n   \nHP 20> ");
    // NewestLine counts complete lines back from the newest, starting at 1, skipping blank lines
    // and the unterminated bottom line. Index 0, or one past the oldest, gives nullopt.
    EXPECT_EQ(NewestLine(out.text, 1), "third");
    EXPECT_EQ(NewestLine(out.text, 2), "second");
    EXPECT_EQ(NewestLine(out.text, 3), first);
    EXPECT_EQ(NewestLine(out.text, 4), std::nullopt);
    EXPECT_EQ(NewestLine(out.text, 0), std::nullopt);
    out.Add("\n"); // the prompt's line ends: now it is a line like the others
    EXPECT_EQ(NewestLine(out.text, 1), "HP 20>");
    Output empty;
    EXPECT_EQ(NewestLine(empty.text, 1), std::nullopt);
}

TEST(LineReviewTest, KeysSayLinesAndTheSecondPressCopies) {
    Output out("a rat\na bat\n");
    LineReview review;
    struct Step {
        int key;
        std::int64_t ms;
        std::string speak;
        std::optional<std::string> copy;
    };
    const std::vector<Step> steps = {
        {1, 0, "a bat", std::nullopt},
        {1, 600, "Copied", "a bat"},
        {1, 900, "a bat", std::nullopt}, // a third press starts over
        {2, 1000, "a rat", std::nullopt},
        {2, 2000, "a rat", std::nullopt}, // a second later is not a double press
        {1, 2100, "a bat", std::nullopt},
        {2, 2200, "a rat", std::nullopt}, // another key in between
        {5, 2300, "No line 5", std::nullopt},
        {5, 2400, "No line 5", std::nullopt}, // nothing to copy
    };
    for (const Step& s : steps) {
        // Press(key, text, ms): the same key again 600 ms later copies and speaks "Copied".
        // Another 300 ms on starts over, as does a gap of 1000 ms or any other key in between. A
        // missing line is spoken but never copied.
        const LineReview::Answer a = review.Press(s.key, out.text, s.ms);
        EXPECT_EQ(a.speak, s.speak) << "key " << s.key << " at " << s.ms;
        EXPECT_EQ(a.copy, s.copy) << "key " << s.key << " at " << s.ms;
    }
}

// Press with key 0 speaks the prompt. Unterminated text at the bottom wins, trimmed. Otherwise the
// last non-blank noted prompt is spoken, and after a marked note, unmarked notes are taken as
// lines still coming and ignored. With neither, "No prompt" is spoken.
TEST(LineReviewTest, ThePromptIsTheLineComingInOrTheLastOneShown) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> prompts; // noted in order: text, marked
        std::string bottom;                                 // text after the last line end
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"none yet", {}, "", "No prompt"},
        {"the line at the bottom", {}, "HP 20> ", "HP 20>"},
        {"a long prompt at the bottom", {}, "  [HP 120/120 SP 80/80 MV 300/300] > ",
         "[HP 120/120 SP 80/80 MV 300/300] >"},
        {"the last one noted", {{"HP 20> ", false}, {"HP 19> ", false}}, "", "HP 19>"},
        {"the bottom line wins", {{"HP 20>", false}}, "Name: ", "Name:"},
        {"once marked, unmarked text is a line still coming",
         {{"HP 20>", true}, {"You see a tr", false}}, "", "HP 20>"},
        {"blank prompts are not noted", {{"HP 20>", false}, {"   ", false}}, "", "HP 20>"},
    };
    for (const Case& c : cases) {
        // Every case starts with one complete line, so bottom is only the text after its line
        // feed.
        Output out("a line\n" + c.bottom);
        LineReview review;
        for (const auto& [text, marked] : c.prompts)
            review.NotePrompt(text, marked);
        EXPECT_EQ(review.Press(0, out.text, 0).speak, c.expected) << c.name;
    }
}

TEST(TextCaretTest, MovesThroughTheText) {
    //                 0         1          2
    //                 0123456789 0123 4567890123
    const Output out("You see a rat.\nHi.\nA long line\n");
    struct Step {
        CaretMove move;
        int expected;
    };
    struct Case {
        const char* name;
        int from;
        std::vector<Step> steps;
    };
    using M = CaretMove;
    const std::vector<Case> cases = {
        {"characters, across a line end", 13, {{M::NextCharacter, 14}, {M::NextCharacter, 15},
                                               {M::PreviousCharacter, 14}}},
        {"words", 0, {{M::NextWord, 4}, {M::NextWord, 8}, {M::NextWord, 10}, {M::PreviousWord, 8},
                      {M::PreviousWord, 4}}},
        {"to a word's start from inside it", 6, {{M::PreviousWord, 4}}},
        {"line start and end", 17, {{M::LineEnd, 18}, {M::LineStart, 15}}},
        {"lines keep their place past a short one", 8,
         {{M::NextLine, 18}, {M::NextLine, 27}, {M::PreviousLine, 18}, {M::PreviousLine, 8}}},
        {"no line above the first", 3, {{M::PreviousLine, 3}}},
        {"no line below the last", 25, {{M::NextLine, 25}}},
        {"pages go as far as there are lines", 1, {{M::NextPage, 20}, {M::PreviousPage, 1}}},
        {"ends: never past the last line end", 5, {{M::TextEnd, 30}, {M::NextCharacter, 30},
                                                  {M::TextStart, 0}, {M::PreviousCharacter, 0}}},
    };
    // Each case starts a fresh caret, and Move gets a page of 5 lines. From 8, NextLine lands on
    // 18, the end of the 3-character "Hi.", then 27 = 19 + 8, the kept column. From 1, NextPage
    // reaches 20 = 19 + 1, since only two lines lie below. TextEnd stops on the final line feed,
    // 30, and nothing moves past it.
    for (const Case& c : cases) {
        TextCaret caret;
        int at = c.from;
        int i = 0;
        for (const Step& s : c.steps) {
            at = caret.Move(out.text, at, s.move, 5);
            // i numbers the steps within a case for the failure message.
            EXPECT_EQ(at, s.expected) << c.name << ", step " << i++;
        }
    }
}

TEST(TextCaretTest, AnIncompleteLastLineCanBeReadToItsEnd) {
    const Output out("a\nHP> ");
    TextCaret caret;
    // With an unterminated last line, the end lies past its trailing blank: "a\n" is 2 and "HP> "
    // is 4, giving 6.
    EXPECT_EQ(caret.Move(out.text, 0, CaretMove::TextEnd), 6);
    EXPECT_EQ(caret.Move(out.text, 0, CaretMove::NextLine), 2);
    Output empty;
    // In an empty text, every move stays at 0.
    EXPECT_EQ(caret.Move(empty.text, 0, CaretMove::NextLine), 0);
    EXPECT_EQ(caret.Move(empty.text, 0, CaretMove::TextEnd), 0);
}

} // namespace
