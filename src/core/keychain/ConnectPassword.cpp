/*
 * Handles the password placeholder in a world's connect text: masking it for display, restoring it
 * from a masked text, filling in the real password to send, and moving a chosen word out to the
 * keychain. Placeholder splitting runs through SplitAtPlaceholders. Word numbering runs through
 * FindWord, which CountWords, WordAtOffset and MoveWordToKeychain call with different numbers.
 */
#include "keychain/ConnectPassword.h"

namespace {

bool IsWordBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct WordSpan {
    std::size_t start = 0;
    std::size_t end = 0;
};

// Words are numbered from 0 in order; -1 asks for the last one, and any other number past the end
// gives nullopt. In "connect bob pw", word 1 is [8,11) and word -1 is [12,14).
std::optional<WordSpan> FindWord(std::string_view text, int wanted) {
    std::optional<WordSpan> last;
    int number = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsWordBreak(text[i]))
            ++i;
        if (i == text.size())
            break;
        WordSpan span{i, i};
        while (span.end < text.size() && !IsWordBreak(text[span.end]))
            ++span.end;
        if (number == wanted)
            return span;
        last = span;
        ++number;
        i = span.end;
    }
    return wanted == -1 ? last : std::nullopt;
}

// Calls `piece` with the runs of text between placeholders and `named` for
// each placeholder.
template <typename Piece, typename Named>
void SplitAtPlaceholders(std::string_view text, Piece piece, Named named) {
    // Placeholders are found left to right without overlap. piece is always called once more than
    // named, with an empty run where a placeholder starts or ends the text.
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = text.find(kPasswordPlaceholder, pos);
        if (at == std::string_view::npos)
            break;
        piece(text.substr(pos, at - pos));
        named();
        pos = at + kPasswordPlaceholder.size();
    }
    piece(text.substr(pos));
}

} // namespace

bool NamesPassword(std::string_view connectText) {
    return connectText.find(kPasswordPlaceholder) != std::string_view::npos;
}

std::string MaskPassword(std::string_view connectText) {
    std::string out;
    SplitAtPlaceholders(
        connectText, [&](std::string_view run) { out.append(run); },
        [&] { out.append(kPasswordMask); });
    return out;
}

std::string UnmaskPassword(std::string_view maskedText) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        // This is the reverse of MaskPassword: "connect bob ********" becomes "connect bob
        // @{password}".
        const std::size_t at = maskedText.find(kPasswordMask, pos);
        if (at == std::string_view::npos)
            break;
        out.append(maskedText.substr(pos, at - pos));
        out.append(kPasswordPlaceholder);
        pos = at + kPasswordMask.size();
    }
    out.append(maskedText.substr(pos));
    return out;
}

SecretText FillPassword(std::string_view connectText, std::string_view password) {
    // The first pass only measures, so the second can fill a buffer reserved at full size and
    // never grows the secret's storage. For example, "a @{password}" with "xyz" gives 2 + 3 = 5.
    std::size_t size = 0;
    SplitAtPlaceholders(
        connectText, [&](std::string_view run) { size += run.size(); },
        [&] { size += password.size(); });
    SecretText out;
    out.reserve(size);
    SplitAtPlaceholders(
        connectText, [&](std::string_view run) { out.append(run); },
        [&] { out.append(password); });
    return out;
}

ConnectTextOut PrepareConnectText(std::string_view connectText, std::string_view password) {
    return {FillPassword(connectText, password), MaskPassword(connectText)};
}

int CountWords(std::string_view text) {
    int count = 0;
    while (FindWord(text, count))
        ++count;
    return count;
}

// Keeps the last word whose start is at or before offset. In "ab cd", offset 2 (the space) gives 0
// and offset 3 gives 1; in "  ab", offset 0 gives -1.
int WordAtOffset(std::string_view text, std::size_t offset) {
    int found = -1;
    for (int n = 0;; ++n) {
        const auto span = FindWord(text, n);
        if (!span || span->start > offset)
            break;
        found = n;
    }
    return found;
}

MoveOutcome MoveWordToKeychain(std::string_view connectText, int word) {
    MoveOutcome outcome;
    // One password per world: a second would overwrite the first in the
    // keychain.
    if (NamesPassword(connectText)) {
        outcome.refusal = MoveRefusal::AlreadyNamed;
        return outcome;
    }
    const auto span = FindWord(connectText, word);
    if (!span) {
        outcome.refusal = MoveRefusal::NoWord;
        return outcome;
    }
    // Only the chosen span is replaced, so the breaks around it are kept: moving word -1 of
    // "connect bob pw" gives "connect bob @{password}" and the password "pw".
    const std::string_view chosen = connectText.substr(span->start, span->end - span->start);
    MovedPassword moved;
    moved.password = SecretText(chosen);
    moved.connectText.append(connectText.substr(0, span->start));
    moved.connectText.append(kPasswordPlaceholder);
    moved.connectText.append(connectText.substr(span->end));
    outcome.moved = std::move(moved);
    return outcome;
}

std::string MoveRefusalText(MoveRefusal refusal) {
    // AlreadyNamed, and any value outside the enum, fall through to the text after the switch.
    switch (refusal) {
    case MoveRefusal::NoWord:
        return "The connect text has no such word to move to the keychain.";
    case MoveRefusal::AlreadyNamed:
        break;
    }
    return "The connect text already names its password with @{password}.";
}
