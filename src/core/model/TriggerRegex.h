#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;
struct pcre2_real_jit_stack_8;

// Why a regular expression does not compile: PCRE2's message, and the byte
// offset in the pattern where it found the fault.
struct RegexError {
    std::string message;
    std::size_t offset = 0;
    // "<message> at position <n>" as the editor shows it.
    std::string Describe() const;
};

// One compiled trigger expression. Patterns and subjects are UTF-8; the
// subject must be valid UTF-8 (the caller converts the line first), which
// spares PCRE2 the check on every call.
class TriggerRegex {
public:
    // Null and the error when the pattern does not compile.
    static std::unique_ptr<TriggerRegex> Compile(std::string_view pattern, bool caseSensitive,
                                                 RegexError* error = nullptr);
    static std::optional<RegexError> Check(std::string_view pattern, bool caseSensitive);

    ~TriggerRegex();
    TriggerRegex(const TriggerRegex&) = delete;
    TriggerRegex& operator=(const TriggerRegex&) = delete;

    // The result of one search of a line from `start`.
    enum class Outcome {
        Match,   // a whole match; Group() reads it
        Partial, // the match reached the end of the text and could go on with more of the line
        None,    // no match (also: the search gave up at its limits)
    };
    // `partial`: the text is an incomplete line, so a match that could still
    // grow with what follows is reported as Partial rather than Match.
    Outcome Search(std::string_view subject, std::size_t start, bool partial);

    // Byte range of group n (0: the whole match) of the last Match; false
    // when the group took no part.
    bool Group(int n, std::size_t& begin, std::size_t& end) const;
    int GroupCount() const { return m_groups; }
    // The number of a named group, or -1.
    int GroupNumber(std::string_view name) const;

private:
    TriggerRegex() = default;

    pcre2_real_code_8* m_code = nullptr;
    pcre2_real_match_data_8* m_data = nullptr;
    int m_groups = 0;
    bool m_jit = false;
};

// Fills in a trigger's text (answer, substitution, variable value) from one
// match: %1..%9 are the numbered groups, %{name} the named ones. False when
// the text names a group the expression does not have, or has a % that is
// neither; then `out` holds the text with those left empty.
bool ExpandRegexText(std::string_view text, const TriggerRegex& regex, std::string_view subject,
                     std::string& out);
