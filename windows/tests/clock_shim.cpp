// SPDX-License-Identifier: MIT
// The tests' own winmm.dll for the Windows program, put beside it by its launcher (under-wine):
// the clock that freeglut reads, timeGetTime, held as the frame shim holds a Linux program's
// (tests/support/frame_shim.cpp), at its first reading plus what the watcher sets in the counter
// file (FRAME_SHIM_COUNTER, FRAME_SHIM_CLOCK_HELD=1). The rest of what the program takes from
// winmm is that of a machine without a joystick.
#define _WINMM_ // defining winmm's calls, not importing them
#include <windows.h>

#include <mmsystem.h>

#include <cstdlib>
#include <cstring>

#include "frame_counter.h" // little-endian, as this machine is

namespace {

xcheck::FrameCounter* counter = nullptr;
DWORD fromMs = 0;
DWORD ownThread = 0; // the program's, which loads this

xcheck::FrameCounter* mapCounter() {
    const char* path = std::getenv("FRAME_SHIM_COUNTER");
    const char* held = std::getenv("FRAME_SHIM_CLOCK_HELD");
    if (path == nullptr || held == nullptr || std::strcmp(held, "1") != 0) {
        return nullptr;
    }
    // The Linux path, on Wine's drive Z:, the Linux root.
    char windowsPath[MAX_PATH] = "Z:";
    std::strncat(windowsPath, path, sizeof windowsPath - 3);
    for (char* c = windowsPath; *c != '\0'; ++c) {
        *c = *c == '/' ? '\\' : *c;
    }
    HANDLE file =
        CreateFileA(windowsPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    CloseHandle(file);
    if (mapping == nullptr) {
        return nullptr;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(xcheck::FrameCounter));
    CloseHandle(mapping);
    return static_cast<xcheck::FrameCounter*>(view);
}

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved); // Windows calls it

BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        counter = mapCounter();
        fromMs = GetTickCount();
        ownThread = GetCurrentThreadId();
    }
    return TRUE;
}

DWORD WINAPI timeGetTime() {
    if (counter == nullptr) {
        return GetTickCount();
    }
    const auto heldNs = __atomic_load_n(&counter->heldNs, __ATOMIC_ACQUIRE);
    if (GetCurrentThreadId() == ownThread) {
        __atomic_store_n(&counter->readHeldNs, heldNs, __ATOMIC_RELEASE);
    }
    return fromMs + static_cast<DWORD>(heldNs / 1000000);
}

MMRESULT WINAPI timeBeginPeriod(UINT /*period*/) { return TIMERR_NOERROR; }
MMRESULT WINAPI timeEndPeriod(UINT /*period*/) { return TIMERR_NOERROR; }
MMRESULT WINAPI joyGetDevCapsA(UINT_PTR /*id*/, LPJOYCAPSA /*caps*/, UINT /*size*/) {
    return JOYERR_UNPLUGGED;
}
MMRESULT WINAPI joyGetPosEx(UINT /*id*/, LPJOYINFOEX /*info*/) { return JOYERR_UNPLUGGED; }

} // extern "C"
