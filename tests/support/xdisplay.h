// SPDX-License-Identifier: MIT
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"

namespace xcheck {

// Lets X errors pass instead of ending the test, as Xlib would: windows come and go under its feet.
void recordXErrors();

// The process that answers a connection: the one listening on the socket it reached.
pid_t serverPid(Display* display);

// Opens the display `name` and makes sure that `server`, which the test started, answers it: a
// display name can reach another X server on the machine, in another root or namespace.
Display* connectTo(const std::string& name, pid_t server);

// An Xvfb server on a display number that was free, and a connection to it; both end with it.
class VirtualDisplay {
public:
    // `screen` is Xvfb's WIDTHxHEIGHTxDEPTH; `options` go to Xvfb as they are.
    explicit VirtualDisplay(const std::string& screen = "1024x768x24",
                            const std::vector<std::string>& options = {});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    VirtualDisplay(VirtualDisplay&&) = delete;
    VirtualDisplay& operator=(VirtualDisplay&&) = delete;

    const std::string& name() const { return name_; } // ":N"
    Display* connection() const { return connection_; }

    // The server goes away under its clients, as when an X session ends; ours leaves first.
    void shutDown();

private:
    std::unique_ptr<Process> server_;
    std::string name_;
    Display* connection_ = nullptr;
};

struct Geometry {
    int x, y, width, height; // x and y on the root window
};

struct Image {
    Clock::time_point takenAt; // half way through the round trip that fetched it
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row from the top
    std::uint32_t at(int x, int y) const {
        return pixels[(static_cast<size_t>(y) * static_cast<size_t>(width)) +
                      static_cast<size_t>(x)];
    }
};

// Where the non-black pixels of an image are.
struct LitRegion {
    int count = 0;
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive
    int tallestColumn = 0;                          // the most lit pixels in one column
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    double centreX() const { return (left + right + 1) / 2.0; }
    double centreY() const { return (top + bottom + 1) / 2.0; }
};

// The viewable top-level window with this title; 0 if none appears in time.
Window waitForWindow(Display* display, const std::string& title,
                     std::chrono::milliseconds timeout = kPatience);
// Whether no such window is left, or goes within `timeout`.
bool waitForNoWindow(Display* display, const std::string& title,
                     std::chrono::milliseconds timeout = kPatience);
Geometry geometryOf(Display* display, Window window);
Image capture(Display* display, Window window);
LitRegion litRegion(const Image& image);

// Sends a client message of `type` about `window`, with two items of data, to `destination`.
void sendClientMessage(Display* display, Window destination, long eventMask, Window window,
                       Atom type, long first, long second);

// Sends the WM_DELETE_WINDOW message that a window manager's close button sends; false if the
// window does not take that message.
bool requestClose(Display* display, Window window);

// Presses the keys in order and releases them in reverse, wherever the keyboard's focus is.
void typeKeys(Display* display, const std::vector<std::string>& keysyms);

// Types the keys with the window focused.
void pressKeys(Display* display, Window window, const std::vector<std::string>& keysyms);

// Waits until the window's contents have been replaced `wanted` times, as the server saw it, and
// says how many times they were: fewer only if none came for `limit`, which is there
// for a program that hangs, not to time one that is slow (an emulated one on a busy machine), or
// if `drawing`, the program that draws them, has ended.
int waitForRedraws(Display* display, Window window, int wanted,
                   std::chrono::milliseconds limit = kPatience, Process* drawing = nullptr);

// The frames that the X server takes for a window from the moment this is made, each stamped by
// the server as it takes it (DAMAGE). A server of another byte order than ours sends no stamp
// (its swapped events leave it out), so there this throws.
class FrameArrivals {
public:
    FrameArrivals(Display* display, Window window);
    ~FrameArrivals();
    FrameArrivals(const FrameArrivals&) = delete;
    FrameArrivals& operator=(const FrameArrivals&) = delete;
    FrameArrivals(FrameArrivals&&) = delete;
    FrameArrivals& operator=(FrameArrivals&&) = delete;

    // The frame that the server took last, captured with the server held, so that no other comes
    // in between, and the moment the server took it; none if it has taken none since the last.
    struct Arrival {
        Image image;
        Clock::time_point takenAt;
    };
    std::optional<Arrival> captureLatest();

private:
    Display* display_;
    Window window_;
    unsigned long damage_ = 0;
    int eventBase_ = 0;
    std::optional<Clock::time_point> latest_; // not yet captured
};

} // namespace xcheck
