#pragma once

#include <QWidget>

// A plain start-up screen: the program's name on a framed panel, centred
// on the screen.
QWidget* MakeSimpleSplash(QWidget* owner);
