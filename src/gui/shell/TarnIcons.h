#pragma once

#include <QIcon>
#include <QString>

// The program's own artwork, drawn as SVG so it stays crisp at 16 and 24
// pixels. Toolbar icons, one per command, by name:
//   connect, disconnect, pause, new-window, world-list, screen-wrap, font,
//   color, aliases, macros, triggers, sound-settings, logging, about
// Each lives at ":/icons/<name>.svg".

// The application's icon (also drawn enlarged on the start-up screen).
QIcon appIcon();
QString appIconPath();

// A toolbar icon by the name above; an unknown name gives a null icon.
QIcon toolbarIcon(const QString& name);

// The names above, in the toolbar's left-to-right order.
const QStringList& toolbarIconNames();
