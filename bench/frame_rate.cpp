// Runs hello-glut and the bare GLUT loop in turn on one virtual display and prints, side by
// side, their frame rate, time to the first frame and peak memory. Frames are counted outside
// the programs, by the frame shim in their buffer swaps.
//   frame_rate_bench [rounds] [seconds of counting per run]
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "frame_counter.h"
#include "process.h"
#include "xdisplay.h"

namespace {

using namespace std::chrono_literals;
using xcheck::Clock;

struct Run {
    double framesPerSecond, startMs, peakMb;
};

struct Spread {
    double median, min, max;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    const double median = n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

Run runOnce(const std::string& program, const xcheck::VirtualDisplay& display,
            std::chrono::duration<double> counting) {
    xcheck::SharedFrameCounter counter;
    auto env = xcheck::environmentWith("DISPLAY", display.name());
    for (const auto& entry : counter.shimEntries()) {
        xcheck::setIn(env, entry);
    }
    xcheck::Process child({program}, env);

    while (counter.swaps() == 0) {
        if (!child.running() || Clock::now() - child.startedAt() > std::chrono::seconds(20)) {
            throw std::runtime_error(program + " showed no frame: " + child.standardError());
        }
        std::this_thread::sleep_for(1ms);
    }
    const double startMs = 1000 * seconds(counter.firstSwap() - child.startedAt());
    std::this_thread::sleep_for(500ms); // warm-up
    const auto swapsBefore = counter.swaps();
    const auto before = Clock::now();
    std::this_thread::sleep_for(counting);
    const auto swapsAfter = counter.swaps();
    const auto after = Clock::now();
    child.kill();
    return {static_cast<double>(swapsAfter - swapsBefore) / seconds(after - before), startMs,
            static_cast<double>(child.peakResidentKb()) / 1024};
}

void printRow(const char* what, const std::vector<double>& ours, const std::vector<double>& bare,
              const char* format) {
    const auto a = spreadOf(ours), b = spreadOf(bare);
    char line[256];
    const std::string f = std::string("%-24s ") + format + " (" + format + "-" + format + ")   " +
                          format + " (" + format + "-" + format + ")   %6.3f\n";
    std::snprintf(line, sizeof line, f.c_str(), what, a.median, a.min, a.max, b.median, b.min,
                  b.max, a.median / b.median);
    std::cout << line;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::stoi(argv[1]) : 5;
    const std::chrono::duration<double> counting(argc > 2 ? std::stod(argv[2]) : 3.0);
    xcheck::VirtualDisplay display;

    std::vector<double> fps[2], start[2], peak[2], paired;
    const std::string programs[2] = {HELLO_GLUT, BARE_LOOP};
    for (int round = 0; round < rounds; ++round) {
        Run runs[2];
        for (int i = 0; i < 2; ++i) {
            const int which = (round + i) % 2; // alternate who goes first
            runs[which] = runOnce(programs[which], display, counting);
            fps[which].push_back(runs[which].framesPerSecond);
            start[which].push_back(runs[which].startMs);
            peak[which].push_back(runs[which].peakMb);
        }
        paired.push_back(runs[0].framesPerSecond / runs[1].framesPerSecond);
        std::cout << "round " << round + 1 << ": hello-glut " << runs[0].framesPerSecond
                  << " frames/s, bare loop " << runs[1].framesPerSecond << " frames/s\n";
    }

    std::cout << "\n"
              << rounds << " rounds of " << counting.count() << " s each, median (min-max)\n";
    std::printf("%-24s %-22s   %-22s   %s\n", "", "hello-glut", "bare loop", "ours/bare");
    printRow("frames per second", fps[0], fps[1], "%6.0f");
    printRow("start to first frame ms", start[0], start[1], "%6.1f");
    printRow("peak resident MB", peak[0], peak[1], "%6.1f");
    const auto ratio = spreadOf(paired);
    std::printf("frame rate ratio paired by round: %.3f (%.3f-%.3f); the aim is at least 0.98\n",
                ratio.median, ratio.min, ratio.max);
    return 0;
}
