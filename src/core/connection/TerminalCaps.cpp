#include "connection/TerminalCaps.h"

#include "shell/AppSettings.h"

TerminalCaps TerminalCapsFor(const AppSettings& settings) {
    TerminalCaps caps;
    caps.screenReader = settings.m_screenReader != 0;
    return caps;
}
