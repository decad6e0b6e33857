/*
 * Holds the lines waiting to be spoken and the message numbers the speech server holds. Add
 * appends and counts the oldest lines dropped on overflow. Take hands out only enough texts to
 * fill kInFlight. Handed and Done keep the held numbers up to date. Stop and Interrupt clear the
 * queue and flag a cancel, and ServerGone puts back what the server did not take.
 */
#include "display/SpeechQueue.h"

#include <algorithm>

std::string SpeechQueue::SkippedText(std::size_t count) {
    return count == 1 ? std::string("1 line skipped")
                      : std::to_string(count) + " lines skipped";
}

void SpeechQueue::Add(std::string text) {
    m_waiting.push_back(std::move(text));
    if (m_waiting.size() > kMaxWaiting) {
        m_waiting.pop_front();
        // The count is said in one line before the first waiting line.
        ++m_skipped;
    }
}

void SpeechQueue::Interrupt(std::string text) {
    Stop();
    m_waiting.push_back(std::move(text));
}

void SpeechQueue::Stop() {
    m_waiting.clear();
    m_skipped = 0;
    // What the server holds is cancelled with it; its late reports about
    // those messages no longer count.
    m_inFlight.clear();
    m_cancel = true;
}

SpeechQueue::Handout SpeechQueue::Take() {
    Handout out;
    out.cancel = m_cancel;
    m_cancel = false;
    // Fills only the free places: with one message held, one text goes out. The skipped count
    // always goes out before waiting lines.
    while (m_inFlight.size() + out.texts.size() < kInFlight) {
        if (m_skipped > 0) {
            out.texts.push_back(SkippedText(m_skipped));
            m_skipped = 0;
        } else if (!m_waiting.empty()) {
            out.texts.push_back(std::move(m_waiting.front()));
            m_waiting.pop_front();
        } else {
            break;
        }
    }
    return out;
}

void SpeechQueue::Handed(int id) {
    // A failed hand-over (-1) is not held, so it does not take a place.
    if (id >= 0)
        m_inFlight.push_back(id);
}

void SpeechQueue::Done(int id) {
    const auto it = std::find(m_inFlight.begin(), m_inFlight.end(), id);
    if (it != m_inFlight.end())
        m_inFlight.erase(it);
}

void SpeechQueue::ServerGone(std::vector<std::string> notTaken) {
    m_inFlight.clear();
    // Nothing is held any more, so there is nothing left to cancel.
    m_cancel = false;
    // Pushing to the front in reverse keeps the texts in their order.
    for (auto it = notTaken.rbegin(); it != notTaken.rend(); ++it)
        m_waiting.push_front(std::move(*it));
}
