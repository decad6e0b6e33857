/*
 * Checks the frame window's command tables: the menu bars with and without a world window, the
 * toolbar order and icons, the Alt letters, the status-bar prompts, the enabled and checked rules
 * for each FrameState, and the world bar and date and time pane texts. Each test reads the tables
 * through WorldWindowMenus, NoWindowMenus, ToolbarLayout, InfoOf and StateOf and compares them
 * with literal lists, so a change to a menu's text or order has to be made here too. Texts and
 * Mnemonic turn items into plain strings and letters for those comparisons. Only the date test
 * touches process state, the TZ variable and the locale, and it restores both.
 */
#include "shell/FrameCommands.h"
#include "shell/FrameTexts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Flattens a menu's items into their texts, writing "-" for each separator (an item whose id is
// Command::None), so a whole menu compares as one vector of strings.
std::vector<std::string> Texts(std::span<const MenuItem> items) {
    std::vector<std::string> out;
    for (const MenuItem& i : items)
        out.emplace_back(i.id == Command::None ? "-" : std::string(i.text));
    return out;
}

TEST(FrameCommandsTest, MenusWithWorldWindows) {
    const auto menus = WorldWindowMenus();
    // ASSERT rather than EXPECT because the loop below indexes expected by menus.size(); a longer
    // bar would read past the seven expected entries.
    ASSERT_EQ(menus.size(), 7u);
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"&File",
         {"&Import Sound Pack", "&Export Sound Pack", "-", "&Logging", "Paste &File...",
          "Save Scroll-&back...", "-", "&Connect...", "&Disconnect", "-", "E&xit"}},
        {"&Edit", {"&Aliases...", "&Macros...", "&Triggers...", "T&imers...", "&Variables...", "-",
                   "&Worlds...", "-", "&Find..."}},
        {"&View", {"&Connected World Window", "&Macro Window", "&Status Bar", "&Toolbar", "-",
                   "&Game Data Bar", "Game &Data...", "Ma&p..."}},
        {"Wo&rld", {"&Server Information..."}},
        {"&Options",
         {"Co&lor...", "&Font...", "Screen &Wrap...", "&Sound settings...",
          "Scroll-&back...", "-", "&Command Stacking", "Local &Echo", "S&peed walk...", "T&imers", "-", "Character Se&t...",
          "Show Telnet &Negotiation", "Screen &Reader", "Speec&h..."}},
        {"&Window", {"&New Window", "&Cascade", "&Tile", "&Arrange Icons", "&Pause"}},
        {"&Help", {"&Contents", "&About Tarn32..."}},
    };
    for (std::size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i].title, expected[i].first);
        // The streamed title names the failing menu, since the vectors alone do not say which menu
        // they came from.
        EXPECT_EQ(Texts(menus[i].items), expected[i].second) << expected[i].first;
    }
}

TEST(FrameCommandsTest, MenusWithoutWorldWindows) {
    const auto menus = NoWindowMenus();
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(Texts(menus[0].items),
              (std::vector<std::string>{"Edit &Trigger List", "Edit &World list", "-", "E&xit"}));
    EXPECT_EQ(Texts(menus[1].items),
              (std::vector<std::string>{"&Toolbar", "&Status Bar", "&Macro Window"}));
    EXPECT_EQ(Texts(menus[2].items), std::vector<std::string>{"&New"});
    EXPECT_EQ(Texts(menus[3].items), std::vector<std::string>{"&About Tarn32..."});
    // The trigger item belongs to the world window, which is not there.
    EXPECT_FALSE(StateOf(menus[0].items[0].id, FrameState{}).enabled);
}

