#pragma once

// Find in the scroll-back: a text, a word or a regular expression (PCRE2)
// matched against the stored lines as the window shows them, in the
// window's character set. Escape sequences are invisible to the match (a
// word split by a colour change is one word), a wide character or a
// character with its combining marks is one character: a match never starts
// or ends inside one. Matches are named by grid places, as the window paints
// and selects: a line index counted from the newest line (0) and columns.

#include "display/OutputBuffer.h"
#include "display/Selection.h"
#include "base/AppSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FindOptions {
    std::string text; // UTF-8
    bool matchCase = false;
    bool regularExpression = false;
    bool wholeWords = false;
};

struct FindMatch {
    int line = 0;    // counted from the newest line
    int column = 0;  // first column
    int columns = 0; // columns it covers (at least 1)
    bool operator==(const FindMatch&) const = default;
};

class ScrollbackFinder {
public:
    ScrollbackFinder();
    ~ScrollbackFinder();
    ScrollbackFinder(const ScrollbackFinder&) = delete;
    ScrollbackFinder& operator=(const ScrollbackFinder&) = delete;

    // Compiles what to look for. An empty text matches nothing and is no
    // error. A regular expression that does not compile leaves the finder
    // matching nothing and returns the message to show.
    std::optional<std::string> SetQuery(const FindOptions& options);
    bool HasQuery() const;

    // The matches in one stored line, left to right.
    std::vector<FindMatch> MatchesInLine(std::string_view storedLine, int lineIndex,
                                         CharacterSet charset) const;

    // The match after `from` going older (up the window: the matches of the
    // same line to the left, then older lines, each from its right). With no
    // current match pass std::nullopt to start from the newest text.
    std::optional<FindMatch> FindOlder(const OutputBuffer& buffer, std::optional<FindMatch> from,
                                       CharacterSet charset) const;
    // The same going newer (down the window).
    std::optional<FindMatch> FindNewer(const OutputBuffer& buffer, std::optional<FindMatch> from,
                                       CharacterSet charset) const;

    // How many matches the whole store holds, and the place of `current`
    // among them counted from the newest (1 for the newest match; 0 when
    // `current` is not one of them).
    struct Count {
        int total = 0;
        int position = 0;
    };
    Count CountMatches(const OutputBuffer& buffer, std::optional<FindMatch> current,
                       CharacterSet charset) const;

private:
    struct Compiled;
    // A stored line as shown, in UTF-8, and the column at each of its bytes.
    struct Shown {
        std::string text;
        std::vector<int> columns; // text.size() + 1 entries
        std::vector<bool> joins;  // byte starts a mark that joins the character before
    };
    void ShowLine(std::string_view storedLine, CharacterSet charset, Shown& shown) const;
    void Match(const Shown& shown, int lineIndex, std::vector<FindMatch>& out) const;

    std::unique_ptr<Compiled> m_compiled;
    mutable Shown m_shown; // reused from line to line
};
