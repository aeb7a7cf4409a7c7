// SPDX-License-Identifier: MIT
// Preloaded into a GLUT program to watch and pace its frames from outside:
//   FRAME_SHIM_COUNTER=path      a file of the frames swapped so far, the CLOCK_MONOTONIC
//                                nanoseconds of the first swap (0 until then), the shortest time
//                                between two swaps, and the held clock (frame_counter.h)
//   FRAME_SHIM_FRAME_MS=n        each frame reaches the X server no sooner than n ms after the one
//                                before: 1000/n frames a second at most
//   FRAME_SHIM_MAP_DELAY_MS=n    mapping the first window takes n ms more, to slow start-up: a
//                                sleep, or where the clock is held, n ms more on it
//   FRAME_SHIM_CLOCK_HELD=1      the clock GLUT reads (gettimeofday) stands at its first reading
//                                plus what the watcher sets in the counter file: the ship moves
//                                only when the watcher moves the clock on, however slow the machine
//   FRAME_SHIM_CALLGRIND=a,b     under callgrind, count the instructions of frames a+1 to a+b
//                                alone, then end the program (only where valgrind's header was
//                                there to build with)
//   FRAME_SHIM_CLOCK_SLOWDOWN=k  the clocks the program reads run k times slower, from its
//                                first reading on, so that a slowed program (under callgrind)
//                                draws more frames in each of its seconds
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <endian.h>
#include <fcntl.h>
#include <pthread.h>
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
bool clockHeld = false;
std::int64_t lastSwapEndedNs = 0; // CLOCK_MONOTONIC

std::uint64_t load(const std::uint64_t& field) {
    return le64toh(__atomic_load_n(&field, __ATOMIC_ACQUIRE));
}
void publish(std::uint64_t& field, std::uint64_t value) {
    __atomic_store_n(&field, htole64(value), __ATOMIC_RELEASE);
}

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
    clockHeld = millisecondsFrom("FRAME_SHIM_CLOCK_HELD") == 1;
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
    clockHeld = clockHeld && counter != nullptr;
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

std::int64_t monotonicNs() {
    timespec now{};
    readClock(CLOCK_MONOTONIC, &now);
    return nanosecondsOf(now);
}

// Sleeps until frameMs after the end of the swap before.
void waitForFrameDue() {
    if (lastSwapEndedNs == 0) {
        return;
    }
    const std::int64_t dueNs = lastSwapEndedNs + (frameMs * 1000000);
    const timespec due{static_cast<time_t>(dueNs / 1000000000),
                       static_cast<long>(dueNs % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {}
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
    if (frameMs > 0) {
        waitForFrameDue();
    }
    if (counter == nullptr) {
        real(dpy, drawable);
    } else {
        // The program's only thread swaps, so it keeps the count, and counts a swap once the X
        // server has the frame: the frame is drawn first, so that only its way there lies
        // between. GL's and Xlib's calls by name: the shim is preloaded into what a program
        // starts too.
        static const auto finish = next<void (*)()>("glFinish");
        static const auto sync = next<int (*)(Display*, Bool)>("XSync");
        static std::uint64_t swaps = 0;
        finish();
        real(dpy, drawable);
        sync(dpy, False);
        const auto endedNs = monotonicNs();
        if (swaps == 0) {
            publish(counter->firstSwapNs, static_cast<std::uint64_t>(endedNs));
        } else {
            const auto sinceLast = static_cast<std::uint64_t>(endedNs - lastSwapEndedNs);
            const auto shortest = load(counter->shortestFrameNs);
            if (shortest == 0 || sinceLast < shortest) {
                publish(counter->shortestFrameNs, sinceLast);
            }
        }
        lastSwapEndedNs = endedNs;
        publish(counter->swaps, ++swaps);
    }
    if (counter == nullptr && frameMs > 0) {
        lastSwapEndedNs = monotonicNs();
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
        if (clockHeld) {
            // From the first reading on, GLUT's as it starts, on the program's own thread.
            static const std::int64_t fromUs =
                (static_cast<std::int64_t>(tv->tv_sec) * 1000000) + tv->tv_usec;
            static const pthread_t own = pthread_self();
            const auto heldNs = load(counter->heldNs);
            const auto heldUs = fromUs + static_cast<std::int64_t>(heldNs / 1000);
            tv->tv_sec = static_cast<time_t>(heldUs / 1000000);
            tv->tv_usec = static_cast<suseconds_t>(heldUs % 1000000);
            if (pthread_equal(pthread_self(), own) != 0) {
                publish(counter->readHeldNs, heldNs);
            }
        } else if (slowdown > 1) {
            static std::int64_t first = 0;
            slow<1000000>(tv->tv_sec, tv->tv_usec, first);
        }
    }
    return result;
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
__attribute__((visibility("default"))) int clock_gettime(clockid_t clock, timespec* ts) {
    const int result = readClock(clock, ts);
    if (result == 0 && clock == CLOCK_MONOTONIC && slowdown > 1) {
        static std::int64_t first = 0;
        slow<1000000000>(ts->tv_sec, ts->tv_nsec, first);
    }
    return result;
}

__attribute__((visibility("default"))) int XMapWindow(Display* display, Window window) {
    static const auto real = next<int (*)(Display*, Window)>("XMapWindow");
    if (mapDelayMs > 0 && clockHeld) {
        publish(counter->heldNs,
                load(counter->heldNs) + (static_cast<std::uint64_t>(mapDelayMs) * 1000000));
    } else if (mapDelayMs > 0) {
        sleepMs(mapDelayMs);
    }
    mapDelayMs = 0;
    return real(display, window);
}

} // extern "C"
