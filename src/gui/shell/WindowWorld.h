#pragma once

#include <memory>

class CMudDoc;
class CMudView;
class CWorld;

// The world a world window is on, for the dialogs that should open on it: the
// world it is connected to, else the one it was last connected to, while the
// document still holds that world. A window forgets its world when the
// connection ends, so the last one is remembered here, beside the window.
const CWorld* WindowWorld(const CMudView& view, const CMudDoc& doc);
// Remembers the world a window is being connected to.
void RememberWindowWorld(CMudView& view, const CWorld* world, const CMudDoc& doc);