// Separators in the layout are Command::None; they are written as "|" so the expected list shows
// where each group of buttons ends.
TEST(FrameCommandsTest, ToolbarHasFourteenButtonsAndSevenSeparators) {
    std::vector<std::string> tips;
    for (Command c : ToolbarLayout())
        tips.emplace_back(c == Command::None ? "|" : std::string(InfoOf(c).tooltip));
    EXPECT_EQ(tips, (std::vector<std::string>{"Connect",
                                              "Disconnect",
                                              "|",
                                              "Toggle Pause",
                                              "|",
                                              "New Window",
                                              "|",
                                              "Edit world list",
                                              "|",
                                              "Screen Wrap",
                                              "Change Font",
                                              "Colors / Ansi",
                                              "|",
                                              "Edit Aliases",
                                              "Edit Macros",
                                              "Edit Triggers",
                                              "|",
                                              "Sounds Settings",
                                              "Toggle Logging to Disk",
                                              "|",
                                              "About TARN"}));
    // A set of icon names: 14 entries means the 14 buttons each have a different icon, since any
    // two sharing one would leave fewer than 14.
    std::set<std::string> icons;
    for (Command c : ToolbarLayout())
        if (c != Command::None)
            icons.insert(std::string(InfoOf(c).icon));
    EXPECT_EQ(icons.size(), 14u);
    // No button may have an empty icon name, which would otherwise count as one more distinct
    // entry.
    EXPECT_EQ(icons.count(""), 0u);
}

