/*
 * Holds the constant tables behind the main frame: one entry per command with its status prompt,
 * tooltip and icon, the two menu bars, and the toolbar order. StateOf turns a FrameState snapshot
 * into enabled and checked flags. The accessors return spans over namespace-scope constexpr
 * arrays. Those arrays last for the whole program, so a caller may keep the spans and the
 * string_views inside them. Nothing here changes after start-up, and StateOf reads only its
 * arguments.
 */
#include "shell/FrameCommands.h"

#include <array>

namespace {

using C = Command;

// The fields are, in order, id, prompt, tooltip and icon. AllCommands returns entries in this
// order. InfoOf returns the first entry with a matching id, so a repeated id would make every
// later entry with that id unreachable.
constexpr std::array kCommands = {
    CommandInfo{C::Connect, "Connect to a Mud server", "Connect", "connect"},
    CommandInfo{C::Disconnect, "Disconnect from the currently active Mud server.", "Disconnect",
                "disconnect"},
    CommandInfo{C::Logging, "Turn On / Off Disk Logging.", "Toggle Logging to Disk", "logging"},
    CommandInfo{C::PasteFile, "Select a file, and paste it to the mud.", "Paste File", ""},
    CommandInfo{C::Pause, "Pause the window, stopping receiving from the mud server",
                "Toggle Pause", "pause"},
    CommandInfo{C::Triggers, "Edit the list of Triggers associated with the active world",
                "Edit Triggers", "triggers"},
    CommandInfo{C::Aliases, "Edit the list of Aliases associated with the active world",
                "Edit Aliases", "aliases"},
    CommandInfo{C::Macros, "Edit the list of Macros associated with the active world",
                "Edit Macros", "macros"},
    CommandInfo{C::ImportPack, "Import a Trigger/Sound pack from a *.tpk file.", "", ""},
    CommandInfo{C::ExportPack,
                "Export a Trigger/Sound pack to a *.tpk file, so you can upload it to a FTP site",
                "", ""},
    CommandInfo{C::SpeedWalk, "Enable / Disable speed walk, and set speed walk prefix", "", ""},
    CommandInfo{C::CommandStacking, "Enable / disable using the ';' character to stack commands",
                "", ""},
    CommandInfo{C::NewWindow, "Opens a new window", "New Window", "new-window"},
    CommandInfo{C::WorldList, "Edit the list of worlds.", "Edit world list", "world-list"},
    CommandInfo{C::Font, "Change the font for all windows", "Change Font", "font"},
    CommandInfo{C::Color, "Change the foreground/background color and toggle ANSI support",
                "Colors / Ansi", "color"},
    CommandInfo{C::SoundSettings, "Options for controlling when TARN makes sounds",
                "Sounds Settings", "sound-settings"},
    CommandInfo{C::ScreenWrap, "Change wrapping options for all windows", "Screen Wrap",
                "screen-wrap"},
    CommandInfo{C::LocalEcho,
                "If this option is checked, all text sent to the mud will be echoed to the "
                "output window.",
                "Local Echo", ""},
    CommandInfo{C::CharacterSet,
                "Choose how text from the server is read and how typed text is sent", "", ""},
    CommandInfo{C::TelnetNegotiation,
                "Show each telnet command received and sent as a status line in the window", "",
                ""},
    CommandInfo{C::ScreenReader,
                "Speak the game as it arrives, announce trigger answers and local echo, and tell "
                "servers a screen reader is used",
                "", ""},
    CommandInfo{C::SpeechSettings,
                "Set the speech rate and volume, and when the game is spoken", "", ""},
    CommandInfo{C::ServerInfo,
                "Show what the active world's server says about itself, and how the link is "
                "secured",
                "", ""},
    CommandInfo{C::Find, "Find text in the active window's scroll-back", "", ""},
    CommandInfo{C::SaveScrollback,
                "Save the active window's scroll-back as plain text or as HTML with its colours",
                "", ""},
    CommandInfo{C::Scrollback,
                "Set how many lines each window keeps, and whether scrolling back splits it", "",
                ""},
    CommandInfo{C::Contents, "Open the Tarn32 Help window, and display the contents of the TARN help file.", "",
                ""},
    CommandInfo{C::About, "Display program information, version number and copyright", "About TARN",
                "about"},
    CommandInfo{C::MacroWindow, "Show or hide the Macro Window", "Toggle Macro Window", ""},
    CommandInfo{C::WorldWindow, "Show or hide the Connected World list",
                "Toggle Connected World list", ""},
    CommandInfo{C::Toolbar, "Show or hide the toolbar", "Toggle ToolBar", ""},
    CommandInfo{C::StatusBar, "Show or hide the status bar", "Toggle StatusBar", ""},
    CommandInfo{C::GameDataBar,
                "Show or hide the gauges and room the game sends, under the output of each world "
                "window",
                "", ""},
    CommandInfo{C::GameData, "Show the data the game sends beside its text, live", "", ""},
    CommandInfo{C::Map, "Show the map the game's room data draws, and walk it", "", ""},
    CommandInfo{C::Cascade, "Arrange windows so they overlap", "Cascade Windows", ""},
    CommandInfo{C::Timers, "Edit the list of Timers associated with the active world", "", ""},
    CommandInfo{C::TimersRunning, "Run or pause the timers of every world", "", ""},
    CommandInfo{C::Variables, "Show and edit the variables of the active world", "", ""},
    CommandInfo{C::Tile, "Arrange windows as non-overlapping tiles", "Tile Windows", ""},
    CommandInfo{C::ArrangeIcons, "Arrange icons at the bottom of the window", "Arrange Icons", ""},
    CommandInfo{C::Exit, "Quit the application", "Exit", ""},
};

// The separator item: id None and empty text. It is copied into each menu array that needs a
// divider, and readers tell it apart by its id.
constexpr MenuItem kSep{C::None, ""};

// While no world window exists.
constexpr std::array kNoWindowFile = {
    MenuItem{C::Triggers, "Edit &Trigger List"},
    MenuItem{C::WorldList, "Edit &World list"},
    kSep,
    MenuItem{C::Exit, "E&xit"},
};
constexpr std::array kNoWindowView = {
    MenuItem{C::Toolbar, "&Toolbar"},
    MenuItem{C::StatusBar, "&Status Bar"},
    MenuItem{C::MacroWindow, "&Macro Window"},
};
constexpr std::array kNoWindowWindow = {MenuItem{C::NewWindow, "&New"}};
constexpr std::array kNoWindowHelp = {MenuItem{C::About, "&About Tarn32..."}};
// The menu bar while no world window exists. Each MenuDef holds a span over one of the item arrays
// above. The span stays valid only because those arrays are static.
constexpr std::array kNoWindowMenus = {
    MenuDef{"&File", kNoWindowFile},
    MenuDef{"&View", kNoWindowView},
    MenuDef{"&Window", kNoWindowWindow},
    MenuDef{"&Help", kNoWindowHelp},
};

// While at least one world window exists.
constexpr std::array kFile = {
    MenuItem{C::ImportPack, "&Import Sound Pack"},
    MenuItem{C::ExportPack, "&Export Sound Pack"},
    kSep,
    MenuItem{C::Logging, "&Logging"},
    MenuItem{C::PasteFile, "Paste &File..."},
    MenuItem{C::SaveScrollback, "Save Scroll-&back..."},
    kSep,
    MenuItem{C::Connect, "&Connect..."},
    MenuItem{C::Disconnect, "&Disconnect"},
    kSep,
    MenuItem{C::Exit, "E&xit"},
};
constexpr std::array kEdit = {
    MenuItem{C::Aliases, "&Aliases..."},   MenuItem{C::Macros, "&Macros..."},
    MenuItem{C::Triggers, "&Triggers..."}, MenuItem{C::Timers, "T&imers..."},
    MenuItem{C::Variables, "&Variables..."}, kSep,
    MenuItem{C::WorldList, "&Worlds..."}, kSep,
    MenuItem{C::Find, "&Find..."},
};
constexpr std::array kView = {
    MenuItem{C::WorldWindow, "&Connected World Window"},
    MenuItem{C::MacroWindow, "&Macro Window"},
    MenuItem{C::StatusBar, "&Status Bar"},
    MenuItem{C::Toolbar, "&Toolbar"},
    kSep,
    MenuItem{C::GameDataBar, "&Game Data Bar"},
    MenuItem{C::GameData, "Game &Data..."},
    MenuItem{C::Map, "Ma&p..."},
};
constexpr std::array kWorld = {
    MenuItem{C::ServerInfo, "&Server Information..."},
};
constexpr std::array kOptions = {
    MenuItem{C::Color, "Co&lor..."},
    MenuItem{C::Font, "&Font..."},
    MenuItem{C::ScreenWrap, "Screen &Wrap..."},
    MenuItem{C::SoundSettings, "&Sound settings..."},
    MenuItem{C::Scrollback, "Scroll-&back..."},
    kSep,
    MenuItem{C::CommandStacking, "&Command Stacking"},
    MenuItem{C::LocalEcho, "Local &Echo"},
    MenuItem{C::SpeedWalk, "S&peed walk..."},
    MenuItem{C::TimersRunning, "T&imers"},
    kSep,
    MenuItem{C::CharacterSet, "Character Se&t..."},
    MenuItem{C::TelnetNegotiation, "Show Telnet &Negotiation"},
    MenuItem{C::ScreenReader, "Screen &Reader"},
    MenuItem{C::SpeechSettings, "Speec&h..."},
};
constexpr std::array kWindow = {
    MenuItem{C::NewWindow, "&New Window"},
    MenuItem{C::Cascade, "&Cascade"},
    MenuItem{C::Tile, "&Tile"},
    MenuItem{C::ArrangeIcons, "&Arrange Icons"},
    MenuItem{C::Pause, "&Pause"},
};
constexpr std::array kHelp = {
    MenuItem{C::Contents, "&Contents"},
    MenuItem{C::About, "&About Tarn32..."},
};
// The menu bar once a world window exists. The title order here is the order of the menus on the
// bar.
constexpr std::array kWorldWindowMenus = {
    MenuDef{"&File", kFile},       MenuDef{"&Edit", kEdit},     MenuDef{"&View", kView},
    MenuDef{"Wo&rld", kWorld},     MenuDef{"&Options", kOptions}, MenuDef{"&Window", kWindow},
    MenuDef{"&Help", kHelp},
};

// 21 places from left to right: 14 buttons and 7 None separators. Each button's command has a
// non-empty icon name in kCommands, which the toolbar needs to draw it.
constexpr std::array kToolbar = {
    C::Connect, C::Disconnect, C::None,   C::Pause,      C::None, C::NewWindow,
    C::None,    C::WorldList,  C::None,   C::ScreenWrap, C::Font, C::Color,
    C::None,    C::Aliases,    C::Macros, C::Triggers,   C::None, C::SoundSettings,
    C::Logging, C::None,       C::About,
};

} // namespace

