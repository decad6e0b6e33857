/*
 * Small rules the editors share. Names are ordered case-blind with a byte tie-break. A list line
 * is matched to its item, and an item is removed from a CSelArray by pointer. Line breaks are
 * converted between stored CR LF pairs and edited line feeds. A port field is checked and read.
 */
#include "editors/EditorText.h"

#include <algorithm>

// "abc" before "ABD" (C < D); "ab" before "ABC" (shorter); "Ab" before "ab", since their upper
// cases match and 'A' is the smaller byte.
bool ListLess(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Only names of equal length that match ignoring case reach this line.
    return a < b;
}

std::vector<std::string> SortedForList(std::vector<std::string> names) {
    // stable_sort keeps names that are exactly equal in the order they came.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return ListLess(a, b); });
    return names;
}

std::vector<std::string> SortedNames(const CSelArray& set) {
    std::vector<std::string> names;
    // Empty slots of the set are skipped.
    for (int i = 0; i < set.GetCount(); ++i)
        if (set.GetAt(i))
            names.push_back(set.GetAt(i)->GetName());
    return SortedForList(std::move(names));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && NamesEqual(text.substr(0, prefix.size()), prefix);
}

CSelectable* FindForSelection(const CSelArray& set, std::string_view name) {
    // An exact match is looked for first; only when none exists does the lookup fall to
    // FindByName.
    for (const auto& item : set.Items())
        if (item && item->GetName() == name)
            return item.get();
    return set.FindByName(name);
}

bool RemoveItem(CSelArray& set, const CSelectable* item) {
    for (int i = 0; i < set.GetCount(); ++i) {
        // Compares pointers, so another item with the same name is left alone; only the first slot
        // holding the item goes.
        if (set.GetAt(i) == item) {
            set.RemoveAt(i);
            return true;
        }
    }
    return false;
}

std::string ToStoredLineBreaks(std::string_view edited) {
    std::string out;
    out.reserve(edited.size());
    for (std::size_t i = 0; i < edited.size(); ++i) {
        // A lone "\n" gets a '\r' put before it, while "\r\n" is left as it is: "a\nb\r\nc"
        // becomes "a\r\nb\r\nc".
        if (edited[i] == '\n' && (i == 0 || edited[i - 1] != '\r'))
            out += '\r';
        out += edited[i];
    }
    return out;
}

std::string ToEditLineBreaks(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Only a '\r' directly followed by '\n' is dropped; a lone '\r' is kept.
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n')
            continue;
        out += stored[i];
    }
    return out;
}

std::optional<std::uint16_t> ParsePort(std::string_view text, std::string& refusal) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
        refusal = "Please enter a positive integer.";
        return std::nullopt;
    }
    // Long digit strings saturate rather than overflow; they are out of range
    // all the same.
    unsigned long value = 0;
    // Stops once past 65535, so "99999999999" stops at 99999 and is refused; "0000" gives 0 and is
    // refused too; " 80 " gives 80.
    for (char c : text) {
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535)
            break;
    }
    if (value < 1 || value > 65535) {
        refusal = "Please enter an integer between 1 and 65535.";
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}
