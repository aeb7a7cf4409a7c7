// SPDX-License-Identifier: MIT
#include "frame_counter.h"

#include <endian.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace xcheck {

SharedFrameCounter::SharedFrameCounter()
    : path_(std::filesystem::temp_directory_path() / "hello-glut-frames-XXXXXX") {
    const int fd = mkstemp(path_.data());
    if (fd < 0 || ftruncate(fd, sizeof(FrameCounter)) != 0) {
        throw std::runtime_error("cannot make a frame counter file");
    }
    void* shared = mmap(nullptr, sizeof(FrameCounter), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (shared == MAP_FAILED) {
        throw std::runtime_error("cannot map the frame counter file");
    }
    shared_ = static_cast<FrameCounter*>(shared);
}

SharedFrameCounter::~SharedFrameCounter() {
    munmap(shared_, sizeof(FrameCounter));
    unlink(path_.c_str());
}

std::vector<std::string> SharedFrameCounter::shimEntries() const {
    // The shim goes into the program's own process, so a program built for another architecture
    // needs one built for it too: HELLO_GLUT_FRAME_SHIM names it.
    const char* other = std::getenv("HELLO_GLUT_FRAME_SHIM");
    const std::filesystem::path shim(other != nullptr ? other : FRAME_SHIM);
    // LD_PRELOAD splits at spaces, so the shim goes by its bare name, found on the library path.
    return {"LD_PRELOAD=" + shim.filename().string(),
            "LD_LIBRARY_PATH=" + shim.parent_path().string(), "FRAME_SHIM_COUNTER=" + path_};
}

std::uint64_t SharedFrameCounter::swaps() const {
    return le64toh(__atomic_load_n(&shared_->swaps, __ATOMIC_RELAXED));
}

std::optional<double>
SharedFrameCounter::programSecondsAround(const std::function<void()>& look) const {
    const auto load = [](const std::uint64_t& field) {
        return le64toh(__atomic_load_n(&field, __ATOMIC_ACQUIRE));
    };
    const auto shownBy = [&](std::uint64_t frame) {
        return load(shared_->shownReadingNs[frame % FrameCounter::kFramesKept]);
    };
    // The server has the frame `ended` before the look, and none after `begun`, whose shown
    // time is kept until as many frames again have begun.
    const auto ended = load(shared_->swaps);
    if (ended == 0) {
        return std::nullopt;
    }
    const auto earliest = shownBy(ended);
    look();
    const auto begun = load(shared_->begun);
    const auto latest = shownBy(begun);
    if (load(shared_->begun) - ended >= FrameCounter::kFramesKept || latest - earliest > 20000000) {
        return std::nullopt;
    }
    const auto first = load(shared_->firstReadingNs);
    return (static_cast<double>(earliest - first) + static_cast<double>(latest - first)) / 2e9;
}

std::chrono::steady_clock::time_point SharedFrameCounter::firstSwap() const {
    const auto ns = le64toh(__atomic_load_n(&shared_->firstSwapNs, __ATOMIC_RELAXED));
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

} // namespace xcheck
