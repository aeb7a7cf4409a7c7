// SPDX-License-Identifier: MIT
// Counts the instructions per frame of hello-glut and its two baselines under callgrind, which
// counts the same on a busy machine as on an idle one, and prints them side by side with the
// ratios, split by where they go: the program's own code, libglut, GL (GLVND, Mesa and
// llvmpipe, with the code llvmpipe compiles) and the rest. The frame shim starts the count at
// the end of one frame and ends it, and the program, a fixed number of frames later; it also
// slows the clocks all three programs read, alike, so that the ship is still in view while the
// slowed program is counted. llvmpipe draws in the program's own thread, so that the count is
// the whole of the work.
//   instructions_bench [rounds] [frames] [frames before the count]
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame_counter.h"
#include "process.h"
#include "spread.h"
#include "xdisplay.h"

namespace {

constexpr int kPrograms = 3; // hello-glut, then its baselines
const char* const kNames[kPrograms] = {"hello-glut", "fixed frame", "bare loop"};
constexpr int kParts = 4;
const char* const kPartNames[kParts] = {"program", "libglut", "GL", "rest"};
constexpr int kClockSlowdown = 12; // under callgrind, the ship is near the centre while counted

// Instructions by part of one counted run.
using Parts = std::vector<double>;

int partOf(const std::string& object, const std::string& program) {
    const auto name = std::filesystem::path(object).filename().string();
    if (object == program) {
        return 0;
    }
    if (name.rfind("libglut", 0) == 0) {
        return 1;
    }
    for (const char* gl : {"libGL", "libOpenGL", "libglapi", "libgallium", "libLLVM", "_dri.so"}) {
        if (name.find(gl) != std::string::npos) {
            return 2;
        }
    }
    return object == "???" ? 2 : 3; // code llvmpipe compiled has no file
}

// Callgrind's exclusive costs, summed by object: each cost line counts for the object named
// last, except the line after a call, which is the call's inclusive cost.
Parts readProfile(const std::string& path, const std::string& program) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("callgrind wrote no " + path);
    }
    std::map<std::string, std::string> objects; // "(id)" -> name
    std::string line, object = "???";
    Parts parts(kParts, 0);
    bool callCost = false;
    // An object's name comes where it is first named, as the object of costs (ob=) or of a call
    // (cob=); after that its id stands for it.
    const auto objectNamed = [&objects](const std::string& value) {
        const auto close = value.find(')');
        if (value.empty() || value.front() != '(' || close == std::string::npos) {
            return value;
        }
        const auto id = value.substr(0, close + 1);
        if (close + 1 < value.size()) {
            objects[id] = value.substr(close + 2);
        }
        return objects[id];
    };
    while (std::getline(in, line)) {
        if (line.rfind("ob=", 0) == 0) {
            object = objectNamed(line.substr(3));
        } else if (line.rfind("cob=", 0) == 0) {
            objectNamed(line.substr(4));
        } else if (line.rfind("calls=", 0) == 0) {
            callCost = true;
        } else if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) != 0 ||
                                     line[0] == '+' || line[0] == '-' || line[0] == '*')) {
            if (!callCost) {
                std::istringstream fields(line);
                std::string position;
                double cost = 0;
                fields >> position >> cost;
                parts[static_cast<size_t>(partOf(object, program))] += cost;
            }
            callCost = false;
        }
    }
    return parts;
}

Parts countOnce(const std::string& program, const xcheck::VirtualDisplay& display, int frames,
                int before, const std::string& folder) {
    const auto out = folder + "/callgrind.out";
    const xcheck::SharedFrameCounter counter;
    auto env = xcheck::environmentWith("DISPLAY", display.name());
    auto entries = counter.shimEntries();
    entries.insert(entries.end(),
                   {"LP_NUM_THREADS=0",
                    "FRAME_SHIM_CALLGRIND=" + std::to_string(before) + "," + std::to_string(frames),
                    "FRAME_SHIM_CLOCK_SLOWDOWN=" + std::to_string(kClockSlowdown)});
    for (const auto& entry : entries) {
        xcheck::setIn(env, entry);
    }
    xcheck::Process valgrind({"valgrind", "--tool=callgrind", "--instr-atstart=no",
                              "--callgrind-out-file=" + out, program},
                             env);
    const auto status = valgrind.waitForExit(std::chrono::minutes(5));
    if (status != 0) {
        throw std::runtime_error(program + " under callgrind: " + valgrind.standardError());
    }
    auto parts = readProfile(out + ".1", std::filesystem::canonical(program));
    std::transform(parts.begin(), parts.end(), parts.begin(),
                   [frames](double part) { return part / frames; });
    std::filesystem::remove(out);
    std::filesystem::remove(out + ".1");
    return parts;
}

double total(const Parts& parts) { return std::accumulate(parts.begin(), parts.end(), 0.0); }

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::stoi(argv[1]) : 3;
    const int frames = argc > 2 ? std::stoi(argv[2]) : 200;
    const int before = argc > 3 ? std::stoi(argv[3]) : 20;
    const xcheck::VirtualDisplay display;
    // Of this run's own: another run's callgrind may be writing beside it.
    const std::filesystem::path folder = xcheck::makePrivateDirectory("hello-glut-instructions");

    const std::string programs[kPrograms] = {HELLO_GLUT, FIXED_FRAME, BARE_LOOP};
    std::vector<Parts> runs[kPrograms];
    for (int round = 0; round < rounds; ++round) {
        std::cout << "round " << round + 1 << ":";
        for (int i = 0; i < kPrograms; ++i) {
            const int which = (round + i) % kPrograms; // each goes first in turn
            runs[which].push_back(countOnce(programs[which], display, frames, before, folder));
        }
        for (int i = 0; i < kPrograms; ++i) {
            std::printf(" %s %.0f", kNames[i], total(runs[i].back()));
        }
        std::cout << "\n";
    }
    std::filesystem::remove_all(folder);

    std::printf("\ninstructions per frame under callgrind, %d frames after the first %d, %d "
                "rounds, median (min-max)\n",
                frames, before, rounds);
    std::printf("%-12s %-30s %9s %9s %9s %9s %11s %10s\n", "", "in all", kPartNames[0],
                kPartNames[1], kPartNames[2], kPartNames[3], "ours/this", "spread");
    std::vector<double> totals[kPrograms];
    for (int i = 0; i < kPrograms; ++i) {
        for (const auto& run : runs[i]) {
            totals[i].push_back(total(run));
        }
    }
    const double ours = spreadOf(totals[0]).median;
    for (int i = 0; i < kPrograms; ++i) {
        const auto all = spreadOf(totals[i]);
        char cell[64];
        std::snprintf(cell, sizeof cell, "%.0f (%.0f-%.0f)", all.median, all.min, all.max);
        std::printf("%-12s %-30s", kNames[i], cell);
        for (int part = 0; part < kParts; ++part) {
            std::vector<double> values;
            std::transform(runs[i].begin(), runs[i].end(), std::back_inserter(values),
                           [part](const Parts& run) { return run[static_cast<size_t>(part)]; });
            std::printf(" %9.0f", spreadOf(values).median);
        }
        std::printf(" %11.4f %9.3f%%\n", ours / all.median, 100 * (all.max - all.min) / all.median);
    }
    std::printf("the aim: hello-glut within 1.02 of the fixed frame\n");
    return 0;
}
