// SPDX-License-Identifier: MIT
#include "xdisplay.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

namespace xcheck {

namespace {

using namespace std::chrono_literals;

// Windows come and go under the tests' feet; a request on a gone one must not end the test.
int lastXError = 0;
// cppcheck-suppress constParameterCallback ; Xlib's handler type has it non-const
int recordError(Display* /*display*/, XErrorEvent* event) {
    // Returning is what keeps the test alive, since Xlib's default handler exits the process. The
    // call that failed then tells its caller through its own result, such as 0 from
    // XGetWindowAttributes.
    lastXError = event->error_code;
    return 0;
}

int nativeByteOrder() {
    // In memory the 1 is the bytes 01 00 on a little-endian machine and 00 01 on a big-endian one,
    // so the first byte tells them apart.
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1 ? LSBFirst : MSBFirst;
}

unsigned long wordAt(const XImage& image, int x, int y) {
    std::uint32_t word = 0;
    // Rows are bytes_per_line apart, which may be more than width * 4: with 400 bytes a line,
    // pixel (3, 2) starts at 2 * 400 + 3 * 4 = 812. Holds only for 32 bits a pixel, which
    // capture() checks first. memcpy needs no alignment of the data.
    std::memcpy(&word,
                image.data + (static_cast<std::ptrdiff_t>(y) * image.bytes_per_line) +
                    (static_cast<std::ptrdiff_t>(x) * 4),
                sizeof word);
    return word;
}

// The window's children, in stacking order.
std::vector<Window> childrenOf(Display* display, Window parent) {
    Window root = 0, grandparent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    // A window without children gives a null list, and one that has gone gives a failure; both
    // come back as an empty vector, with nothing to free.
    if (XQueryTree(display, parent, &root, &grandparent, &children, &count) != 0 &&
        children != nullptr) {
        found.assign(children, children + count);
        XFree(children);
    }
    return found;
}

// The viewable window with this title among the root's children, or inside the frames that a
// window manager puts around them, two levels down at most.
Window viewableTitled(Display* display, const std::string& title) {
    std::vector<Window> level = childrenOf(display, DefaultRootWindow(display));
    // Breadth first: depth 0 is the root's children, 1 and 2 the levels inside frames.
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<Window> below;
        for (const Window window : level) {
            char* name = nullptr;
            // Only a window without a title is taken for a frame and looked into. One with another
            // title is passed over together with its children.
            if (XFetchName(display, window, &name) == 0 || name == nullptr) {
                const auto children = childrenOf(display, window);
                below.insert(below.end(), children.begin(), children.end());
                continue;
            }
            const bool titled = title == name;
            XFree(name);
            XWindowAttributes attributes;
            // The window may have gone since its title was read, so its attributes count only if
            // the request succeeds. A titled window that is not yet mapped, or whose parent is
            // not, is passed over too.
            if (titled && XGetWindowAttributes(display, window, &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                return window;
            }
        }
        level = std::move(below);
    }
    return 0;
}

} // namespace

// The handler belongs to the whole process, not to one connection, so this covers each display
// that the test opens.
void recordXErrors() { XSetErrorHandler(recordError); }

pid_t serverPid(Display* display) {
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel keeps the peer's credentials for a connected Unix socket, so the answer does not
    // depend on anything the server says of itself. The -1 for a failure matches no real process,
    // so connectTo() refuses that connection.
    if (getsockopt(ConnectionNumber(display), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        return -1;
    }
    return peer.pid;
}

Display* connectTo(const std::string& name, pid_t server) {
    recordXErrors();
    Display* const connection = XOpenDisplay(name.c_str());
    if (connection == nullptr) {
        throw std::runtime_error("cannot connect to " + name + ", which " +
                                 describeProcess(server) + " serves");
    }
    const pid_t answering = serverPid(connection);
    if (answering != server) {
        // Nobody else holds the connection yet, so it has to be closed here before the throw.
        XCloseDisplay(connection);
        throw std::runtime_error("display " + name + " is answered by " +
                                 describeProcess(answering) +
                                 ", not by the server started for it, " + describeProcess(server));
    }
    return connection;
}

VirtualDisplay::VirtualDisplay(const std::string& screen, const std::vector<std::string>& options) {
    // HELLO_GLUT_XVFB names another Xvfb, such as one built for the program's architecture.
    auto environment = environmentWith("DISPLAY", "");
    if (const char* other = std::getenv("HELLO_GLUT_XVFB")) {
        setIn(environment, std::string("XVFB=") + other);
    }
    std::vector<std::string> argv{HELLO_GLUT_SOURCE "/scripts/xvfb", screen};
    argv.insert(argv.end(), options.begin(), options.end());
    server_ = std::make_unique<Process>(argv, environment);
    // "N PID" once its server answers display :N.
    int number = -1;
    pid_t pid = 0;
    // The output file is read afresh on each turn until both numbers can be parsed. A server
    // script that has ended stops the wait at once, rather than after the 15 seconds. If this
    // throws, ~VirtualDisplay() does not run, but server_ is already a complete member, and its
    // own destructor kills the child.
    for (const auto deadline = Clock::now() + std::chrono::seconds(15);
         std::sscanf(server_->standardOutput().c_str(), "%d %d", &number, &pid) != 2;) {
        if (Clock::now() > deadline || !server_->running()) {
            throw std::runtime_error("Xvfb did not start: " + server_->standardError());
        }
        std::this_thread::sleep_for(5ms);
    }
    name_ = ":" + std::to_string(number);
    connection_ = connectTo(name_, pid);
}

VirtualDisplay::~VirtualDisplay() {
    // This runs before the members are destroyed, so the connection closes while the server is
    // still there to hear it.
    if (connection_ != nullptr) {
        XCloseDisplay(connection_);
    }
}

void VirtualDisplay::shutDown() {
    if (connection_ != nullptr) {
        // The connection goes before the server: Xlib ends the process when it finds a connection
        // broken. Setting it to null keeps the destructor from closing it a second time, and
        // connection() returns null from here on.
        XCloseDisplay(connection_);
        connection_ = nullptr;
    }
    server_->kill();
}

Window waitForWindow(Display* display, const std::string& title,
                     std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // The title is looked for at least once, even with a timeout of zero.
    do {
        const Window found = viewableTitled(display, title);
        if (found != 0) {
            return found;
        }
        std::this_thread::sleep_for(20ms);
    } while (Clock::now() < deadline);
    return 0;
}

bool waitForNoWindow(Display* display, const std::string& title,
                     std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (viewableTitled(display, title) != 0) {
        // The deadline is checked after a look that still found the window, so one that goes
        // during the last sleep counts as gone.
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

Geometry geometryOf(Display* display, Window window) {
    // Zeroed, so that a window that has gone gives a size of 0 by 0 instead of stray values.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // The window's own x and y are relative to its parent, which may be a window manager's frame.
    // Translating its corner (0, 0) gives the place on the root.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

Image capture(Display* display, Window window) {
    const auto size = geometryOf(display, window);
    const auto before = Clock::now();
    XImage* raw = XGetImage(display, window, 0, 0, static_cast<unsigned>(size.width),
                            static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
    const auto after = Clock::now();
    if (raw == nullptr) {
        throw std::runtime_error("cannot read the window's pixels");
    }
    Image image;
    // The server read the pixels at some moment between the two: for a request sent at 10 ms and
    // answered at 14 ms this says 12 ms, at most 2 ms off.
    image.takenAt = before + (after - before) / 2;
    image.width = size.width;
    image.height = size.height;
    image.pixels.reserve(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
    // XGetPixel, a call for each pixel, took most of a capture's time under emulation, where the
    // captures must keep up with the flight: 32-bit pixels in this machine's order are read as
    // they lie.
    const bool asTheyLie = raw->bits_per_pixel == 32 && raw->byte_order == nativeByteOrder();
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const auto pixel = asTheyLie ? wordAt(*raw, x, y) : XGetPixel(raw, x, y);
            // The mask drops the bits above the low 24, which need not be zero: 0xff000000 becomes
            // 0, which litRegion() takes for black.
            image.pixels.push_back(static_cast<std::uint32_t>(pixel & 0xffffff));
        }
    }
    XDestroyImage(raw);
    return image;
}

LitRegion litRegion(const Image& image) {
    LitRegion region;
    std::vector<int> columns(static_cast<size_t>(std::max(image.width, 0)));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) == 0) {
                continue;
            }
            auto& column = columns[static_cast<size_t>(x)];
            region.tallestColumn = std::max(region.tallestColumn, ++column);
            // The first lit pixel sets the whole box, as the defaults would otherwise hold left at
            // 0. Rows come from the top down, so top is final from then on and bottom is simply
            // the current row. For lit pixels (3, 1), (2, 2) and (3, 2) the box is 2 to 3 across
            // and 1 to 2 down, the tallest column has 2, and the centre is (3.0, 2.0). With none
            // lit, width and height are 0.
            if (region.count++ == 0) {
                region.left = region.right = x;
                region.top = region.bottom = y;
            }
            region.left = std::min(region.left, x);
            region.right = std::max(region.right, x);
            region.bottom = y;
        }
    }
    return region;
}

void sendClientMessage(Display* display, Window destination, long eventMask, Window window,
                       Atom type, long first, long second) {
    // Zeroed, so the items of data beyond the two given go out as 0.
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = type;
    message.xclient.format = 32;
    message.xclient.data.l[0] = first;
    message.xclient.data.l[1] = second;
    XSendEvent(display, destination, False, eventMask, &message);
    // Waits until the server has handled the message, so that an error it causes reaches the
    // handler before this returns.
    XSync(display, False);
}

bool requestClose(Display* display, Window window) {
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom* taken = nullptr;
    int count = 0;
    bool takesIt = false;
    // The list is set, and has to be freed, only when this succeeds; a window without the
    // WM_PROTOCOLS property fails here and counts as not taking the message.
    if (XGetWMProtocols(display, window, &taken, &count) != 0) {
        takesIt = std::find(taken, taken + count, deleteWindow) != taken + count;
        XFree(taken);
    }
    if (!takesIt) {
        return false;
    }
    // With no event mask, the server gives the event to the client that created the window,
    // whatever events that client selected.
    sendClientMessage(display, window, NoEventMask, window, protocols,
                      static_cast<long>(deleteWindow), CurrentTime);
    return true;
}

void typeKeys(Display* display, const std::vector<std::string>& keysyms) {
    // All names are looked up before any key goes down, so an unknown one throws with no key left
    // held. The code stands for the key alone: "A" and "a" can give the same one, and Shift is
    // pressed only if it is named.
    std::vector<KeyCode> codes;
    for (const auto& name : keysyms) {
        const KeySym symbol = XStringToKeysym(name.c_str());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0) {
            throw std::runtime_error("no key on this keyboard for " + name);
        }
        codes.push_back(code);
    }
    for (const auto code : codes) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    }
    // For {"Control_L", "c"} this makes Control down, c down, c up, Control up, so the modifier is
    // held around the key.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(display, *code, False, CurrentTime);
    }
    XSync(display, False);
}

