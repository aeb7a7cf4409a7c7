// SPDX-License-Identifier: MIT
#include "desktop.h"

#include <X11/Xatom.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace xcheck {

namespace {

using namespace std::chrono_literals;

std::string makePrivateDirectory(const std::string& stem) {
    std::string pattern = std::filesystem::temp_directory_path() / (stem + "-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder for " + stem);
    }
    return pattern;
}

// The atoms listed in a window's ATOM-array property.
std::vector<Atom> atomsOf(Display* display, Window window, const char* property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 4096, False,
                           XA_ATOM, &type, &format, &count, &left, &data) == Success &&
        data != nullptr) {
        const auto* list = reinterpret_cast<const Atom*>(data);
        atoms.assign(list, list + count);
        XFree(data);
    }
    return atoms;
}

// Is some process XWayland, serving this display?
bool xwaylandServes(const std::string& displayName) {
    const std::filesystem::directory_iterator processes("/proc");
    return std::any_of(begin(processes), end(processes), [&](const auto& entry) {
        const auto cmdline = readFile(entry.path() / "cmdline");
        const auto program = cmdline.substr(0, cmdline.find('\0'));
        return std::filesystem::path(program).filename() == "Xwayland" &&
               cmdline.find(std::string(1, '\0') + displayName + '\0') != std::string::npos;
    });
}

} // namespace

WindowManagerDesktop::WindowManagerDesktop() : home_(makePrivateDirectory("hello-glut-wm-home")) {
    auto environment = environmentWith("DISPLAY", display_.name());
    setIn(environment, "HOME=" + home_); // openbox reads and writes its settings under HOME
    windowManager_ =
        std::make_unique<Process>(std::vector<std::string>{"openbox", "--sm-disable"}, environment);
    // Ready once it has claimed the screen and says which window manager it is.
    Display* const x = display_.connection();
    const auto check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    for (const auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &left, &data);
        if (data != nullptr) {
            XFree(data);
        }
        if (count == 1) {
            return;
        }
        if (!windowManager_->running()) {
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    throw std::runtime_error("openbox did not start: " + windowManager_->standardError());
}

WindowManagerDesktop::~WindowManagerDesktop() {
    windowManager_.reset();
    std::filesystem::remove_all(home_);
}

WaylandDesktop::WaylandDesktop() : runtimeDirectory_(makePrivateDirectory("hello-glut-wayland")) {
    const auto log = runtimeDirectory_ + "/weston.log";
    auto environment = environmentWith("DISPLAY", "");
    setIn(environment, "XDG_RUNTIME_DIR=" + runtimeDirectory_);
    environment.erase(
        std::remove_if(environment.begin(), environment.end(),
                       [](const std::string& e) { return e.rfind("WAYLAND_DISPLAY=", 0) == 0; }),
        environment.end());
    compositor_ = std::make_unique<Process>(
        std::vector<std::string>{"weston", "--backend=headless-backend.so", "--use-pixman",
                                 "--xwayland", "--socket=wayland-hello-glut", "--width=1024",
                                 "--height=768", "--idle-time=0", "--log=" + log},
        environment);
    // Weston names the display its XWayland will serve once it is listening for X clients.
    const std::string listening = "xserver listening on display :";
    for (const auto deadline = Clock::now() + std::chrono::seconds(15);
         name_.empty() && Clock::now() < deadline;) {
        const auto text = readFile(log);
        const auto at = text.find(listening);
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            const auto digits = at + listening.size();
            name_ =
                ":" + text.substr(digits, text.find_first_not_of("0123456789", digits) - digits);
        } else if (!compositor_->running()) {
            break;
        } else {
            std::this_thread::sleep_for(10ms);
        }
    }
    if (name_.empty()) {
        throw std::runtime_error("weston did not start XWayland: " + readFile(log));
    }
    recordXErrors();
    connection_ = XOpenDisplay(name_.c_str()); // the first client starts XWayland
    if (connection_ == nullptr) {
        throw std::runtime_error("cannot connect to XWayland on " + name_);
    }
}

WaylandDesktop::~WaylandDesktop() {
    stop();
    std::filesystem::remove_all(runtimeDirectory_);
}

bool WaylandDesktop::stop() {
    if (connection_ != nullptr) {
        XCloseDisplay(connection_);
        connection_ = nullptr;
    }
    compositor_->kill();
    for (const auto deadline = Clock::now() + std::chrono::seconds(3); Clock::now() < deadline;) {
        if (!xwaylandServes(name_)) {
            return !compositor_->running();
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

Window frameOf(Display* display, Window window) {
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
            return 0;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            return window;
        }
        window = parent;
    }
}

std::string textProperty(Display* display, Window window, const std::string& property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, property.c_str(), False), 0, 1024,
                           False, AnyPropertyType, &type, &format, &count, &left,
                           &data) == Success &&
        data != nullptr) {
        if (format == 8) {
            text.assign(reinterpret_cast<const char*>(data), count);
        }
        XFree(data);
    }
    return text;
}

bool askWindowManagerToClose(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    const Atom close = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    const auto supported = atomsOf(display, root, "_NET_SUPPORTED");
    if (std::find(supported.begin(), supported.end(), close) == supported.end()) {
        return false;
    }
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = close;
    message.xclient.format = 32;
    message.xclient.data.l[0] = CurrentTime;
    message.xclient.data.l[1] = 2; // from a pager or task bar: what the user asked for
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XSync(display, False);
    return true;
}

} // namespace xcheck