// The letter Alt or the open menu takes for a text, lower case; 0 for none.
char Mnemonic(std::string_view text) {
    // The loop stops one short of the end because a trailing '&' has no letter after it; "E&xit"
    // gives 'x' and "Save Scroll-&back..." gives 'b'.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        // "&&" stands for a literal ampersand: i is moved onto the second '&' so the loop's own
        // ++i steps past it. "A&&B" thus finds no letter and returns 0.
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // tolower is given an unsigned char because a negative char value is undefined for it.
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// Every entry of a menu, and every menu of the bar, has a letter of its own:
// two on one letter make the key only move between them.
TEST(FrameCommandsTest, EveryMenuEntryHasALetterOfItsOwn) {
    // Each bar is checked on its own, so the same letter may appear in both bars.
    for (auto menus : {NoWindowMenus(), WorldWindowMenus()}) {
        std::set<char> titles;
        for (const MenuDef& m : menus) {
            const char title = Mnemonic(m.title);
            EXPECT_NE(title, 0) << m.title;
            // insert().second is false when an earlier title already took the letter.
            EXPECT_TRUE(titles.insert(title).second) << m.title;
            std::set<char> letters;
            for (const MenuItem& i : m.items) {
                // Separators have no text and need no letter.
                if (i.id == Command::None)
                    continue;
                const char letter = Mnemonic(i.text);
                EXPECT_NE(letter, 0) << i.text;
                EXPECT_TRUE(letters.insert(letter).second) << m.title << ": " << i.text;
            }
        }
    }
}

TEST(FrameCommandsTest, EveryMenuCommandHasAPrompt) {
    for (auto menus : {NoWindowMenus(), WorldWindowMenus()}) {
        for (const MenuDef& m : menus) {
            for (const MenuItem& i : m.items) {
                if (i.id != Command::None) {
                    // Every real menu item needs a non-empty prompt from InfoOf, in either bar.
                    EXPECT_FALSE(InfoOf(i.id).prompt.empty()) << i.text;
                }
            }
        }
    }
    EXPECT_EQ(InfoOf(Command::Macros).prompt,
              "Edit the list of Macros associated with the active world");
    // The help opens in a window of the program's own, by its title.
    EXPECT_NE(InfoOf(Command::Contents).prompt.find("Tarn32 Help window"), std::string::npos);
}

// Four states, each one step on from the last: none has no world window, idle has a window but no
// current world, connected has a current world, and busy also turns on every toggle.
TEST(FrameCommandsTest, EnabledAndCheckedRules) {
    FrameState none;
    FrameState idle;
    idle.hasWorldWindow = true;
    // Copying keeps each state equal to the one before except for the fields set after it.
    FrameState connected = idle;
    connected.hasCurrentWorld = true;
    FrameState busy = connected;
    busy.logging = busy.paused = busy.localEcho = true;
    busy.macroBarShown = busy.worldBarShown = busy.toolbarShown = busy.statusBarShown = true;
    busy.timersRunning = true;

    struct Case {
        Command id;
        bool enabledNone, enabledIdle, enabledConnected;
    };
    // Each row gives the expected enabled flag in none, idle and connected. Connect is enabled
    // only in idle and Disconnect only in connected, so the two are never enabled together in
    // these states; NewWindow, Exit and the like are enabled even without a window.
    const Case cases[] = {
        {Command::Connect, false, true, false},   {Command::Disconnect, false, false, true},
        {Command::Triggers, false, false, true},  {Command::Aliases, false, false, true},
        {Command::Macros, false, false, true},    {Command::Logging, false, true, true},
        {Command::PasteFile, false, true, true},  {Command::Pause, false, true, true},
        {Command::ImportPack, false, true, true}, {Command::SpeedWalk, false, true, true},
        {Command::Tile, false, true, true},       {Command::NewWindow, true, true, true},
        {Command::WorldList, true, true, true},   {Command::Font, true, true, true},
        {Command::About, true, true, true},       {Command::Exit, true, true, true},
        {Command::MacroWindow, true, true, true}, {Command::LocalEcho, true, true, true},
        {Command::Timers, false, false, true},    {Command::Variables, false, false, true},
        {Command::TimersRunning, true, true, true},
    };
    for (const Case& c : cases) {
        // Command has no printer, so its number identifies the failing row.
        EXPECT_EQ(StateOf(c.id, none).enabled, c.enabledNone) << static_cast<int>(c.id);
        EXPECT_EQ(StateOf(c.id, idle).enabled, c.enabledIdle) << static_cast<int>(c.id);
        EXPECT_EQ(StateOf(c.id, connected).enabled, c.enabledConnected) << static_cast<int>(c.id);
    }

    // Each of these is checkable, unchecked in connected where every toggle is false, and checked
    // in busy where every toggle is true.
    const Command checkable[] = {Command::Logging,     Command::Pause,       Command::LocalEcho,
                                 Command::MacroWindow, Command::WorldWindow, Command::Toolbar,
                                 Command::StatusBar, Command::TimersRunning};
    for (Command id : checkable) {
        EXPECT_TRUE(StateOf(id, connected).checkable);
        EXPECT_FALSE(StateOf(id, connected).checked) << static_cast<int>(id);
        EXPECT_TRUE(StateOf(id, busy).checked) << static_cast<int>(id);
    }
    // CommandStacking stays uncheckable even with every flag on.
    EXPECT_FALSE(StateOf(Command::CommandStacking, busy).checkable);
}

TEST(FrameTextsTest, WorldBarEntries) {
    // The first argument chooses the mark: 0 gives a leading space, while 1 and -1 both give '*'.
    EXPECT_EQ(WorldBarEntry(0, "Not Connected"), " Not Connected");
    EXPECT_EQ(WorldBarEntry(1, "Dragon Realms"), "*Dragon Realms");
    EXPECT_EQ(WorldBarEntry(-1, "Not Connected"), "*Not Connected");
}

TEST(FrameTextsTest, DateAndTimeUseTheCFormatsWhateverTheLocale) {
    // Whatever locale the process runs in, the panes use the C formats.
    std::setlocale(LC_ALL, "");
    // The value is copied to a string before setenv, which may invalidate the pointer getenv
    // returned.
    const char* oldTz = std::getenv("TZ");
    const std::string savedTz = oldTz ? oldTz : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    const std::time_t when = 1781582121; // 2026-06-16 03:55:21 UTC
    // Month, day, then a two-digit year, each zero-padded.
    EXPECT_EQ(DatePaneText(when), "06/16/26");
    // 24-hour clock with seconds, zero-padded.
    EXPECT_EQ(TimePaneText(when), "03:55:21");
    // Restores the zone the process had, or removes TZ if it had none, so later tests see the same
    // local time; tzset makes the change take effect.
    if (oldTz)
        ::setenv("TZ", savedTz.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    std::setlocale(LC_ALL, "C");
    // A live time can only be checked by shape; the seconds field allows 60 so a leap second
    // passes.
    EXPECT_TRUE(std::regex_match(TimePaneText(std::time(nullptr)),
                                 std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")));
}

} // namespace
