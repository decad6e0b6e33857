#pragma once

#include "keychain/SecretText.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A world's connect text names its password with a placeholder, so the world
// list file keeps "connect bob @{password}" and the password itself stays in
// the keychain.
inline constexpr std::string_view kPasswordPlaceholder = "@{password}";
// What is shown and logged wherever the password would stand.
inline constexpr std::string_view kPasswordMask = "********";

// The connect text needs a password.
bool NamesPassword(std::string_view connectText);

// A connect text as the player may see it or a file may keep it: every
// placeholder shows as the mask. Every place that shows or logs a connect
// text, or its echo, goes through this.
std::string MaskPassword(std::string_view connectText);

// The way back from MaskPassword for a text known to have been masked
// (the world list as JSON): every mask becomes the placeholder again.
std::string UnmaskPassword(std::string_view maskedText);

// The text to send: every placeholder replaced by the password, in one pass.
// The password's own bytes are never read for placeholders, and nothing else
// in the text is filled in.
SecretText FillPassword(std::string_view connectText, std::string_view password);

// What a connect with a world's connect text sends and what it shows (and
// logs) of it.
struct ConnectTextOut {
    SecretText sent;
    std::string shown;
};
ConnectTextOut PrepareConnectText(std::string_view connectText, std::string_view password);

// Words of a connect text are runs of characters other than spaces, tabs and
// line breaks; they are counted from 0.
int CountWords(std::string_view text);
// The number of the word at or just before the character position, or -1
// when no word starts before it.
int WordAtOffset(std::string_view text, std::size_t offset);

// Moves one word of a connect text to the keychain: the text that keeps the
// placeholder in its place, and the word. `word` counts from 0; -1 is the
// last word.
struct MovedPassword {
    std::string connectText;
    SecretText password;
};
enum class MoveRefusal { NoWord, AlreadyNamed };
struct MoveOutcome {
    std::optional<MovedPassword> moved;
    MoveRefusal refusal = MoveRefusal::NoWord;
};
MoveOutcome MoveWordToKeychain(std::string_view connectText, int word);
// The player's reason for a refusal.
std::string MoveRefusalText(MoveRefusal refusal);
