// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Watches a rectangle of an X window (given as fractions of its size) and
// prints, as CLOCK_REALTIME nanoseconds, when it is painted:
//   paintwatch text   TITLE  X Y W H     the first window whose title matches
//                                        TITLE shows a rectangle that is not one
//                                        flat colour
//   paintwatch change WINDOW X Y W H     the rectangle first differs from when watched
//   paintwatch settle WINDOW X Y W H MS  its last change before MS milliseconds
//                                        without one (the start if none)
// or waits for a window, printing its id, or for the input focus:
//   paintwatch window TITLE              a shown top-level window's title matches
//   paintwatch focus  WINDOW             WINDOW has the input focus
// TITLE is an extended regular expression. Used through bench/xwindow.sh by
// bench/realwindow.sh and bench/peers.sh. It looks every millisecond (xdotool's
// --sync every 0.5 s), for at most 300 s (exit status 1 then).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <regex.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

long long nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Waits until a millisecond after the last look began (at once when that
// look took longer); false once the 300 s are over.
bool pause()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point deadline = Clock::now() + std::chrono::seconds(300);
    static Clock::time_point next = Clock::now();
    next = std::max(next + std::chrono::milliseconds(1), Clock::now());
    std::this_thread::sleep_until(next);
    return next < deadline;
}

// A viewable top-level window whose title matches title, or 0.
Window findWindow(Display *display, const regex_t &title)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        char *name = nullptr;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && XFetchName(display, children[i], &name) && name) {
            if (regexec(&title, name, 0, nullptr, 0) == 0)
                found = children[i];
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

struct Rect {
    double x, y, w, h;
};

// The rectangle's pixels as the server sends them, row after row (rows cut
// to their pixels), or nothing while the window cannot be read.
struct Pixels {
    std::vector<char> bytes;
    std::size_t pixelBytes = 0;

    bool flat() const
    {
        for (std::size_t at = pixelBytes; at < bytes.size(); at += pixelBytes)
            if (std::memcmp(bytes.data(), bytes.data() + at, pixelBytes) != 0)
                return false;
        return true;
    }
};

Pixels grab(Display *display, Window window, Rect rect)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    const int x = int(rect.x * attributes.width), y = int(rect.y * attributes.height);
    const unsigned w = unsigned(rect.w * attributes.width), h = unsigned(rect.h * attributes.height);
    XImage *image = w && h ? XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap) : nullptr;
    if (!image)
        return {};
    Pixels pixels;
    pixels.pixelBytes = std::size_t(std::max(image->bits_per_pixel / 8, 1));
    const std::size_t rowBytes = pixels.pixelBytes * w;
    pixels.bytes.reserve(rowBytes * h);
    for (unsigned row = 0; row < h; ++row) {
        const char *start = image->data + std::size_t(image->bytes_per_line) * row;
        pixels.bytes.insert(pixels.bytes.end(), start, start + rowBytes);
    }
    XDestroyImage(image);
    return pixels;
}

int ignoreErrors(Display *, XErrorEvent *) { return 0; }

bool compileTitle(regex_t *title, const char *pattern)
{
    if (regcomp(title, pattern, REG_EXTENDED | REG_NOSUB) == 0)
        return true;
    std::fprintf(stderr, "paintwatch: not a regular expression: %s\n", pattern);
    return false;
}

int waitForWindow(Display *display, const char *pattern)
{
    regex_t title;
    if (!compileTitle(&title, pattern))
        return 2;
    Window window = 0;
    while (!(window = findWindow(display, title)))
        if (!pause())
            return 1;
    std::printf("%lu\n", window);
    return 0;
}

int waitForFocus(Display *display, Window window)
{
    for (;;) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == window)
            return 0;
        if (!pause())
            return 1;
    }
}

// text, change and settle: when the rectangle is painted, as the header says.
int watchPaint(Display *display, const std::string &mode, char **argv, int argc)
{
    const Rect rect{std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]), std::atof(argv[6])};
    regex_t title;
    if (mode == "text" && !compileTitle(&title, argv[2]))
        return 2;
    Window window = mode == "text" ? 0 : Window(std::strtoul(argv[2], nullptr, 0));
    Pixels last = window ? grab(display, window, rect) : Pixels{};
    const long long quietNs = argc == 8 ? std::atoll(argv[7]) * 1000000LL : 0;
    long long changed = nowNs();
    while (mode != "settle" || nowNs() - changed < quietNs) {
        if (!pause())
            return 1;
        if (!window && !(window = findWindow(display, title)))
            continue;
        const long long at = nowNs();
        Pixels pixels = grab(display, window, rect);
        if (pixels.bytes.empty() || (mode == "text" ? pixels.flat() : pixels.bytes == last.bytes))
            continue;
        changed = at;
        last = std::move(pixels);
        if (mode != "settle")
            break;
    }
    std::printf("%lld\n", changed);
    return 0;
}

bool validArguments(const std::string &mode, int argc)
{
    if (mode == "window" || mode == "focus")
        return argc == 3;
    return (mode == "text" || mode == "change" || mode == "settle") && argc == (mode == "settle" ? 8 : 7);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!validArguments(mode, argc)) {
        std::fprintf(stderr, "usage: paintwatch text TITLE|change WINDOW|settle WINDOW X Y W H [MS]\n"
                             "       paintwatch window TITLE|focus WINDOW\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "paintwatch: no X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors); // a window not yet mapped or already gone
    int status = 0;
    if (mode == "window")
        status = waitForWindow(display, argv[2]);
    else if (mode == "focus")
        status = waitForFocus(display, Window(std::strtoul(argv[2], nullptr, 0)));
    else
        status = watchPaint(display, mode, argv, argc);
    XCloseDisplay(display);
    return status;
}
