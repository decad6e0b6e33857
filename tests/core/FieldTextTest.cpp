/*
 * Checks the field text conversions. IsUtf8 is tested at the encoding's edge cases. ShownText
 * shows valid UTF-8 as is and reads anything else entirely as Windows-1252, mapping undefined
 * bytes to distinct control characters. StoredText and StoredBoxText write back the original bytes
 * when the shown text is unchanged and the new text as UTF-8 otherwise. The box variants also turn
 * CR LF pairs into the line feeds a box shows, and an edited box's line feeds back into pairs.
 */
#include "TestBytes.h"

#include "editors/FieldText.h"

#include <gtest/gtest.h>

#include <set>

TEST(FieldText, Utf8Boundaries) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    // Overlong forms, surrogates, code points above U+10FFFF, F5 and FF leads, and stray or
    // truncated continuations are invalid, while NUL and DEL are valid.
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII with controls", Bytes{"a\r\n", 0x00, 0x7F}, true},
        {"U+0080", Bytes{0xC2, 0x80}, true},
        {"overlong two bytes", Bytes{0xC1, 0xBF}, false},
        {"U+0800", Bytes{0xE0, 0xA0, 0x80}, true},
        {"overlong three bytes", Bytes{0xE0, 0x9F, 0xBF}, false},
        {"U+D7FF", Bytes{0xED, 0x9F, 0xBF}, true},
        {"surrogate", Bytes{0xED, 0xA0, 0x80}, false},
        {"U+10000", Bytes{0xF0, 0x90, 0x80, 0x80}, true},
        {"overlong four bytes", Bytes{0xF0, 0x8F, 0xBF, 0xBF}, false},
        {"U+10FFFF", Bytes{0xF4, 0x8F, 0xBF, 0xBF}, true},
        {"above U+10FFFF", Bytes{0xF4, 0x90, 0x80, 0x80}, false},
        {"F5 lead", Bytes{0xF5, 0x80, 0x80, 0x80}, false},
        {"lone continuation", Bytes{"a", 0x80}, false},
        {"cut at the end", Bytes{"ab", 0xE2, 0x82}, false},
        {"ASCII where a continuation belongs", Bytes{0xE2, 0x82, "A"}, false},
        {"FF", Bytes{0xFF}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsUtf8(c.bytes), c.valid);
    }
}