void pressKeys(Display* display, Window window, const std::vector<std::string>& keysyms) {
    // The focus request goes first on the same connection, and the server handles requests in
    // order, so the keys that follow find the focus already moved.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    typeKeys(display, keysyms);
}

namespace {

// Takes the events of `damage` that have come, unread, and leaves the others.
void dropEventsOf(Display* display, Damage damage, int eventBase) {
    std::vector<XEvent> others;
    XEvent event;
    while (XCheckTypedEvent(display, eventBase + XDamageNotify, &event) != 0) {
        if (reinterpret_cast<const XDamageNotifyEvent&>(event).damage != damage) {
            others.push_back(event);
        }
    }
    // Each event put back goes to the head of the queue, so the last must go first: A and B return
    // as B, then A in front of it.
    for (auto other = others.rbegin(); other != others.rend(); ++other) {
        XPutBackEvent(display, &*other);
    }
}

// The X server's clock, which stamps its events, is CLOCK_MONOTONIC in milliseconds, as
// steady_clock is, in 32 bits.
Clock::time_point fromServerTime(Time stamp) {
    const auto now = Clock::now();
    const auto nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    // Unsigned subtraction stays right when the 32-bit clock wraps, about every 49.7 days: a stamp
    // of 0xfffffff0 and a clock whose low bits are 0x10 give 0x20, or 32 ms ago.
    const std::uint32_t sinceMs =
        static_cast<std::uint32_t>(nowMs.count()) - static_cast<std::uint32_t>(stamp);
    return now - std::chrono::milliseconds(sinceMs);
}

} // namespace

