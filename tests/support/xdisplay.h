// The X side of a program's window under test: found on the X server by its caption and the
// process that owns it (tests running side by side on one server open windows with the same
// caption), measured, and sent key events as a keyboard would send them.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace support {

class XDisplay {
public:
    // Whether a window's caption must be the one asked for, or only start with it.
    enum class Caption { Whole, Start };

    // Other tests' programs open and close windows on the same server while this one walks the
    // window tree: a window that vanishes mid-walk is an error to skip, not a reason for Xlib's
    // default handler to end the test process.
    XDisplay() : display_(XOpenDisplay(nullptr)) {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XDisplay() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    // Whether an X server answered.
    explicit operator bool() const { return display_ != nullptr; }

    // The window of process `pid` with `caption`, once it appears within `limit`.
    std::optional<Window> findWindow(const std::string& caption, pid_t pid, std::chrono::milliseconds limit,
                                     Caption match = Caption::Whole) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (auto window = find(DefaultRootWindow(display_), caption, match, pid)) return window;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

    std::pair<int, int> size(Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        return {attributes.width, attributes.height};
    }

    std::string caption(Window window) {
        char* name = nullptr;
        std::string text;
        if (XFetchName(display_, window, &name) != 0 && name != nullptr) text = name;
        if (name != nullptr) XFree(name);
        return text;
    }

    void sendKey(Window window, KeySym key, bool press) {
        XKeyEvent event{};
        event.type = press ? KeyPress : KeyRelease;
        event.display = display_;
        event.window = window;
        event.root = DefaultRootWindow(display_);
        event.time = CurrentTime;
        event.same_screen = True;
        event.keycode = XKeysymToKeycode(display_, key);
        XSendEvent(display_, window, True, press ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
        XFlush(display_);
    }

private:
    std::optional<pid_t> ownerOf(Window window) {
        const Atom property = XInternAtom(display_, "_NET_WM_PID", True);
        if (property == None) return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::optional<pid_t> owner;
        if (XGetWindowProperty(display_, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr && format == 32 && count == 1) {
            owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        }
        if (data != nullptr) XFree(data);
        return owner;
    }

    std::optional<Window> find(Window parent, const std::string& caption, Caption match, pid_t pid) {
        Window root = 0;
        Window up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, parent, &root, &up, &children, &count) == 0) return std::nullopt;
        std::optional<Window> found;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(display_, children[i], &name) != 0 && name != nullptr) {
                const std::string text = name;
                const bool named = match == Caption::Whole ? text == caption : text.rfind(caption, 0) == 0;
                if (named && ownerOf(children[i]) == pid) found = children[i];
                XFree(name);
            }
            if (!found) found = find(children[i], caption, match, pid);
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    Display* display_;
};

}  // namespace support
