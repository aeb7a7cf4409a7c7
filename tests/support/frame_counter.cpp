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

namespace {

std::uint64_t load(const std::uint64_t& field) {
    return le64toh(__atomic_load_n(&field, __ATOMIC_ACQUIRE));
}

} // namespace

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
    std::vector<std::string> entries{"FRAME_SHIM_COUNTER=" + path_};
    if (shim.extension() == ".dll") {
        // A Windows program takes it from its own folder, where its launcher puts it.
        entries.push_back("FRAME_SHIM_DLL=" + shim.string());
    } else {
        // LD_PRELOAD splits at spaces, so the shim goes by its bare name, on the library path.
        entries.push_back("LD_PRELOAD=" + shim.filename().string());
        entries.push_back("LD_LIBRARY_PATH=" + shim.parent_path().string());
    }
    return entries;
}

std::uint64_t SharedFrameCounter::swaps() const { return load(shared_->swaps); }

std::chrono::steady_clock::time_point SharedFrameCounter::firstSwap() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::nanoseconds(load(shared_->firstSwapNs)));
}

std::chrono::nanoseconds SharedFrameCounter::shortestFrame() const {
    return std::chrono::nanoseconds(load(shared_->shortestFrameNs));
}

void SharedFrameCounter::holdClockAt(std::chrono::milliseconds held) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(held).count();
    __atomic_store_n(&shared_->heldNs, htole64(static_cast<std::uint64_t>(ns)), __ATOMIC_RELEASE);
}

std::chrono::milliseconds SharedFrameCounter::readAt() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::nanoseconds(load(shared_->readHeldNs)));
}

} // namespace xcheck
