#pragma once

#include <QString>

// Why Qt Multimedia's player cannot be made on this system, or empty when it
// can. Qt 6.4's GStreamer player links its pipeline without checking that
// the elements it asks for exist: on a system without GStreamer's base and
// good plugins (a minimal install, a container, plugins hidden by
// GST_PLUGIN_SYSTEM_PATH_1_0) the player's constructor itself crashes, so no
// player may be made there. Asked once; the answer holds for the process.
QString MediaBackendProblem();
