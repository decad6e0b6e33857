/*
 * Answers the review keys. Key 0 reads the prompt, key n reads the nth newest non-blank complete
 * line, and a second press of the same key within kTwiceMs hands back the last text as copied.
 * NotePrompt keeps the prompt between calls for PromptNow, which prefers an unfinished bottom line
 * when it has text.
 */
#include "display/LineReview.h"

#include "display/SpeechText.h"

std::optional<std::string> NewestLine(const ScrollbackText& text, int n) {
    if (n < 1 || text.LineCount() == 0)
        return std::nullopt;
    ScrollbackText::Serial serial = text.FirstSerial() + static_cast<ScrollbackText::Serial>(text.LineCount());
    // The newest line counts once it has its line end.
    const TextRange last = text.LineRange(serial - 1);
    // The newest line counts only once it has its line end, so an unfinished one is skipped and
    // the search starts at the line before it.
    if (last.start == last.end || text.At(last.end - 1) != U'\n')
        --serial;
    while (serial > text.FirstSerial()) {
        --serial;
        const std::string whole = text.LineText(serial);
        const std::string_view line = TrimBlanks(whole);
        if (!line.empty() && --n == 0)
            return std::string(line);
    }
    return std::nullopt;
}

std::string LineReview::NoLineText(int n) { return "No line " + std::to_string(n); }

void LineReview::NotePrompt(std::string_view text, bool marked) {
    // Once a marked prompt has been noted, unmarked ones no longer replace it, and blank prompts
    // never do.
    if (!marked && m_marked)
        return;
    const std::string_view prompt = TrimBlanks(text);
    if (prompt.empty())
        return;
    m_prompt.assign(prompt);
    m_marked = m_marked || marked;
}

std::string LineReview::PromptNow(const ScrollbackText& text) const {
    if (text.LineCount() > 0) {
        const ScrollbackText::Serial newest =
            text.FirstSerial() + static_cast<ScrollbackText::Serial>(text.LineCount()) - 1;
        const TextRange range = text.LineRange(newest);
        const bool incomplete = range.start == range.end || text.At(range.end - 1) != U'\n';
        if (incomplete) {
            const std::string whole = text.LineText(newest);
            const std::string_view bottom = TrimBlanks(whole);
            if (!bottom.empty())
                return std::string(bottom);
        }
    }
    return m_prompt;
}

LineReview::Answer LineReview::Press(int n, const ScrollbackText& text, std::int64_t nowMs) {
    if (n == m_lastKey && nowMs - m_lastMs < kTwiceMs && m_lastText) {
        // Resetting the key makes a third quick press look the line up again instead of copying a
        // second time.
        m_lastKey = -1;
        return {kCopiedText, m_lastText};
    }
    m_lastKey = n;
    m_lastMs = nowMs;
    if (n == 0) {
        const std::string prompt = PromptNow(text);
        // When there is no text, a second press is not treated as a copy, because the copy needs
        // m_lastText.
        m_lastText = prompt.empty() ? std::nullopt : std::optional<std::string>(prompt);
        return {prompt.empty() ? std::string(kNoPromptText) : prompt, std::nullopt};
    }
    m_lastText = NewestLine(text, n);
    return {m_lastText ? *m_lastText : NoLineText(n), std::nullopt};
}
