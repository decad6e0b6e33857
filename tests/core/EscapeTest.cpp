/*
 * Tests EscapeLength, which measures the escape sequence or single character at the start of a
 * text, and StripEscapes, which copies text with escape sequences removed. StripEscapes first
 * skips a count of plain characters and then copies up to a maximum. The cases show the grammar:
 * ESC plus one listed character is 2 bytes, and ESC # 3 or 8 and ESC ( or ) with B or 0 are 3
 * bytes. ESC [ takes numbers of one or two digits separated by single semicolons, with one leading
 * semicolon allowed, before a listed final letter. Anything else, including a sequence cut off by
 * the end, measures 1, so the ESC is treated as a plain byte.
 */
#include "display/Escape.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>

namespace {

struct LengthCase {
    const char* name;
    std::string text;
    std::size_t length;
};

// gtest finds this overload by argument-dependent lookup and prints the case name in place of the
// struct's bytes.
void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Esc(const std::string& rest) {
    return "\x1b" + rest;
}

class EscapeLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(EscapeLengthTest, MeasuresTheSequenceAtTheStart) {
    const auto& c = GetParam();
    EXPECT_EQ(EscapeLength(c.text), c.length) << c.name;
}

// A malformed or cut-off sequence never measures its partial length; it falls back to 1. Empty
// text is the one case that measures 0.
INSTANTIATE_TEST_SUITE_P(
    Grammar, EscapeLengthTest,
    ::testing::Values(
        LengthCase{"end of text", "", 0}, LengthCase{"plain character", "ab", 1},
        LengthCase{"control character", "\r", 1}, LengthCase{"high byte", "\xff", 1},
        LengthCase{"lone ESC at the end", Esc(""), 1}, LengthCase{"ESC c reset", Esc("cX"), 2},
        LengthCase{"ESC 7 save", Esc("7"), 2}, LengthCase{"ESC < ", Esc("<"), 2},
        LengthCase{"ESC = keypad", Esc("="), 2}, LengthCase{"ESC E is not listed", Esc("E"), 1},
        LengthCase{"ESC before a letter", Esc("x"), 1}, LengthCase{"ESC # 3", Esc("#3"), 3},
        LengthCase{"ESC # 8", Esc("#8"), 3}, LengthCase{"ESC # 9", Esc("#9"), 1},
        LengthCase{"ESC # 2", Esc("#2"), 1}, LengthCase{"ESC # cut off", Esc("#"), 1},
        LengthCase{"ESC ( B", Esc("(B"), 3}, LengthCase{"ESC ) 0", Esc(")0"), 3},
        LengthCase{"ESC ( C", Esc("(C"), 1}, LengthCase{"ESC ( cut off", Esc("("), 1},
        LengthCase{"ESC [ K", Esc("[Kx"), 3}, LengthCase{"ESC [ J", Esc("[J"), 3},
        LengthCase{"ESC [ m", Esc("[m"), 3}, LengthCase{"ESC [ cut off", Esc("["), 1},
        LengthCase{"one parameter", Esc("[1m"), 4}, LengthCase{"bold red", Esc("[1;31mred"), 7},
        LengthCase{"leading separator", Esc("[;1m"), 5}, LengthCase{"clear screen", Esc("[2J"), 4},
        LengthCase{"cursor position", Esc("[10;20H"), 8},
        LengthCase{"erase to start", Esc("[1K"), 4}, LengthCase{"three digits", Esc("[100m"), 1},
        LengthCase{"two leading separators", Esc("[;;1m"), 1},
        LengthCase{"separator without number", Esc("[;m"), 1},
        LengthCase{"trailing separator", Esc("[1;m"), 1},
        LengthCase{"double separator", Esc("[1;;2m"), 1},
        LengthCase{"unlisted final", Esc("[5E"), 1},
        LengthCase{"cut off after digits", Esc("[31"), 1},
        LengthCase{"cut off after separator", Esc("[1;"), 1},
        LengthCase{"ESC [ then a letter", Esc("[x"), 1}));

// ESC [ 1 2 ; 3 is 6 bytes, so a listed final makes 7; an unlisted one leaves the lone ESC at 1.
TEST(EscapeLength, AcceptsEveryListedFinalAfterParameters) {
    for (char final : std::string("rmABCDRnHfsuJkKycqg"))
        EXPECT_EQ(EscapeLength(Esc("[12;3") + final), 7u) << final;
    for (char final : std::string("EGLMPSTXZaxz@`"))
        EXPECT_EQ(EscapeLength(Esc("[12;3") + final), 1u) << final;
}

TEST(EscapeLength, AcceptsEveryListedTwoCharacterSequence) {
    for (char second : std::string("c78ABCDFGHIJKMZ=>12<"))
        EXPECT_EQ(EscapeLength(Esc(std::string(1, second))), 2u) << second;
}

struct StripCase {
    const char* name;
    std::string src;
    std::size_t skip;
    std::size_t max;
    std::string expected;
};

void PrintTo(const StripCase& c, std::ostream* os) {
    *os << c.name;
}

class StripEscapesTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripEscapesTest, CopiesThePlainCharacters) {
    const auto& c = GetParam();
    // Guard bytes after the destination's max + 1 must stay untouched.
    std::string dest(c.max + 1 + 8, '#');
    std::size_t n = StripEscapes(dest.data(), c.src, c.skip, c.max);
    EXPECT_EQ(n, c.expected.size()) << c.name;
    EXPECT_EQ(std::string(dest.data(), n), c.expected) << c.name;
    // A NUL is written right after the copied characters.
    EXPECT_EQ(dest[n], '\0') << c.name;
    EXPECT_EQ(dest.substr(c.max + 1), std::string(8, '#')) << c.name;
    // The string-returning overload must give the same text as the buffer form.
    EXPECT_EQ(StripEscapes(c.src, c.skip, c.max), c.expected) << c.name;
}

