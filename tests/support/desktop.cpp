// SPDX-License-Identifier: MIT
#include "desktop.h"

#include <X11/Xatom.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace xcheck {

namespace {

using namespace std::chrono_literals;

// The folder of the X sockets, as X servers make it: anyone's to use, and each socket its owner's.
// Weston binds its socket there without making it first.
void makeX11SocketFolder() {
    const char* const folder = "/tmp/.X11-unix";
    if (mkdir(folder, 01777) == 0) {
        chmod(folder, 01777); // past the umask
    } else if (errno != EEXIST) {
        throw std::system_error(errno, std::generic_category(), std::string("mkdir ") + folder);
    }
}

// The 32-bit items of a window's property of this type: atoms, windows, cardinals.
std::vector<unsigned long> itemsOf(Display* display, Window window, const char* property,
                                   Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 4096, False,
                           type, &actualType, &format, &count, &left, &data) == Success &&
        data != nullptr) {
        if (format == 32) { // which Xlib hands over as longs
            const auto* list = reinterpret_cast<const unsigned long*>(data);
            items.assign(list, list + count);
        }
        XFree(data);
    }
    return items;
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
    // Ready once it frames a window of ours. Its first start on a machine may take a while
    // (fonts, caches), which is no part of the time the program has to show its window.
    Display* const x = display_.connection();
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XStoreName(x, probe, "hello-glut test probe");
    XMapWindow(x, probe);
    XSync(x, False);
    bool framed = false;
    while (!framed && windowManager_->running() && Clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        XWindowAttributes attributes{};
        framed = frameOf(x, probe) != probe && XGetWindowAttributes(x, probe, &attributes) != 0 &&
                 attributes.map_state == IsViewable;
    }
    XDestroyWindow(x, probe);
    XSync(x, False);
    if (!framed) {
        throw std::runtime_error("openbox framed no window on " + display_.name() +
                                 " within a minute; it said: " + windowManager_->standardError());
    }
}

WindowManagerDesktop::~WindowManagerDesktop() {
    windowManager_.reset();
    std::filesystem::remove_all(home_);
}

std::string WindowManagerDesktop::log() const {
    return "openbox said: " + windowManager_->standardError();
}

WaylandDesktop::WaylandDesktop()
    : runtimeDirectory_(makePrivateDirectory("hello-glut-wayland")),
      log_(runtimeDirectory_ + "/weston.log") {
    makeX11SocketFolder();
    // Its window fills the seat's screen, under the pointer, so the seat's keys go to it; and
    // nothing moves the pointer or the focus there, which would take the compositor's focus away.
    auto environment = environmentWith("DISPLAY", seat_.name());
    setIn(environment, "XDG_RUNTIME_DIR=" + runtimeDirectory_);
    unsetIn(environment, "WAYLAND_DISPLAY");
    // Weston stamps every log line with the local time. With no TZ and no /etc/localtime, as in a
    // minimal root, each stamp looks for the zone file again, and that overwrites the error of a
    // failed bind of the abstract X socket: Weston then takes a display that another X server on
    // the machine answers. With TZ set, the zone is looked up once, at the first line.
    setIn(environment, "TZ=UTC");
    compositor_ = std::make_unique<Process>(
        std::vector<std::string>{"weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland",
                                 "--socket=wayland-hello-glut", "--width=1024", "--height=768",
                                 "--idle-time=0", "--log=" + log_},
        environment);
    // Weston names the display its XWayland will serve once it is listening for X clients.
    const std::string listening = "xserver listening on display :";
    for (const auto deadline = Clock::now() + std::chrono::seconds(15);
         name_.empty() && Clock::now() < deadline;) {
        const auto text = readFile(log_);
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
        throw std::runtime_error("weston did not start XWayland; " + compositorLog());
    }
    // Weston listens on the X sockets itself, and hands them to XWayland, which the first client
    // starts.
    try {
        connection_ = connectTo(name_, compositor_->pid());
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(error.what() + ("; " + compositorLog()));
    }
}

WaylandDesktop::~WaylandDesktop() {
    stop();
    std::filesystem::remove_all(runtimeDirectory_);
}

std::string WaylandDesktop::log() const { return compositorLog(); }

void WaylandDesktop::pressKeys(Window window, const std::vector<std::string>& keysyms) {
    // The compositor focuses a new window on its seat, and its window manager then gives it the X
    // focus and names it the active window.
    for (const auto deadline = Clock::now() + kPatience;;) {
        Window focus = 0;
        int revertTo = 0;
        XGetInputFocus(connection_, &focus, &revertTo);
        if (focus == window &&
            itemsOf(connection_, DefaultRootWindow(connection_), "_NET_ACTIVE_WINDOW", XA_WINDOW) ==
                std::vector<unsigned long>{window}) {
            break;
        }
        if (Clock::now() > deadline) {
            throw std::runtime_error("Weston did not focus the window; " + compositorLog());
        }
        std::this_thread::sleep_for(10ms);
    }
    typeKeys(seat_.connection(), keysyms);
}

std::string WaylandDesktop::compositorLog() const { return "weston's log:\n" + readFile(log_); }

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
    const auto supported = itemsOf(display, root, "_NET_SUPPORTED", XA_ATOM);
    if (std::find(supported.begin(), supported.end(), close) == supported.end()) {
        return false;
    }
    // From a pager or task bar: what the user asked for.
    sendClientMessage(display, root, SubstructureRedirectMask | SubstructureNotifyMask, window,
                      close, CurrentTime, 2);
    return true;
}

} // namespace xcheck
