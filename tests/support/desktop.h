// SPDX-License-Identifier: MIT
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "process.h"
#include "xdisplay.h"

namespace xcheck {

// Where a user runs the program: an X display with something managing its windows.
class Desktop {
public:
    virtual ~Desktop() = default;
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    Desktop(Desktop&&) = delete;
    Desktop& operator=(Desktop&&) = delete;

    virtual const std::string& name() const = 0; // the X display, ":N"
    virtual Display* connection() const = 0;
    // What the desktop's own programs said, for a failure message.
    virtual std::string log() const = 0;
    // Types the keys to the window, as its user would.
    virtual void pressKeys(Window window, const std::vector<std::string>& keysyms) {
        xcheck::pressKeys(connection(), window, keysyms);
    }
};

// Openbox managing an Xvfb of its own, with the decorations and placement of a real session.
class WindowManagerDesktop : public Desktop {
public:
    WindowManagerDesktop();
    ~WindowManagerDesktop() override;
    WindowManagerDesktop(const WindowManagerDesktop&) = delete;
    WindowManagerDesktop& operator=(const WindowManagerDesktop&) = delete;
    WindowManagerDesktop(WindowManagerDesktop&&) = delete;
    WindowManagerDesktop& operator=(WindowManagerDesktop&&) = delete;

    const std::string& name() const override { return display_.name(); }
    Display* connection() const override { return display_.connection(); }
    std::string log() const override;

private:
    VirtualDisplay display_;
    std::unique_ptr<Process> windowManager_;
    std::string home_;
};

// Weston as a window on an Xvfb of its own, whose keyboard is the compositor's seat, on a runtime
// folder and socket of its own, with XWayland for X programs such as this one.
class WaylandDesktop : public Desktop {
public:
    WaylandDesktop();
    ~WaylandDesktop() override;
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;
    WaylandDesktop(WaylandDesktop&&) = delete;
    WaylandDesktop& operator=(WaylandDesktop&&) = delete;

    const std::string& name() const override { return name_; }
    Display* connection() const override { return connection_; }
    std::string log() const override;
    // Weston's window manager takes the focus back from any X client that moves it, so the keys go
    // the way a user's do: typed on the seat, once the compositor has focused the window.
    void pressKeys(Window window, const std::vector<std::string>& keysyms) override;

    // Stops the compositor, which stops its XWayland; false if either is left running.
    bool stop();

private:
    std::string compositorLog() const;

    VirtualDisplay seat_;
    std::string runtimeDirectory_;
    std::string log_;
    std::unique_ptr<Process> compositor_;
    std::string name_;
    Display* connection_ = nullptr;
};

// The window manager's frame around a top-level window: its ancestor just below the root.
Window frameOf(Display* display, Window window);

// A string property of a window, such as the title a window manager shows; "" if unset.
std::string textProperty(Display* display, Window window, const std::string& property);

// Asks the window manager to close the window (_NET_CLOSE_WINDOW), as a task bar or the
// decoration's close button does; false if no window manager says it can.
bool askWindowManagerToClose(Display* display, Window window);

} // namespace xcheck
