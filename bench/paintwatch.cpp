// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Watches a rectangle of an X window (given as fractions of its size) and
// prints, as CLOCK_REALTIME nanoseconds, when it is painted:
//   paintwatch text   NAME   X Y W H     the first window titled NAME shows a
//                                        rectangle that is not one flat colour
//   paintwatch change WINDOW X Y W H     the rectangle first differs from when watched
//   paintwatch settle WINDOW X Y W H MS  its last change before MS milliseconds
//                                        without one (the start if none)
// Used by bench/realwindow.sh and bench/peers.sh; polls every 2 ms.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// A viewable top-level window titled name, or 0.
Window findWindow(Display *display, const char *name)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        char *title = nullptr;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && XFetchName(display, children[i], &title) && title) {
            if (std::strcmp(title, name) == 0)
                found = children[i];
            XFree(title);
        }
    }
    XFree(children);
    return found;
}

struct Rect {
    double x, y, w, h;
};

// The pixels of the rectangle, or nothing while the window cannot be read.
std::vector<unsigned long> grab(Display *display, Window window, Rect rect)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    const int x = int(rect.x * attributes.width), y = int(rect.y * attributes.height);
    const unsigned w = unsigned(rect.w * attributes.width), h = unsigned(rect.h * attributes.height);
    XImage *image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<unsigned long> pixels;
    pixels.reserve(std::size_t(w) * h);
    for (int row = 0; row < int(h); ++row)
        for (int column = 0; column < int(w); ++column)
            pixels.push_back(XGetPixel(image, column, row));
    XDestroyImage(image);
    return pixels;
}

bool flat(const std::vector<unsigned long> &pixels)
{
    for (unsigned long pixel : pixels)
        if (pixel != pixels.front())
            return false;
    return true;
}

int ignoreErrors(Display *, XErrorEvent *) { return 0; }

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc < 7 || (mode != "text" && mode != "change" && mode != "settle") || (mode == "settle") != (argc == 8)) {
        std::fprintf(stderr, "usage: paintwatch text NAME|change WINDOW|settle WINDOW X Y W H [MS]\n");
        return 2;
    }
    const Rect rect{std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]), std::atof(argv[6])};
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "paintwatch: no X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors); // a window not yet mapped or already gone
    const long long deadline = nowNs() + 300000000000LL;
    Window window = mode == "text" ? 0 : Window(std::strtoul(argv[2], nullptr, 0));
    std::vector<unsigned long> last = window ? grab(display, window, rect) : std::vector<unsigned long>{};
    const long long quietNs = mode == "settle" ? std::atoll(argv[7]) * 1000000LL : 0;
    long long changed = nowNs();
    while (mode != "settle" || nowNs() - changed < quietNs) {
        if (nowNs() > deadline)
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!window && !(window = findWindow(display, argv[2])))
            continue;
        const long long at = nowNs();
        std::vector<unsigned long> pixels = grab(display, window, rect);
        if (pixels.empty() || (mode == "text" ? flat(pixels) : pixels == last))
            continue;
        changed = at;
        last = std::move(pixels);
        if (mode != "settle")
            break;
    }
    std::printf("%lld\n", changed);
    XCloseDisplay(display);
    return 0;
}
