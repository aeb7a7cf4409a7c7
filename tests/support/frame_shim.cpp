// SPDX-License-Identifier: MIT
// Preloaded into a GLUT program to watch and pace its frames from outside:
//   FRAME_SHIM_COUNTER=path      a file of the frames swapped so far, the CLOCK_MONOTONIC
//                                nanoseconds of the first swap (0 until then), and the time on
//                                the program's clock that the frame on screen shows
//   FRAME_SHIM_FRAME_MS=n        each buffer swap ends no sooner than n ms after the one before,
//                                to hold the frame rate at 1000/n where the program is faster
//   FRAME_SHIM_MAP_DELAY_MS=n    sleep n ms when the first window is mapped, to slow start-up
//   FRAME_SHIM_CALLGRIND=a,b     under callgrind, count the instructions of frames a+1 to a+b
//                                alone, then end the program (only where valgrind's header was
//                                there to build with)
//   FRAME_SHIM_CLOCK_SLOWDOWN=k  the clocks the program reads run k times slower, from its
//                                first reading on, so that a slowed program (under callgrind or
//                                an emulator) draws more frames in each of its seconds
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <endian.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>
// Valgrind is not on every architecture (Debian 12 has none for armel), nor is it needed to test
// the installed package: without its header the shim only counts and paces frames.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h> // whose macros then tell the code below it is there
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "frame_counter.h"