// Contains every entry of kCommands in table order. None has no entry, so it never appears here.
std::span<const CommandInfo> AllCommands() {
    return kCommands;
}

// A linear scan over the small table. An id with no entry, None included, gets a blank entry whose
// texts are all empty. For example, InfoOf(Command::None).tooltip is empty, which reads as "no
// toolbar button".
const CommandInfo& InfoOf(Command id) {
    for (const CommandInfo& info : kCommands)
        if (info.id == id)
            return info;
    // A function-local static, so the returned reference stays valid after the call. It is built
    // once, on the first miss.
    static const CommandInfo none{Command::None, "", "", ""};
    return none;
}

// The caller picks between this menu bar and WorldWindowMenus, depending on whether any world
// window exists.
std::span<const MenuDef> NoWindowMenus() {
    return kNoWindowMenus;
}
std::span<const MenuDef> WorldWindowMenus() {
    return kWorldWindowMenus;
}
std::span<const Command> ToolbarLayout() {
    return kToolbar;
}

// Starts from enabled, not checkable, unchecked, and each case only changes what it needs to.
// Commands that reach default stay enabled and uncheckable in every state, for example NewWindow,
// WorldList, Font, Color, Contents, About and Exit.
CommandState StateOf(Command id, const FrameState& s) {
    CommandState st;
    // Marks the item as checkable and sets its check mark, but leaves enabled alone. So the pure
    // toggles below stay enabled even without a world window.
    auto check = [&st](bool on) {
        st.checkable = true;
        st.checked = on;
    };
    switch (id) {
    case C::Connect:
        // Needs a window that is neither connecting nor connected. With a window present, Connect
        // and Disconnect are never enabled together: hasCurrentWorld false enables only Connect,
        // and true enables only Disconnect.
        st.enabled = s.hasWorldWindow && !s.hasCurrentWorld;
        break;
    // Only a world window with a current world handles these.
    case C::Disconnect:
    case C::Timers:
    case C::Variables:
    case C::Triggers:
    case C::Aliases:
    case C::Macros:
        // For example, hasWorldWindow true with hasCurrentWorld false disables editing triggers,
        // aliases, macros, timers and variables.
        st.enabled = s.hasWorldWindow && s.hasCurrentWorld;
        break;
    case C::Logging:
        st.enabled = s.hasWorldWindow;
        // ANDed with hasWorldWindow so that a logging flag left set while no window exists still
        // shows unchecked. The item is then both disabled and unchecked.
        check(s.hasWorldWindow && s.logging);
        break;
    case C::Pause:
        st.enabled = s.hasWorldWindow;
        // Follows the same rule as Logging: with no world window, Pause is disabled and shows
        // unchecked whatever s.paused says.
        check(s.hasWorldWindow && s.paused);
        break;
    // The world window, its document, or the window list handle these;
    // without an active world window nobody does.
    case C::PasteFile:
    case C::Find:
    case C::SaveScrollback:
    case C::ServerInfo:
    case C::ImportPack:
    case C::ExportPack:
    case C::SpeedWalk:
    case C::CommandStacking:
    case C::Cascade:
    case C::Tile:
    case C::ArrangeIcons:
        // These commands need only an active window, not a connection. For example, Find and
        // SaveScrollback work on a window that has disconnected.
        st.enabled = s.hasWorldWindow;
        break;
    // Checkable toggles whose enabled flag is never cleared. They act on settings or bars, not on
    // a window, so they are usable before any world window opens.
    case C::LocalEcho:
        check(s.localEcho);
        break;
    case C::TelnetNegotiation:
        check(s.showTelnet);
        break;
    case C::ScreenReader:
        check(s.screenReader);
        break;
    case C::MacroWindow:
        check(s.macroBarShown);
        break;
    case C::WorldWindow:
        check(s.worldBarShown);
        break;
    case C::Toolbar:
        check(s.toolbarShown);
        break;
    case C::StatusBar:
        check(s.statusBarShown);
        break;
    case C::GameDataBar:
        check(s.gameDataBarShown);
        break;
    case C::TimersRunning:
        check(s.timersRunning);
        break;
    // The game data view and the map both read data from the active world window, so they are
    // disabled without one.
    case C::GameData:
    case C::Map:
        st.enabled = s.hasWorldWindow;
        break;
    // A separator is never enabled. Its state is asked for only if a caller passes None from a
    // menu or the toolbar.
    case C::None:
        st.enabled = false;
        break;
    // Any command with no case keeps the starting state: enabled and uncheckable.
    default:
        break;
    }
    return st;
}