FrameArrivals::FrameArrivals(Display* display, Window window) : display_(display), window_(window) {
    if (ImageByteOrder(display) != nativeByteOrder()) {
        throw std::runtime_error("the X server's byte order is not ours: its damage events come "
                                 "without their time stamps");
    }
    int errorBase = 0;
    if (XDamageQueryExtension(display, &eventBase_, &errorBase) == 0) {
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    // An event for each request that draws, with no need to acknowledge the last; and one as the
    // damage is made, of the whole window, which is no frame.
    damage_ = XDamageCreate(display, window, XDamageReportRawRectangles);
    // The round trip brings the event of the damage's making into the queue, where the next line
    // can drop it.
    XSync(display, False);
    dropEventsOf(display, damage_, eventBase_);
}

FrameArrivals::~FrameArrivals() {
    // The connection is borrowed, not owned, so it must still be open here: this object has to go
    // before the display it watches.
    XDamageDestroy(display_, damage_);
    XSync(display_, False);
}

std::optional<FrameArrivals::Arrival> FrameArrivals::captureLatest() {
    XGrabServer(display_);
    // Once the server has answered, the grab holds, and the events of all that was drawn before it
    // are in the queue. The loop below empties that queue, dropping events of other kinds as well,
    // and keeps the last stamp: of frames at 100 and 116 ms, 116 stays.
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        const auto& damaged = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (event.type == eventBase_ + XDamageNotify && damaged.damage == damage_) {
            latest_ = fromServerTime(damaged.timestamp);
        }
    }
    std::optional<Arrival> arrival;
    if (latest_) {
        arrival = Arrival{capture(display_, window_), *latest_};
        // The frame is handed out once; the next call returns nothing unless another has come.
        latest_.reset();
    }
    XUngrabServer(display_);
    // The ungrab would otherwise wait in Xlib's buffer, and the other clients, the program drawing
    // the frames among them, would stay held up.
    XFlush(display_);
    return arrival;
}

