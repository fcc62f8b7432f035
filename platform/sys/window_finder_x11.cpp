// The window finder on X11, with Xlib.
//
// Every session has its own Display connection, opened, used and closed on
// the searching thread alone, so it shares nothing with the user interface's
// own connection. Nothing the server does may end the program, while another
// library in the process may rely on Xlib's global error handlers. So errors
// are caught per connection wherever Xlib allows it: a protocol error (a window
// destroyed while we ask about it) is swallowed by this connection's
// wire-to-error hooks before any global handler sees it, and a broken
// connection goes to this connection's I/O exit handler, which marks the
// session lost and returns instead of exiting. Xlib has only a global I/O error
// handler, whose default exits: ours returns for our own connections and hands
// every other connection to the handler it replaced.

#include "platform/sys/window_finder.h"

#include <mutex>
#include <set>

// Last: Xlib's headers define macros (Status, None, min, max) that the
// headers above must not see.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#undef min
#undef max

namespace ov::sys {

namespace {

// Protocol errors seen on this thread's connection (each connection is used by
// one thread only, and Xlib reports its errors on the thread making the call).
thread_local int t_x_errors = 0;

Bool SwallowError(Display*, XErrorEvent*, xError*) {
    ++t_x_errors;
    return False;  // handled: the global error handler is not called
}

void ConnectionLost(Display*, void* lost) {
    *static_cast<bool*>(lost) = true;
}

// Our connections, and the global I/O error handler that was there before ours.
struct IoErrorRouting {
    std::mutex mutex;
    std::set<Display*> ours;
    XIOErrorHandler previous = nullptr;
};

IoErrorRouting& Routing() {
    static IoErrorRouting* routing = new IoErrorRouting;  // used until the process ends
    return *routing;
}

int RouteIoError(Display* display) {
    XIOErrorHandler previous = nullptr;
    {
        auto& r = Routing();
        std::lock_guard lock(r.mutex);
        if (r.ours.contains(display)) return 0;  // on to ConnectionLost
        previous = r.previous;
    }
    // Another connection: what would have happened without us (the default
    // handler leaves it to that connection's exit handler, which exits).
    return previous ? previous(display) : 0;
}

void AdoptConnection(Display* display) {
    auto& r = Routing();
    std::lock_guard lock(r.mutex);
    r.ours.insert(display);
    // Whoever set a handler since (the user interface starting) is kept
    // behind ours.
    XIOErrorHandler current = XSetIOErrorHandler(RouteIoError);
    if (current != RouteIoError) r.previous = current;
}

void ReleaseConnection(Display* display) {
    auto& r = Routing();
    std::lock_guard lock(r.mutex);
    r.ours.erase(display);
}

// Xlib 1.8 makes itself thread-safe when it is loaded; older ones need this
// before a second thread uses any connection, and it does nothing when done.
void InitThreadsOnce() {
    static std::once_flag once;
    std::call_once(once, [] { XInitThreads(); });
}

class X11WindowSession final : public WindowSession {
  public:
    explicit X11WindowSession(Display* display) : display_(display) {
        for (int code = 0; code < 256; ++code)
            XESetWireToError(display_, code, SwallowError);
        XSetIOErrorExitHandler(display_, ConnectionLost, &lost_);
        AdoptConnection(display_);
        root_ = DefaultRootWindow(display_);
        client_list_ = XInternAtom(display_, "_NET_CLIENT_LIST", False);
        wm_pid_ = XInternAtom(display_, "_NET_WM_PID", False);
        active_window_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    }
    ~X11WindowSession() override {
        XCloseDisplay(display_);
        ReleaseConnection(display_);
    }

    std::optional<std::vector<TopLevelWindow>> TopLevels() override {
        if (lost_) return std::nullopt;
        std::vector<TopLevelWindow> windows;
        for (Window id : Candidates()) {
            if (lost_) break;
            XWindowAttributes attributes;
            // A window destroyed meanwhile fails here and is left out.
            if (!XGetWindowAttributes(display_, id, &attributes)) continue;
            TopLevelWindow w;
            w.id = id;
            w.mapped = attributes.map_state != IsUnmapped;
            w.override_redirect = attributes.override_redirect;
            w.pid = Pid(id);
            XClassHint hint{};
            if (XGetClassHint(display_, id, &hint)) {
                if (hint.res_name) w.res_name = hint.res_name;
                if (hint.res_class) w.res_class = hint.res_class;
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
            Window owner = None;
            w.transient = XGetTransientForHint(display_, id, &owner) != 0;
            windows.push_back(std::move(w));
        }
        if (lost_) return std::nullopt;
        return windows;
    }

    bool Raise(std::uint64_t id) override {
        if (lost_) return false;
        const Window window = static_cast<Window>(id);
        const int errors = t_x_errors;
        // Source 2: asked for by the user (a pager), which window managers
        // honour without their focus-stealing prevention.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = active_window_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = None;
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XRaiseWindow(display_, window);
        XSync(display_, False);
        return !lost_ && t_x_errors == errors;
    }

  private:
    // The managed windows of the window manager's list, bottom to top;
    // without a window manager that keeps one, the root window's children.
    std::vector<Window> Candidates() {
        std::vector<Window> ids;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long rest = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, root_, client_list_, 0, 1 << 16, False, XA_WINDOW, &type,
                               &format, &count, &rest, &data) == Success &&
            type == XA_WINDOW && format == 32 && data) {
            const auto* list = reinterpret_cast<const unsigned long*>(data);
            ids.assign(list, list + count);
        }
        if (data) XFree(data);
        if (type == XA_WINDOW || lost_) return ids;
        Window root_return = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display_, root_, &root_return, &parent, &children, &n) && children)
            ids.assign(children, children + n);
        if (children) XFree(children);
        return ids;
    }

    int Pid(Window id) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long rest = 0;
        unsigned char* data = nullptr;
        int pid = 0;
        if (XGetWindowProperty(display_, id, wm_pid_, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &rest, &data) == Success &&
            type == XA_CARDINAL && format == 32 && count == 1 && data)
            pid = static_cast<int>(*reinterpret_cast<const unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }

    Display* display_;
    bool lost_ = false;
    Window root_ = None;
    Atom client_list_ = None;
    Atom wm_pid_ = None;
    Atom active_window_ = None;
};

class X11WindowFinder final : public WindowFinder {
  public:
    explicit X11WindowFinder(std::string display) : display_(std::move(display)) {}

    std::unique_ptr<WindowSession> Open() override {
        InitThreadsOnce();
        Display* display = XOpenDisplay(display_.empty() ? nullptr : display_.c_str());
        if (!display) return nullptr;
        return std::make_unique<X11WindowSession>(display);
    }

  private:
    std::string display_;
};

}  // namespace

std::shared_ptr<WindowFinder> MakeX11WindowFinder(std::string display) {
    return std::make_shared<X11WindowFinder>(std::move(display));
}

}  // namespace ov::sys