// Skip counts only plain characters, never sequence bytes, and stops before a line feed. After
// skipping, exactly one space is dropped, and max likewise counts only copied characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripEscapesTest,
    ::testing::Values(StripCase{"colour sequences go", "a\x1b[1;31mb\x1b[0m", 0, 100, "ab"},
                      StripCase{"other sequences go",
                                "\x1b[2Ja\x1b"
                                "7b\x1b(Bc",
                                0, 100, "abc"},
                      StripCase{"controls and high bytes stay",
                                "a\r\n\t\x07\x80\xff"
                                "b",
                                0, 100,
                                "a\r\n\t\x07\x80\xff"
                                "b"},
                      StripCase{"lone ESC stays", "a\x1bx\x1b[100m", 0, 100, "a\x1bx\x1b[100m"},
                      StripCase{"skip then one space", "hello world", 5, 100, "world"},
                      StripCase{"only one space is skipped", "ab  cd", 2, 100, " cd"},
                      StripCase{"skip 0 keeps a leading space", " x", 0, 100, " x"},
                      StripCase{"skip stops at a line feed", "ab\ncd", 5, 100, "\ncd"},
                      StripCase{"skip passes over sequences", "a\x1b[1mbc", 2, 100, "c"},
                      StripCase{"skip beyond the end", "abc", 10, 100, ""},
                      StripCase{"max limits the copy", "abcdef", 0, 3, "abc"},
                      StripCase{"sequences do not count against max", "\x1b[1ma\x1b[0mbc", 0, 2,
                                "ab"},
                      StripCase{"skip and max together", "0123456789", 3, 4, "3456"},
                      StripCase{"empty", "", 0, 10, ""},
                      // Text between sequences is copied in stretches; these
                      // are where a stretch ends.
                      StripCase{"max cuts a stretch before a sequence", "abcdef\x1b[1mgh", 0, 4,
                                "abcd"},
                      StripCase{"max ends exactly at a sequence", "abcd\x1b[1mgh", 0, 4, "abcd"},
                      StripCase{"only sequences", "\x1b[0m\x1b[1;31m\x1b[2J", 0, 10, ""},
                      StripCase{"ESC as the last byte stays", "abc\x1b", 0, 10, "abc\x1b"},
                      StripCase{"sequence cut by the end stays", "ab\x1b[3", 0, 10, "ab\x1b[3"},
                      StripCase{"zero bytes are copied", std::string("a\0\x1b[0mb", 7), 0, 10,
                                std::string("a\0b", 3)}));

} // namespace