int waitForRedraws(Display* display, Window window, int wanted, std::chrono::milliseconds limit,
                   Process* drawing) {
    int eventBase = 0, errorBase = 0;
    if (XDamageQueryExtension(display, &eventBase, &errorBase) == 0) {
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    // An event once the window is damaged, and again only once that has been taken back: each
    // event a redraw, on a server of either byte order. The server reports the whole window as
    // damaged as the damage is made: that one is taken back unseen.
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);
    dropEventsOf(display, damage, eventBase);
    XDamageSubtract(display, damage, None, None);
    int redraws = 0;
    auto deadline = Clock::now() + limit;
    while (redraws < wanted && Clock::now() < deadline &&
           (drawing == nullptr || drawing->running())) {
        while (redraws < wanted && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase + XDamageNotify &&
                reinterpret_cast<const XDamageNotifyEvent&>(event).damage == damage) {
                ++redraws;
                // The limit bounds the wait for each redraw, not the total: three redraws with a
                // limit of 20 s may take nearly 60 s.
                deadline = Clock::now() + limit;
                // Without this the server would report no further damage. What is drawn before the
                // server handles it belongs to the redraw just counted.
                XDamageSubtract(display, damage, None, None);
            }
        }
        XFlush(display);
        std::this_thread::sleep_for(1ms);
    }
    XDamageDestroy(display, damage);
    XSync(display, False);
    return redraws;
}

} // namespace xcheck
