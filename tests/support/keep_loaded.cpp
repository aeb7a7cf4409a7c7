// SPDX-License-Identifier: MIT
// Preloaded in the sanitizer build: libraries stay mapped to the end, so that the leak report
// at exit can name the library behind each allocation (Mesa's driver is unloaded before it).
extern "C" __attribute__((visibility("default"))) int dlclose(void* /*handle*/) { return 0; }
