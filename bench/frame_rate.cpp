// SPDX-License-Identifier: MIT
// Runs hello-glut and its two baselines in turn on one virtual display and prints, side by side,
// their frame rate, time to the first frame and peak memory, and the ratios of hello-glut's to
// each. The fixed frame makes the program's exact calls with the arrow held still, so hello-glut
// against it is the program's own cost; the bare loop only clears and swaps, so against it the
// driver's line drawing shows too. Frames are counted outside the programs, by the frame shim in
// their buffer swaps. The default counting ends before the ship has flown out of view.
//   frame_rate_bench [rounds] [seconds of counting per run]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "frame_counter.h"
#include "process.h"
#include "spread.h"
#include "xdisplay.h"

namespace {

using namespace std::chrono_literals;
using xcheck::Clock;

struct Run {
    double framesPerSecond, startMs, peakMb;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

Run runOnce(const std::string& program, const xcheck::VirtualDisplay& display,
            std::chrono::duration<double> counting) {
    const xcheck::SharedFrameCounter counter;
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

constexpr int kPrograms = 3; // hello-glut, then its baselines
const char* const kNames[kPrograms] = {"hello-glut", "fixed frame", "bare loop"};

struct Figures {
    std::vector<double> fps, startMs, peakMb;
};

using Measure = std::vector<double> Figures::*;

void printRow(const char* what, Measure measure, const Figures (&all)[kPrograms],
              const char* format) {
    std::string line = std::string(what) + std::string(24 - std::strlen(what), ' ');
    char cell[64];
    Spread spreads[kPrograms];
    for (int i = 0; i < kPrograms; ++i) {
        spreads[i] = spreadOf(all[i].*measure);
        const std::string f = std::string(format) + " (" + format + "-" + format + ")";
        std::snprintf(cell, sizeof cell, f.c_str(), spreads[i].median, spreads[i].min,
                      spreads[i].max);
        line += std::string(cell) + std::string(26 - std::strlen(cell), ' ');
    }
    for (int i = 1; i < kPrograms; ++i) {
        std::snprintf(cell, sizeof cell, "%8.3f", spreads[0].median / spreads[i].median);
        line += cell;
    }
    std::cout << line << "\n";
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::stoi(argv[1]) : 5;
    const std::chrono::duration<double> counting(argc > 2 ? std::stod(argv[2]) : 2.0);
    const xcheck::VirtualDisplay display;

    const std::string programs[kPrograms] = {HELLO_GLUT, FIXED_FRAME, BARE_LOOP};
    Figures all[kPrograms];
    std::vector<double> paired[kPrograms]; // hello-glut's frame rate over each, round by round
    for (int round = 0; round < rounds; ++round) {
        Run runs[kPrograms];
        std::cout << "round " << round + 1 << ":";
        for (int i = 0; i < kPrograms; ++i) {
            const int which = (round + i) % kPrograms; // each goes first in turn
            runs[which] = runOnce(programs[which], display, counting);
            all[which].fps.push_back(runs[which].framesPerSecond);
            all[which].startMs.push_back(runs[which].startMs);
            all[which].peakMb.push_back(runs[which].peakMb);
        }
        for (int i = 0; i < kPrograms; ++i) {
            paired[i].push_back(runs[0].framesPerSecond / runs[i].framesPerSecond);
            std::cout << " " << kNames[i] << " " << runs[i].framesPerSecond << " frames/s";
        }
        std::cout << "\n";
    }

    std::cout << "\n"
              << rounds << " rounds of " << counting.count() << " s each, median (min-max)\n";
    std::printf("%-24s %-25s %-25s %-25s %s\n", "", kNames[0], kNames[1], kNames[2],
                "ours/fixed ours/bare");
    printRow("frames per second", &Figures::fps, all, "%6.0f");
    printRow("start to first frame ms", &Figures::startMs, all, "%6.1f");
    printRow("peak resident MB", &Figures::peakMb, all, "%6.1f");
    for (int i = 1; i < kPrograms; ++i) {
        const auto ratio = spreadOf(paired[i]);
        std::printf("frame rate over the %s, paired by round: %.3f (%.3f-%.3f)\n", kNames[i],
                    ratio.median, ratio.min, ratio.max);
    }
    std::printf("the aim: within 2%% of the fixed frame in frame rate, start-up and memory\n");
    return 0;
}
