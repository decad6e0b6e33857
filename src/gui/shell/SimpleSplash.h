#pragma once

#include <QWidget>

// A plain start-up screen: the program's name on a framed panel, centred
// over its owner.
QWidget* MakeSimpleSplash(QWidget* owner);