TEST(FieldText, ShownAsUtf8OrWindows1252) {
    struct Case {
        const char* name;
        std::string stored;
        std::string shown; // UTF-8
    };
    const Case cases[] = {
        {"ASCII", "kill orc", "kill orc"},
        {"valid UTF-8 as it is", "h\xC3\xA9llo \xE2\x80\x94 \xD0\x9F \xE4\xBD\xA0 \xF0\x9F\x98\x80",
         "h\xC3\xA9llo \xE2\x80\x94 \xD0\x9F \xE4\xBD\xA0 \xF0\x9F\x98\x80"},
        {"Latin-1 range of Windows-1252", Bytes{"Caf", 0xE9, " ", 0xA0, 0xFF},
         "Caf\xC3\xA9 \xC2\xA0\xC3\xBF"},
        // Not Latin-1: 0x80-0x9F are printable characters of the code page.
        {"0x80 euro", Bytes{0x80}, "\xE2\x82\xAC"},
        {"0x82 low quote", Bytes{0x82}, "\xE2\x80\x9A"},
        {"0x83 florin", Bytes{0x83}, "\xC6\x92"},
        {"0x85 ellipsis", Bytes{0x85}, "\xE2\x80\xA6"},
        {"0x93 0x94 quotes", Bytes{0x93, "hi", 0x94}, "\xE2\x80\x9Chi\xE2\x80\x9D"},
        {"0x96 0x97 dashes", Bytes{0x96, 0x97}, "\xE2\x80\x93\xE2\x80\x94"},
        {"0x9F Y diaeresis", Bytes{0x9F}, "\xC5\xB8"},
        {"undefined bytes as controls", Bytes{0x81, 0x8D, 0x8F, 0x90, 0x9D},
         "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        // One invalid byte makes the whole field Windows-1252, the valid pair
        // before it included.
        {"mixed", Bytes{0xC3, 0xA9, "-", 0xE9}, "\xC3\x83\xC2\xA9-\xC3\xA9"},
        {"overlong slash", Bytes{0xC0, 0xAF}, "\xC3\x80\xC2\xAF"},
        {"surrogate bytes", Bytes{0xED, 0xA0, 0x80}, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"NUL kept", Bytes{"a", 0x00, 0xE9}, Bytes{"a", 0x00, 0xC3, 0xA9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(ShownText(c.stored)), Hex(c.shown));
        // Whatever bytes were stored, the shown text is always valid UTF-8.
        EXPECT_TRUE(IsUtf8(ShownText(c.stored)));
    }
}

TEST(FieldText, EveryByteShowsAsItsOwnCharacterAndComesBackUntouched) {
    std::set<std::string> shown;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string stored(1, static_cast<char>(b));
        // The set counts distinct shown forms, one per byte.
        shown.insert(ShownText(stored));
        // Handing back the unchanged shown text must return the original byte.
        EXPECT_EQ(StoredText(stored, ShownText(stored)), stored);
    }
    // Distinct characters: no two bytes look alike, the undefined ones
    // included.
    EXPECT_EQ(shown.size(), 256u);
}

TEST(FieldText, EditedFieldsAreStoredAsUtf8UntouchedOnesKeepTheirBytes) {
    struct Case {
        const char* name;
        std::string stored;
        std::string shownNow;
        std::string expected;
    };
    const std::string windows = Bytes{"Caf", 0xE9, " ", 0x80, 0x81};
    const std::string windowsShown = "Caf\xC3\xA9 \xE2\x82\xAC\xC2\x81";
    // Emptying a field stores the empty text rather than the old bytes.
    const Case cases[] = {
        {"Windows-1252 untouched", windows, windowsShown, windows},
        {"Windows-1252 edited", windows, windowsShown + "!", windowsShown + "!"},
        {"UTF-8 untouched", "\xD0\x9F", "\xD0\x9F", "\xD0\x9F"},
        {"UTF-8 edited", "\xD0\x9F", "\xD0\x9F\xD0\xB8", "\xD0\x9F\xD0\xB8"},
        {"emptied", windows, "", ""},
        {"typed into an empty field", "", "\xE2\x9C\x93", "\xE2\x9C\x93"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(StoredText(c.stored, c.shownNow)), Hex(c.expected));
    }
    // A widget may give back a text that differs from what it was handed;
    // what it gave back is then the measure of "untouched".
    EXPECT_EQ(StoredText(windows, "as given back", "as given back"), windows);
    // Against the text the widget gave back, any difference counts as an edit and stores the new
    // text.
    EXPECT_EQ(StoredText(windows, "as given back", "changed"), "changed");
}

TEST(FieldText, BoxesShowLineFeedsAndKeepUntouchedLineBreaks) {
    struct Case {
        const char* name;
        std::string stored;
        std::string shownNow; // empty: untouched
        std::string expected;
    };
    const Case cases[] = {
        {"pairs untouched", Bytes{"say h", 0xE9, "llo\r\nbow"}, "", Bytes{"say h", 0xE9, "llo\r\nbow"}},
        // A bare line feed written by another program survives an untouched
        // box; only an edit brings the stored pairs.
        {"bare line feed untouched", "one\ntwo", "", "one\ntwo"},
        {"bare line feed edited", "one\ntwo", "one\ntwo\nthree", "one\r\ntwo\r\nthree"},
        {"Windows-1252 edited", Bytes{0x93, "x", 0x94, "\r\ny"}, "\xE2\x80\x9Cx\xE2\x80\x9D\ny!",
         "\xE2\x80\x9Cx\xE2\x80\x9D\r\ny!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = ShownBoxText(c.stored);
        // A box never shows a CR; pairs are shown as single line feeds.
        EXPECT_EQ(before.find('\r'), std::string::npos);
        // An empty shownNow stands for an untouched box, so the box still holds before.
        const std::string now = c.shownNow.empty() ? before : c.shownNow;
        EXPECT_EQ(Hex(StoredBoxText(c.stored, before, now)), Hex(c.expected));
    }
}
