#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// The lines waiting to be spoken, in the order they came, from every world
// window. The speech server is handed only a few at a time: it has one voice
// queue for every program on the desktop, and a screen reader that wants to
// tell where the focus went should wait behind one line of the game, not
// behind a whole burst. The server says when it has finished (or dropped)
// each one it was handed, and the next ones follow.
//
//     queue.Add(line) ... ;
//     Handout h = queue.Take();        when something may be handed over
//     if (h.cancel) server.Cancel();
//     for each text: queue.Handed(server.Say(text));
//     queue.Done(id);                  when the server finished a message
class SpeechQueue {
public:
    // Messages the speech server holds at once.
    static constexpr std::size_t kInFlight = 2;
    // Lines kept waiting; past that the oldest waiting are left out and
    // counted, and the count is said where they would have been.
    static constexpr std::size_t kMaxWaiting = 500;

    void Add(std::string text);
    // Speaks a text at once: whatever is spoken or waiting is dropped.
    void Interrupt(std::string text);
    // Nothing more is spoken: what is spoken now is cancelled and what
    // waits is dropped.
    void Stop();

    struct Handout {
        bool cancel = false;            // cancel what the server is speaking first
        std::vector<std::string> texts; // then hand it these, in order
    };
    // What to do with the speech server now. Each text handed out must be
    // followed by Handed with its message number (or -1 if it failed).
    Handout Take();
    void Handed(int id);
    // The server has finished or dropped message `id`; numbers that are not
    // held (of messages cancelled before) are ignored.
    void Done(int id);
    // The server went away with what it held. Texts of a handout that it
    // did not take go back to the front, in their order, for the next one.
    void ServerGone(std::vector<std::string> notTaken);

    std::size_t Waiting() const { return m_waiting.size() + (m_skipped > 0 ? 1 : 0); }
    std::size_t InFlight() const { return m_inFlight.size(); }
    bool IsIdle() const { return Waiting() == 0 && m_inFlight.empty() && !m_cancel; }

    // The text said in place of lines that were left out.
    static std::string SkippedText(std::size_t count);

private:
    std::deque<std::string> m_waiting;
    std::size_t m_skipped = 0; // left out before the first waiting line
    std::vector<int> m_inFlight;
    bool m_cancel = false;
};
