// SPDX-License-Identifier: MIT
#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace xcheck {

namespace {

// The pointers borrow from `strings`, so the vector must outlive them and stay unchanged while
// they are in use. The one extra element stays null and ends the list, as argv and envp need.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers(strings.size() + 1, nullptr);
    std::transform(strings.begin(), strings.end(), pointers.begin(),
                   // cppcheck-suppress constParameterReference ; posix_spawn takes char*, not const
                   [](std::string& s) { return s.data(); });
    return pointers;
}

} // namespace

// mkdtemp writes the name it chose over the X's in place, so after the call `pattern` is the path
// of the new directory, open to its owner alone.
std::string makePrivateDirectory(const std::string& stem) {
    std::string pattern = std::filesystem::temp_directory_path() / (stem + "-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    return pattern;
}

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
    : directory_(makePrivateDirectory("hello-glut-test")) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto out = directory_ + "/stdout";
    const auto err = directory_ + "/stderr";
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // Named copies, because posix_spawnp takes pointers to mutable characters and these must stay
    // valid throughout the call.
    auto args = argv;
    auto env = environment;
    startedAt_ = Clock::now();
    // The error number comes back as the result, not in errno.
    const int failed = posix_spawnp(&pid_, args.front().c_str(), &actions, nullptr,
                                    pointersTo(args).data(), pointersTo(env).data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        // What the tests start (Xvfb, openbox, Weston...) is set up by the test task.
        const std::string missing = failed == ENOENT ? " (scripts/setup test installs it)" : "";
        throw std::system_error(failed, std::generic_category(),
                                "cannot start " + argv.front() + missing);
    }
}

// The order matters: the child is ended before its output files go, and rmdir removes only an
// empty directory.
Process::~Process() {
    kill();
    std::remove((directory_ + "/stdout").c_str());
    std::remove((directory_ + "/stderr").c_str());
    rmdir(directory_.c_str());
}

// A child can be waited for only once, so the first success is kept in `status_` and later calls
// answer from it. With WNOHANG, false means the child has not ended yet or the wait failed; with 0
// the call blocks.
bool Process::reap(int options) {
    if (status_) {
        return true;
    }
    int raw = 0;
    rusage usage{};
    if (wait4(pid_, &raw, options, &usage) != pid_) {
        return false;
    }
    peakResidentKb_ = usage.ru_maxrss;
    // Death by a signal is reported as shells do it: SIGKILL, number 9, gives 137.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

bool Process::running() { return !reap(WNOHANG); }

// Polls every 5 ms. The child is checked before the deadline, so even a zero timeout notices one
// that has already ended.
std::optional<int> Process::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!reap(WNOHANG)) {
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

void Process::kill() {
    // A pid of 0 or below would make ::kill signal a whole group of processes. An ended child is
    // reaped here and not signalled, since its number may by then belong to another process.
    if (pid_ <= 0 || reap(WNOHANG)) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // Time to end its own (Wine's launcher ends its Wine server): cut short, what it left could
    // end the next test's.
    if (!waitForExit(kPatience)) {
        ::kill(pid_, SIGKILL);
        reap(0);
    }
}

// The figure is in kB; 0 means that no VmRSS line could be read, as when the process has gone.
long Process::residentKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

std::string Process::standardOutput() const { return readFile(directory_ + "/stdout"); }
std::string Process::standardError() const { return readFile(directory_ + "/stderr"); }

// An empty `value` leaves the variable out altogether instead of setting it to nothing.
std::vector<std::string> environmentWith(const std::string& name, const std::string& value) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        result.emplace_back(*entry);
    }
    unsetIn(result, name);
    if (!value.empty()) {
        result.push_back(name + "=" + value);
    }
    return result;
}

void unsetIn(std::vector<std::string>& environment, const std::string& name) {
    // With the "=" included, removing PATH leaves an entry such as PATH_EXTRA=x alone.
    const auto prefix = name + "=";
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }),
                      environment.end());
}

void setIn(std::vector<std::string>& environment, const std::string& entry) {
    const auto name = entry.substr(0, entry.find('=') + 1);
    const auto existing = std::find_if(environment.begin(), environment.end(),
                                       [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    if (existing == environment.end()) {
        environment.push_back(entry);
    } else if (name == "LD_PRELOAD=" || name == "LD_LIBRARY_PATH=") {
        // The new value goes in front and the old one is kept: LD_PRELOAD=a.so with
        // LD_PRELOAD=b.so set on it becomes LD_PRELOAD=b.so:a.so.
        existing->insert(name.size(), entry.substr(name.size()) + ":");
    } else {
        *existing = entry;
    }
}

std::string describeProcess(pid_t pid) {
    const auto proc = "/proc/" + std::to_string(pid);
    auto command = readFile(proc + "/cmdline");
    // The kernel separates the arguments with NUL bytes and ends the last with one too.
    std::replace(command.begin(), command.end(), '\0', ' ');
    if (!command.empty()) {
        command.pop_back(); // the last argument's end
    }
    // Taking an error code keeps read_symlink from throwing when the process has gone or its root
    // may not be read; the root is then left out.
    std::error_code unreadable;
    const auto root = std::filesystem::read_symlink(proc + "/root", unreadable);
    return "pid " + std::to_string(pid) + " (" + (command.empty() ? "gone" : command) + ")" +
           (unreadable || root == "/" ? "" : " in the root " + root.string());
}

bool ignoresSignal(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigIgn:", 0) == 0) {
            const auto mask = std::stoull(line.substr(7), nullptr, 16);
            // Signal n is bit n - 1 of the hexadecimal mask: SIGTERM, 15, is ignored if 0x4000 is
            // set.
            return ((mask >> (signal - 1)) & 1U) != 0;
        }
    }
    return false;
}

// A file that cannot be opened reads as an empty string, which describeProcess relies on for a
// process that has gone.
std::string readFile(const std::string& path) {
    const std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace xcheck
