// Clicks a button of a program under measurement from outside it, through the X server (XTest),
// and times how long until the boxes that show the reply have been drawn with a new value: the
// time of the X damage report, on this process's clock, of the repaint after which every box
// shows text that differs from what it showed before the click. The program writes where its
// window and controls are (BenchProbe::writePlacesWhenAlone); the module simulator must change
// every value between two clicks (a --ramp on each channel read).
//
// Usage: qx40bench_click --places FILE --button NAME --boxes NAME[,NAME...] [--clicks N]
//                        [--gap-ms MS]
// Prints "click_ms <ms>" per click, then click_ms_median, click_ms_min, click_ms_max and
// click_missed (clicks whose boxes were not drawn within 3 s).
#include "median.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kTimeoutMs = 3000;
// Inside a box's frame and margin, and how many dark pixels make text.
constexpr int kInset = 3;
constexpr int kTextPixels = 10;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool intersects(const XRectangle& r) const {
        return x < r.x + r.width && r.x < x + w && y < r.y + r.height && r.y < y + h;
    }
};

struct Geometry {
    Window window = 0;
    int left = 0, top = 0;
    std::map<std::string, Rect> controls;
};

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

bool readGeometry(const std::string& path, Geometry& geometry) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (name == "window") {
            unsigned long id = 0;
            fields >> id >> geometry.left >> geometry.top;
            geometry.window = Window(id);
        } else if (!name.empty()) {
            Rect& r = geometry.controls[name];
            fields >> r.x >> r.y >> r.w >> r.h;
        }
    }
    return geometry.window != 0;
}

// The pixels inside a box, as drawn now.
std::vector<unsigned long> pixelsOf(Display* display, Window window, const Rect& box) {
    const int w = box.w - 2 * kInset;
    const int h = box.h - 2 * kInset;
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, window, box.x + kInset, box.y + kInset, unsigned(w),
                              unsigned(h), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            pixels.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return pixels;
}

// Text is there when enough pixels are dark: the glyphs are drawn in the text colour on the
// base, while a blank box has only the style's light shading inside its frame.
bool showsText(Display* display, const std::vector<unsigned long>& pixels) {
    const Visual* visual = DefaultVisual(display, DefaultScreen(display));
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return int((pixel >> shift) & mask);
    };
    const auto dark = [&](unsigned long p) {
        return channel(p, visual->red_mask) + channel(p, visual->green_mask) +
                   channel(p, visual->blue_mask) <
               3 * 128;
    };
    return std::count_if(pixels.begin(), pixels.end(), dark) >= kTextPixels;
}

std::string option(int argc, char** argv, const char* name, const char* fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    }
    return fallback;
}

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> parts;
    std::istringstream in(list);
    std::string part;
    while (std::getline(in, part, ','))
        parts.push_back(part);
    return parts;
}

// Waits for X events until `done` says so or the time-out passes; false on time-out.
template <class Done> bool waitFor(Display* display, double deadlineMs, Done done) {
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (done(event))
                return true;
        }
        const double left = deadlineMs - nowMs();
        if (left <= 0)
            return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(left) + 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string geometryPath = option(argc, argv, "--places", "");
    const std::string buttonName = option(argc, argv, "--button", "");
    const std::vector<std::string> boxNames = split(option(argc, argv, "--boxes", ""));
    const int clicks = std::atoi(option(argc, argv, "--clicks", "20").c_str());
    const int gapMs = std::atoi(option(argc, argv, "--gap-ms", "700").c_str());

    Geometry geometry;
    if (!readGeometry(geometryPath, geometry) || !geometry.controls.count(buttonName)) {
        std::fprintf(stderr, "qx40bench_click: no window or no %s in %s\n", buttonName.c_str(),
                     geometryPath.c_str());
        return 2;
    }
    std::vector<Rect> boxes;
    for (const std::string& name : boxNames) {
        if (!geometry.controls.count(name)) {
            std::fprintf(stderr, "qx40bench_click: no box %s\n", name.c_str());
            return 2;
        }
        boxes.push_back(geometry.controls[name]);
    }

    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0, major = 0, minor = 0, xtestEvent = 0, xtestError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError) ||
        !XTestQueryExtension(display, &xtestEvent, &xtestError, &major, &minor)) {
        std::fprintf(stderr, "qx40bench_click: no X display with DAMAGE and XTEST\n");
        return 2;
    }
    const Damage damage = XDamageCreate(display, geometry.window, XDamageReportRawRectangles);
    const Rect& button = geometry.controls[buttonName];
    XTestFakeMotionEvent(display, -1, geometry.left + button.x + button.w / 2,
                         geometry.top + button.y + button.h / 2, CurrentTime);
    XSync(display, False);

    // The first click warms the program's caches (glyphs of the digits, the line) and is not
    // counted.
    std::vector<double> times;
    int missed = 0;
    for (int click = 0; click <= clicks; ++click) {
        std::vector<std::vector<unsigned long>> before;
        for (const Rect& box : boxes)
            before.push_back(pixelsOf(display, geometry.window, box));
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        const double pressed = nowMs();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        double drawn = 0;
        const bool seen = waitFor(display, pressed + kTimeoutMs, [&](const XEvent& event) {
            if (event.type != damageEvent + XDamageNotify)
                return false;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            const double at = nowMs();
            if (std::none_of(boxes.begin(), boxes.end(),
                             [&](const Rect& box) { return box.intersects(notify.area); }))
                return false;
            for (size_t i = 0; i < boxes.size(); ++i) {
                const std::vector<unsigned long> now = pixelsOf(display, geometry.window, boxes[i]);
                if (now == before[i] || !showsText(display, now))
                    return false;
            }
            drawn = at;
            return true;
        });
        XDamageSubtract(display, damage, None, None);
        if (click > 0) {
            if (seen) {
                times.push_back(drawn - pressed);
                std::printf("click_ms %.2f\n", drawn - pressed);
            } else {
                ++missed;
            }
        }
        // Let the program settle before the next click: the burst's silence and more.
        waitFor(display, nowMs() + gapMs, [](const XEvent&) { return false; });
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);

    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    std::printf("click_ms_median %.2f\n", median(times));
    std::printf("click_ms_min %.2f\n", n ? times.front() : 0.0);
    std::printf("click_ms_max %.2f\n", n ? times.back() : 0.0);
    std::printf("click_missed %d\n", missed);
    return missed == 0 ? 0 : 1;
}
