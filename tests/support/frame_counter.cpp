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

std::chrono::steady_clock::time_point SharedFrameCounter::firstSwap() const {
    const auto ns = le64toh(__atomic_load_n(&shared_->firstSwapNs, __ATOMIC_RELAXED));
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

} // namespace xcheck
