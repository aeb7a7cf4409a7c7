// SPDX-License-Identifier: MIT
#pragma once

#include <csignal>

// When the X server goes away while the program writes to it, the write raises SIGPIPE, whose
// default would kill the program silently before Xlib could see the lost connection. Ignored, the
// write fails instead, and Xlib reports it and ends the program with status 1, every time. Where
// there is no such signal (Windows), there is nothing to ignore.
inline void ignoreBrokenPipes() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}
