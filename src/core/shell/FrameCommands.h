#pragma once

#include <span>
#include <string_view>

// The commands of the main frame's menus and toolbar, with the texts the
// status bar and the tooltips show, the two menus, the toolbar's order and
// the rules for which items are enabled and checked.

enum class Command {
    None, // a separator in a menu or on the toolbar
    Connect,
    Disconnect,
    Logging,
    PasteFile,
    Pause,
    Triggers,
    Aliases,
    Macros,
    ImportPack,
    ExportPack,
    SpeedWalk,
    CommandStacking,
    NewWindow,
    WorldList,
    Font,
    Color,
    SoundSettings,
    ScreenWrap,
    LocalEcho,
    CharacterSet,
    TelnetNegotiation,
    ScreenReader,
    SpeechSettings,
    ServerInfo,
    Find,
    SaveScrollback,
    Scrollback,
    Contents,
    About,
    MacroWindow,
    WorldWindow,
    Toolbar,
    StatusBar,
    GameDataBar,
    GameData,
    Timers,
    TimersRunning,
    Variables,
    Map,
    Cascade,
    Tile,
    ArrangeIcons,
    Exit,
};

struct CommandInfo {
    Command id;
    std::string_view prompt;  // the message pane while the item is under the pointer
    std::string_view tooltip; // empty: the command has no toolbar button
    std::string_view icon;    // the toolbar icon's name; empty without a button
};

// Every command but None.
std::span<const CommandInfo> AllCommands();
const CommandInfo& InfoOf(Command id);

struct MenuItem {
    Command id; // None: a separator
    std::string_view text;
};
struct MenuDef {
    std::string_view title;
    std::span<const MenuItem> items;
};

// The menus while no world window exists, and while at least one does.
std::span<const MenuDef> NoWindowMenus();
std::span<const MenuDef> WorldWindowMenus();

// The toolbar's places from left to right; None is a separator.
std::span<const Command> ToolbarLayout();

// What the enabled and checked rules look at.
struct FrameState {
    bool hasWorldWindow = false;  // there is an active world window
    bool hasCurrentWorld = false; // ... and it is connecting or connected
    bool logging = false;         // ... and it is logging
    bool paused = false;          // ... and it is paused
    bool localEcho = false;
    bool showTelnet = false;
    bool screenReader = false;
    bool macroBarShown = false;
    bool worldBarShown = false;
    bool toolbarShown = false;
    bool statusBarShown = false;
    bool gameDataBarShown = false;
    bool timersRunning = false;
};

struct CommandState {
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
};

CommandState StateOf(Command id, const FrameState& state);
