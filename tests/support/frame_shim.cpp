// SPDX-License-Identifier: MIT
// Preloaded into a GLUT program to watch and pace its frames from outside:
//   FRAME_SHIM_COUNTER=path    a 16-byte file: frames swapped so far, and the CLOCK_MONOTONIC
//                              nanoseconds of the first swap (0 until then)
//   FRAME_SHIM_SWAP_SLEEP_MS=n sleep n ms in every buffer swap, to slow the frame rate
//   FRAME_SHIM_MAP_DELAY_MS=n  sleep n ms when the first window is mapped, to slow start-up
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "frame_counter.h"

namespace {

xcheck::FrameCounter* counter = nullptr;
long swapSleepMs = 0;
long mapDelayMs = 0;

long millisecondsFrom(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::strtol(value, nullptr, 10) : 0;
}

void sleepMs(long ms) {
    timespec pause{ms / 1000, (ms % 1000) * 1000000};
    while (nanosleep(&pause, &pause) != 0) {}
}

__attribute__((constructor)) void setUp() {
    swapSleepMs = millisecondsFrom("FRAME_SHIM_SWAP_SLEEP_MS");
    mapDelayMs = millisecondsFrom("FRAME_SHIM_MAP_DELAY_MS");
    if (const char* path = std::getenv("FRAME_SHIM_COUNTER")) {
        const int fd = open(path, O_RDWR);
        void* shared = fd < 0 ? MAP_FAILED
                              : mmap(nullptr, sizeof(xcheck::FrameCounter), PROT_READ | PROT_WRITE,
                                     MAP_SHARED, fd, 0);
        if (fd >= 0) {
            close(fd);
        }
        if (shared != MAP_FAILED) {
            counter = static_cast<xcheck::FrameCounter*>(shared);
        }
    }
}

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void glXSwapBuffers(Display* dpy, GLXDrawable drawable) {
    static const auto real = next<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
    real(dpy, drawable);
    if (counter != nullptr) {
        if (__atomic_load_n(&counter->firstSwapNs, __ATOMIC_RELAXED) == 0) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            __atomic_store_n(&counter->firstSwapNs,
                             (static_cast<std::uint64_t>(now.tv_sec) * 1000000000u) +
                                 static_cast<std::uint64_t>(now.tv_nsec),
                             __ATOMIC_RELAXED);
        }
        __atomic_fetch_add(&counter->swaps, 1, __ATOMIC_RELAXED);
    }
    if (swapSleepMs > 0) {
        sleepMs(swapSleepMs);
    }
}

__attribute__((visibility("default"))) int XMapWindow(Display* display, Window window) {
    static const auto real = next<int (*)(Display*, Window)>("XMapWindow");
    if (mapDelayMs > 0) {
        sleepMs(mapDelayMs);
        mapDelayMs = 0;
    }
    return real(display, window);
}

} // extern "C"