namespace {

xcheck::FrameCounter* counter = nullptr;
long frameMs = 0;
long mapDelayMs = 0;
#ifdef CALLGRIND_START_INSTRUMENTATION
long countFrom = -1, countFrames = 0, swapsSeen = 0; // FRAME_SHIM_CALLGRIND
#endif
long slowdown = 1;
// A thread's readings of a clock, as it got them: its first and its last.
struct Readings {
    std::int64_t firstNs = 0, lastNs = 0;
    void add(std::int64_t ns) {
        lastNs = ns;
        if (firstNs == 0) {
            firstNs = ns;
        }
    }
};
// GLUT's clock is gettimeofday in Debian's freeglut; CLOCK_MONOTONIC where a program reads none.
thread_local Readings wallReadings, monotonicReadings;

long millisecondsFrom(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::strtol(value, nullptr, 10) : 0;
}

void sleepMs(long ms) {
    timespec pause{ms / 1000, (ms % 1000) * 1000000};
    while (nanosleep(&pause, &pause) != 0) {}
}

std::int64_t nanosecondsOf(const timespec& time) {
    return (static_cast<std::int64_t>(time.tv_sec) * 1000000000) + time.tv_nsec;
}

__attribute__((constructor)) void setUp() {
    frameMs = millisecondsFrom("FRAME_SHIM_FRAME_MS");
    mapDelayMs = millisecondsFrom("FRAME_SHIM_MAP_DELAY_MS");
#ifdef CALLGRIND_START_INSTRUMENTATION
    if (const char* frames = std::getenv("FRAME_SHIM_CALLGRIND")) {
        char* rest = nullptr;
        countFrom = std::strtol(frames, &rest, 10);
        countFrames = *rest == ',' ? std::strtol(rest + 1, nullptr, 10) : 0;
    }
#endif
    slowdown = std::max(1L, millisecondsFrom("FRAME_SHIM_CLOCK_SLOWDOWN"));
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

// A 32-bit machine's C library with 64-bit time has these under new names, which its headers give
// the definitions below too: the next ones in line are looked up by the same names. (Newer C
// libraries say they use 64-bit time on 64-bit machines too, where the names stay.)
#if defined(__USE_TIME_BITS64) && __TIMESIZE == 32
constexpr const char* kClockGettime = "__clock_gettime64";
constexpr const char* kGettimeofday = "__gettimeofday64";
#else
constexpr const char* kClockGettime = "clock_gettime";
constexpr const char* kGettimeofday = "gettimeofday";
#endif

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The clock as it is, for the shim's own readings.
int readClock(clockid_t clock, timespec* ts) {
    static const auto real = next<int (*)(clockid_t, timespec*)>(kClockGettime);
    return real(clock, ts);
}

// Sleeps until frameMs since the end of the swap before.
void holdFrameRate() {
    static std::int64_t previousNs = 0;
    timespec now{};
    readClock(CLOCK_MONOTONIC, &now);
    const std::int64_t dueNs = previousNs + (frameMs * 1000000);
    if (previousNs != 0 && nanosecondsOf(now) < dueNs) {
        const timespec due{static_cast<time_t>(dueNs / 1000000000),
                           static_cast<long>(dueNs % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {}
        readClock(CLOCK_MONOTONIC, &now);
    }
    previousNs = nanosecondsOf(now);
}

#ifdef CALLGRIND_START_INSTRUMENTATION
// Under callgrind: instructions counted from the end of frame countFrom to the end of frame
// countFrom + countFrames, dumped, and the program ended there.
void countInstructions() {
    ++swapsSeen;
    if (swapsSeen == countFrom) {
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
    } else if (swapsSeen == countFrom + countFrames) {
        CALLGRIND_DUMP_STATS;
        _exit(0);
    }
}
#endif

// A reading of a clock, held as whole seconds and parts of one, slowed from the first one on.
template <std::int64_t kPartsPerSecond, typename Seconds, typename Parts>
void slow(Seconds& seconds, Parts& parts, std::int64_t& first) {
    const std::int64_t now = (static_cast<std::int64_t>(seconds) * kPartsPerSecond) + parts;
    if (first == 0) {
        first = now;
    }
    const std::int64_t slowed = first + ((now - first) / slowdown);
    seconds = static_cast<Seconds>(slowed / kPartsPerSecond);
    parts = static_cast<Parts>(slowed % kPartsPerSecond);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void glXSwapBuffers(Display* dpy, GLXDrawable drawable) {
    static const auto real = next<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
    if (counter == nullptr) {
        real(dpy, drawable);
    } else {
        // The program's only thread swaps, so it keeps the count and publishes it: the time the
        // frame shows (the program's last reading, by which it drew), the swap begun, and the
        // swap ended once the X server has the frame, so that a capture between the two is of
        // this frame. The frame is drawn first, so that only its way to the server lies there.
        // GL's and Xlib's calls by name: the shim is preloaded into what a program starts too.
        static const auto finish = next<void (*)()>("glFinish");
        static const auto sync = next<int (*)(Display*, Bool)>("XSync");
        static std::uint64_t swaps = 0;
        finish();
        const auto publish = [](std::uint64_t& field, std::uint64_t value) {
            __atomic_store_n(&field, htole64(value), __ATOMIC_RELEASE);
        };
        const auto& readings = wallReadings.firstNs != 0 ? wallReadings : monotonicReadings;
        publish(counter->firstReadingNs, static_cast<std::uint64_t>(readings.firstNs));
        publish(counter->shownReadingNs[(swaps + 1) % xcheck::FrameCounter::kFramesKept],
                static_cast<std::uint64_t>(readings.lastNs));
        publish(counter->begun, swaps + 1);
        real(dpy, drawable);
        sync(dpy, False);
        if (swaps == 0) {
            timespec now{};
            readClock(CLOCK_MONOTONIC, &now);
            publish(counter->firstSwapNs, static_cast<std::uint64_t>(nanosecondsOf(now)));
        }
        publish(counter->swaps, ++swaps);
    }
    if (frameMs > 0) {
        holdFrameRate();
    }
#ifdef CALLGRIND_START_INSTRUMENTATION
    if (countFrom >= 0) {
        countInstructions();
    }
#endif
}

// The C library's own parameter names are reserved ones.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
__attribute__((visibility("default"))) int gettimeofday(timeval* tv, void* zone) {
    static const auto real = next<int (*)(timeval*, void*)>(kGettimeofday);
    const int result = real(tv, zone);
    if (result == 0) {
        if (slowdown > 1) {
            static std::int64_t first = 0;
            slow<1000000>(tv->tv_sec, tv->tv_usec, first);
        }
        wallReadings.add((static_cast<std::int64_t>(tv->tv_sec) * 1000000000) +
                         (static_cast<std::int64_t>(tv->tv_usec) * 1000));
    }
    return result;
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
__attribute__((visibility("default"))) int clock_gettime(clockid_t clock, timespec* ts) {
    const int result = readClock(clock, ts);
    if (result == 0 && clock == CLOCK_MONOTONIC) {
        if (slowdown > 1) {
            static std::int64_t first = 0;
            slow<1000000000>(ts->tv_sec, ts->tv_nsec, first);
        }
        monotonicReadings.add(nanosecondsOf(*ts));
    }
    return result;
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
