// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace xcheck {

using Clock = std::chrono::steady_clock;

// How long a step may take before a test counts the program as hung. It times nothing: an
// emulated program on a busy machine is slow, and still right.
constexpr std::chrono::seconds kPatience{20};

// A new folder under the temporary one, STEM-XXXXXX, that only this user may enter.
std::string makePrivateDirectory(const std::string& stem);

// A child process whose standard output and error go to files of its own. Killed if still
// running when it goes out of scope.
class Process {
public:
    // `environment` entries are "NAME=value"; the child gets exactly these.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&&) = delete;
    Process& operator=(Process&&) = delete;

    bool running();
    // The exit status once it has ended by itself, or nothing if it is still running by then.
    // A child killed by a signal reports 128 + the signal number, as a shell would.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    void kill();

    // Resident memory now, from /proc; 0 once it has ended.
    long residentKb() const;
    // The most it ever had resident, known once it has ended.
    long peakResidentKb() const { return peakResidentKb_; }

    std::string standardOutput() const;
    std::string standardError() const;
    pid_t pid() const { return pid_; }
    Clock::time_point startedAt() const { return startedAt_; }

private:
    bool reap(int options);

    pid_t pid_ = -1;
    std::optional<int> status_;
    long peakResidentKb_ = 0;
    Clock::time_point startedAt_;
    std::string directory_;
};

// This process's environment with `name` set to `value`, or removed when `value` is empty.
std::vector<std::string> environmentWith(const std::string& name, const std::string& value);

// Removes NAME from `environment`.
void unsetIn(std::vector<std::string>& environment, const std::string& name);

// Sets "NAME=value" in `environment`; LD_PRELOAD and LD_LIBRARY_PATH entries go before those
// already there.
void setIn(std::vector<std::string>& environment, const std::string& entry);

std::string readFile(const std::string& path);

// A process as a failure message names it: its pid, command line and root folder.
std::string describeProcess(pid_t pid);

// Whether the process ignores this signal, by its status in /proc.
bool ignoresSignal(pid_t pid, int signal);

} // namespace xcheck
