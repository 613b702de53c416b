/* Key-to-pixel latency read from outside, as a user's eye would: a second X
 * client presses keys through XTest and times each press to the first
 * change of the screen's pixels, which XDamage reports on the root window.
 * A damage report whose pixels equal the ones seen before (a redraw of the
 * same image) does not count: every reported rectangle is read back and
 * compared with a copy of the screen kept up to date.
 *
 *   tolva_key_latency settle SETTLE_MS TIMEOUT_S
 *     waits until, for SETTLE_MS, nothing but a caret-sized box has changed;
 *     status 1 when that never happened within TIMEOUT_S.
 *   tolva_key_latency type GAP_MS TEXT
 *     types TEXT one key at a time (a space is the space bar), GAP_MS from
 *     one press to the next, and prints each key's latency in milliseconds,
 *     one per line; "lost" for a key that changed nothing within a second.
 *
 * The keys go to the window with the input focus (the caller focuses it). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* A change inside a box this small is a caret blinking, not a frame. */
enum { kCaretWidth = 40, kCaretHeight = 64 };

struct Screen {
    Display* display;
    Window root;
    int width, height;
    int damageEvent;
    XImage* shown; /* the screen as last read back */
};

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* Reads the rectangle back, stores it in the kept copy and returns whether
 * any pixel differed; `small` tells whether the differing pixels fit in a
 * caret-sized box. */
static int changed(struct Screen* s, XRectangle r, int* small) {
    int x0 = r.x < 0 ? 0 : r.x, y0 = r.y < 0 ? 0 : r.y;
    int x1 = r.x + r.width > s->width ? s->width : r.x + r.width;
    int y1 = r.y + r.height > s->height ? s->height : r.y + r.height;
    *small = 1;
    if (x1 <= x0 || y1 <= y0) return 0;
    XImage* now = XGetImage(s->display, s->root, x0, y0, (unsigned)(x1 - x0), (unsigned)(y1 - y0),
                            AllPlanes, ZPixmap);
    if (now == NULL) return 0;
    int bytes = now->bits_per_pixel / 8;
    int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
    for (int y = y0; y < y1; ++y) {
        char* kept = s->shown->data + (long)y * s->shown->bytes_per_line + (long)x0 * bytes;
        const char* fresh = now->data + (long)(y - y0) * now->bytes_per_line;
        size_t row = (size_t)(x1 - x0) * (size_t)bytes;
        if (memcmp(kept, fresh, row) == 0) continue;
        for (int x = x0; x < x1; ++x) {
            if (memcmp(kept + (x - x0) * bytes, fresh + (x - x0) * bytes, (size_t)bytes) == 0)
                continue;
            if (x < left) left = x;
            if (x > right) right = x;
        }
        if (y < top) top = y;
        bottom = y;
        memcpy(kept, fresh, row);
    }
    XDestroyImage(now);
    if (bottom < top) return 0;
    *small = right - left < kCaretWidth && bottom - top < kCaretHeight;
    return 1;
}

/* Handles the events that arrived; returns the number of changed
 * rectangles and sets `anyLarge` when one was larger than a caret. */
static int drain(struct Screen* s, int* anyLarge) {
    int n = 0;
    while (XPending(s->display) > 0) {
        XEvent e;
        XNextEvent(s->display, &e);
        if (e.type != s->damageEvent + XDamageNotify) continue;
        int small = 1;
        if (changed(s, ((XDamageNotifyEvent*)&e)->area, &small)) {
            ++n;
            if (!small) *anyLarge = 1;
        }
    }
    return n;
}

/* Waits up to `ms` for events; returns whether some arrived. */
static int wait(struct Screen* s, double ms) {
    if (XPending(s->display) > 0) return 1;
    struct pollfd p = {ConnectionNumber(s->display), POLLIN, 0};
    return poll(&p, 1, ms < 0 ? 0 : (int)ms + 1) > 0;
}

static int settle(struct Screen* s, double settleMs, double timeoutS) {
    double end = nowMs() + timeoutS * 1e3, quietSince = nowMs();
    while (nowMs() < end) {
        double left = quietSince + settleMs - nowMs();
        if (left <= 0) return 0;
        wait(s, left);
        int large = 0;
        drain(s, &large);
        if (large) quietSince = nowMs();
    }
    fprintf(stderr, "tolva_key_latency: the screen did not settle in %.0f s\n", timeoutS);
    return 1;
}

static KeyCode keyOf(struct Screen* s, char c) {
    char name[2] = {c, 0};
    KeySym sym = c == ' ' ? XK_space : XStringToKeysym(name);
    return sym == NoSymbol ? 0 : XKeysymToKeycode(s->display, sym);
}

static int type(struct Screen* s, double gapMs, const char* text) {
    for (const char* c = text; *c; ++c) {
        KeyCode key = keyOf(s, *c);
        if (key == 0) {
            fprintf(stderr, "tolva_key_latency: no key for '%c'\n", *c);
            return 1;
        }
        int large = 0;
        drain(s, &large);
        double start = nowMs(), seen = -1;
        XTestFakeKeyEvent(s->display, key, True, CurrentTime);
        XTestFakeKeyEvent(s->display, key, False, CurrentTime);
        XFlush(s->display);
        while (seen < 0 && nowMs() - start < 1000) {
            if (!wait(s, start + 1000 - nowMs())) continue;
            double at = nowMs();
            if (drain(s, &large) > 0) seen = at;
        }
        if (seen < 0) {
            printf("lost\n");
        } else {
            printf("%.3f\n", seen - start);
        }
        fflush(stdout);
        while (nowMs() - start < gapMs) {
            wait(s, start + gapMs - nowMs());
            drain(s, &large);
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    int settling = argc == 4 && strcmp(argv[1], "settle") == 0;
    int typing = argc == 4 && strcmp(argv[1], "type") == 0;
    if (!settling && !typing) {
        fprintf(stderr,
                "usage: tolva_key_latency settle SETTLE_MS TIMEOUT_S\n"
                "       tolva_key_latency type GAP_MS TEXT\n");
        return 2;
    }
    struct Screen s = {0};
    s.display = XOpenDisplay(NULL);
    if (s.display == NULL) {
        fprintf(stderr, "tolva_key_latency: cannot open the display\n");
        return 2;
    }
    int damageError = 0, xtest = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(s.display, &s.damageEvent, &damageError) ||
        !XTestQueryExtension(s.display, &xtest, &xtest, &major, &minor)) {
        fprintf(stderr, "tolva_key_latency: the X server lacks DAMAGE or XTEST\n");
        return 2;
    }
    s.root = DefaultRootWindow(s.display);
    s.width = DisplayWidth(s.display, DefaultScreen(s.display));
    s.height = DisplayHeight(s.display, DefaultScreen(s.display));
    s.shown = XGetImage(s.display, s.root, 0, 0, (unsigned)s.width, (unsigned)s.height, AllPlanes,
                        ZPixmap);
    if (s.shown == NULL) return 2;
    XDamageCreate(s.display, s.root, XDamageReportRawRectangles);
    XSync(s.display, False);
    int status =
        settling ? settle(&s, atof(argv[2]), atof(argv[3])) : type(&s, atof(argv[2]), argv[3]);
    XDestroyImage(s.shown);
    XCloseDisplay(s.display);
    return status;
}
