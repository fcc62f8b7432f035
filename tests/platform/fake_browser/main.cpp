// A stand-in browser for the window search tests.
//
//   fake-browser [--wrapper] [--class NAME] [--no-pid] ADDRESS
//
// Opens one top-level window on $DISPLAY named NAME in WM_CLASS ("NAME",
// "Browser"), with _NET_WM_PID unless --no-pid, maps it and puts it at the
// bottom of the stacking order, so that only someone raising it brings it to
// the top. With --wrapper the started process ends at once and a child of it
// shows the window half a second later, as a launcher that hands the address
// on to a browser that takes a moment to start does. It runs
// until its display goes away (at most a minute).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    bool wrapper = false;
    bool with_pid = true;
    std::string name = "fake-browser";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wrapper") == 0) {
            wrapper = true;
        } else if (std::strcmp(argv[i], "--no-pid") == 0) {
            with_pid = false;
        } else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) {
            name = argv[++i];
        }
    }
    if (wrapper) {
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child > 0) return 0;
        setsid();
        usleep(500 * 1000);
    }
    alarm(60);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "fake-browser: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 10, 10, 200, 100, 0, 0, 0xFFFFFF);
    XClassHint hint;
    std::string cls = "Browser";
    hint.res_name = name.data();
    hint.res_class = cls.data();
    XSetClassHint(display, window, &hint);
    if (with_pid) {
        const unsigned long pid = static_cast<unsigned long>(getpid());
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    XMapWindow(display, window);
    XLowerWindow(display, window);
    XSync(display, False);
    // Xlib's default handler ends the program when the display goes away.
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
