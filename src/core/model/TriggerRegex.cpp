/*
 * Compiles trigger regular expressions with PCRE2 (8-bit, UTF-8, Unicode properties, caseless
 * unless asked) and runs them on lines, using JIT code when it can be built and the interpreter
 * otherwise. Compile owns the code and a match data block sized for the pattern's groups. Each
 * Search overwrites that block, so Group and ExpandRegexText read the last search only. Every
 * search goes through a per-thread match context that caps backtracking, recursion depth and heap
 * use, and a search that hits a cap reports no match.
 */
#include "model/TriggerRegex.h"

// Must come before pcre2.h: it selects the 8-bit function names, which the _8 types declared in
// the header rely on.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdlib>

namespace {

// A line from a server is outside input: a pattern that backtracks badly
// (nested quantifiers) must give up on a hostile line rather than hold the
// window. The limits are far above what any sane pattern needs on a line
// of a few kilobytes.
constexpr std::uint32_t kMatchLimit = 200000;
constexpr std::uint32_t kDepthLimit = 2000;
// PCRE2 counts the heap limit in kibibytes, so this caps it at 4 MiB.
constexpr PCRE2_SIZE kHeapLimitKiB = 4096;

// One match context per thread: it holds the JIT stack, which a search
// writes to.
struct MatchSetup {
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    MatchSetup() {
        context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(context, kMatchLimit);
        pcre2_set_depth_limit(context, kDepthLimit);
        pcre2_set_heap_limit(context, kHeapLimitKiB);
        // The JIT stack starts at 32 KiB and may grow to 1 MiB; if it cannot be created, the
        // context keeps PCRE2's default JIT stack.
        stack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
        if (stack)
            pcre2_jit_stack_assign(context, nullptr, stack);
    }
    ~MatchSetup() {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
    }
};

pcre2_match_context* matchContext() {
    // Built on the first search in each thread and freed when that thread ends, so threads never
    // share a JIT stack.
    thread_local MatchSetup setup;
    return setup.context;
}

std::string errorText(int code) {
    PCRE2_UCHAR buffer[256];
    // A negative result means the code is unknown or the buffer too small; otherwise n is the
    // message length without the terminating zero.
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    if (n < 0)
        return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

} // namespace

std::string RegexError::Describe() const {
    return message + " at position " + std::to_string(offset);
}

std::unique_ptr<TriggerRegex> TriggerRegex::Compile(std::string_view pattern, bool caseSensitive,
                                                    RegexError* error) {
    // UCP: \w, \d and \b know the letters and digits of every language, as
    // the word patterns do.
    std::uint32_t options = PCRE2_UTF | PCRE2_UCP;
    if (!caseSensitive)
        options |= PCRE2_CASELESS;
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                         pattern.size(), options, &code, &offset, nullptr);
    if (!compiled) {
        if (error)
            *error = {errorText(code), static_cast<std::size_t>(offset)};
        return nullptr;
    }
    std::unique_ptr<TriggerRegex> regex(new TriggerRegex);
    regex->m_code = compiled;
    // Both modes: a search of an incomplete line asks for partial matches.
    regex->m_jit = pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD) == 0;
    // Sized from the pattern, so the ovector holds a pair for group 0 and for each of the m_groups
    // groups, which bounds Group's index check.
    regex->m_data = pcre2_match_data_create_from_pattern(compiled, nullptr);
    std::uint32_t captures = 0;
    pcre2_pattern_info(compiled, PCRE2_INFO_CAPTURECOUNT, &captures);
    regex->m_groups = static_cast<int>(captures);
    // Returning here destroys regex, whose destructor frees the compiled code.
    if (!regex->m_data)
        return nullptr;
    return regex;
}

std::optional<RegexError> TriggerRegex::Check(std::string_view pattern, bool caseSensitive) {
    RegexError error;
    if (Compile(pattern, caseSensitive, &error))
        return std::nullopt;
    return error;
}

TriggerRegex::~TriggerRegex() {
    pcre2_match_data_free(m_data);
    pcre2_code_free(m_code);
}

TriggerRegex::Outcome TriggerRegex::Search(std::string_view subject, std::size_t start,
                                           bool partial) {
    // Skipping the UTF check depends on the caller's promise of valid UTF-8.
    std::uint32_t options = PCRE2_NO_UTF_CHECK;
    if (partial)
        options |= PCRE2_PARTIAL_HARD;
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
    const int rc = m_jit ? pcre2_jit_match(m_code, text, subject.size(), start, options, m_data,
                                           matchContext())
                         : pcre2_match(m_code, text, subject.size(), start, options, m_data,
                                       matchContext());
    if (rc > 0)
        return Outcome::Match;
    // Only possible when partial is set, since PCRE2_PARTIAL_HARD is what allows it.
    if (rc == PCRE2_ERROR_PARTIAL)
        return Outcome::Partial;
    // No match, or a limit reached: either way nothing fires.
    return Outcome::None;
}

bool TriggerRegex::Group(int n, std::size_t& begin, std::size_t& end) const {
    if (n < 0 || n > m_groups)
        return false;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m_data);
    const PCRE2_SIZE b = ovector[2 * n];
    const PCRE2_SIZE e = ovector[2 * n + 1];
    // An unset pair marks a group that took no part in the match.
    if (b == PCRE2_UNSET || e == PCRE2_UNSET || e < b)
        return false;
    begin = b;
    end = e;
    return true;
}

int TriggerRegex::GroupNumber(std::string_view name) const {
    const std::string zeroTerminated(name);
    const int n = pcre2_substring_number_from_name(
        m_code, reinterpret_cast<PCRE2_SPTR>(zeroTerminated.c_str()));
    // Zero or a negative error (no such name, or a duplicate name) become -1, which appendGroup
    // rejects as invalid.
    return n > 0 ? n : -1;
}

bool ExpandRegexText(std::string_view text, const TriggerRegex& regex, std::string_view subject,
                     std::string& out) {
    out.clear();
    bool valid = true;
    auto appendGroup = [&](int n) {
        std::size_t b = 0, e = 0;
        if (n < 0 || n > regex.GroupCount()) {
            valid = false;
            return;
        }
        // A group that exists but took no part appends nothing and keeps the text valid.
        if (regex.Group(n, b, e))
            out.append(subject.substr(b, e - b));
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        // A single digit only: with group 1 matching "orc", "say %12" becomes "say orc2".
        if (i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            appendGroup(text[i + 1] - '0');
            i += 2;
            continue;
        }
        // "%{" with no closing brace falls through to the invalid case, and the brace is then
        // copied as plain text.
        if (i + 1 < text.size() && text[i + 1] == '{') {
            const std::size_t close = text.find('}', i + 2);
            if (close != std::string_view::npos) {
                appendGroup(regex.GroupNumber(text.substr(i + 2, close - i - 2)));
                i = close + 1;
                continue;
            }
        }
        // The lone % is dropped and the character after it is copied on the next pass, so "%x"
        // yields "x".
        valid = false;
        ++i;
    }
    return valid;
}
