#pragma once

class Profile;
class QMainWindow;
class QWidget;

// Keeps the bars' places and visibility between runs: the main window's
// dock and toolbar state, base64-encoded, in the profile section
// "Tarn32-Summary". A profile line holds at most 4095 characters, so a long
// state is stored over several keys ("State1", "State2", ...), with
// "Parts" saying how many. The status bar's visibility is kept there too,
// under "StatusBar".
void SaveBarState(const QMainWindow& window, Profile& profile);
// Restores what SaveBarState stored; a missing or damaged entry leaves the
// bars where they are. Returns true when a state was applied.
bool LoadBarState(QMainWindow& window, const Profile& profile);

// Keeps the main window's size, place on the desktop and maximised state
// ("Main Window"/"Geometry", base64). Loading before the window is first
// shown brings it up as it was left; a place no screen shows any more is
// moved onto one. Returns true when a placement was applied.
void SaveWindowPlacement(const QWidget& window, Profile& profile);
bool LoadWindowPlacement(QWidget& window, const Profile& profile);
