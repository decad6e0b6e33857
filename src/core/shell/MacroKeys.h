#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

class CMacroArray;
class CMudDoc;
class CWorld;

// The function-key macros of the active world: the macro bar's captions and
// what a key or button sends.

inline constexpr int kMacroKeys = 10;
// A button shows this many characters of its macro's text.
inline constexpr std::size_t kMacroCaptionLength = 12;

// "F1".."F10" for 1..10.
std::string MacroKeyName(int n);

// The macro set of a world window's current world; null when the window has
// no current world or the set is not in the document.
CMacroArray* ActiveMacroSet(const CMudDoc* doc, const CWorld* world);

// The ten captions, one per key: the first 12 characters of the macro's
// text, or empty for a key the set has no macro for.
std::array<std::string, kMacroKeys> MacroCaptions(const CMacroArray& set);

// Replaces each backslash followed by the letter n with a carriage return
// and a line feed.
void ExpandMacroLineBreaks(std::string& text);

// What SendMacro sends for a key: the macro's text after its "\n" sequences
// became line breaks, or nothing when there is no current world, no set or
// no such macro. The line breaks are written into the macro itself, so the
// stored text keeps them and is saved with the world list.
std::optional<std::string> TakeMacroCommand(const CMudDoc* doc, const CWorld* world,
                                            std::string_view key);
