/*
 * Decides, before Qt starts, whether a desktop platform plugin can open its display, by trying the
 * display servers directly. When QT_QPA_PLATFORM is set, only its first choice is checked: xcb
 * needs a working X connection, any wayland name needs a reachable Wayland socket, and every other
 * name passes. Otherwise X11 through libxcb is tried first, then a Wayland socket, which counts
 * only when a Qt wayland platform plugin file is installed; QT_QPA_PLATFORM is then set so Qt
 * picks that plugin.
 */
#include "platform/ui/qt/display_probe.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLibraryInfo>

#include <cstdlib>
#include <cstring>
#include <string>

namespace ov::ui::qt {
namespace {

std::string Env(const char* name) {
    // Unset and empty variables both give an empty string.
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Opens and closes an X connection through libxcb (which Qt's own X plugin
// uses), loaded at run time so that nothing links against it.
bool X11Reachable() {
    if (Env("DISPLAY").empty()) return false;
    void* lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    // A missing libxcb counts as no X display.
    if (!lib) return false;
    using ConnectFn = void* (*)(const char*, int*);
    using HasErrorFn = int (*)(void*);
    using DisconnectFn = void (*)(void*);
    auto connect = reinterpret_cast<ConnectFn>(dlsym(lib, "xcb_connect"));
    auto has_error = reinterpret_cast<HasErrorFn>(dlsym(lib, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<DisconnectFn>(dlsym(lib, "xcb_disconnect"));
    bool ok = false;
    if (connect && has_error && disconnect) {
        // The connection is closed at once; only whether it opened without error counts.
        void* c = connect(nullptr, nullptr);
        if (c) {
            ok = has_error(c) == 0;
            disconnect(c);
        }
    }
    dlclose(lib);
    return ok;
}

bool WaylandReachable() {
    std::string name = Env("WAYLAND_DISPLAY");
    if (name.empty()) return false;
    // A relative name is resolved under XDG_RUNTIME_DIR, so wayland-0 with /run/user/1000 becomes
    // /run/user/1000/wayland-0.
    if (name[0] != '/') {
        const std::string dir = Env("XDG_RUNTIME_DIR");
        if (dir.empty()) return false;
        name = dir + "/" + name;
    }
    sockaddr_un addr{};
    // The path and its terminating zero must fit sun_path; a longer path counts as unreachable.
    if (name.size() >= sizeof(addr.sun_path)) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.c_str(), name.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    close(fd);
    return ok;
}

bool HasPlatformPlugin(const QString& prefix) {
    const QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !dir.entryList({prefix + QStringLiteral("*.so")}, QDir::Files).isEmpty();
}

}  // namespace

bool DisplayAvailable() {
    std::string requested = Env("QT_QPA_PLATFORM");
    if (!requested.empty()) {
        // Only the first choice matters here; options follow a colon.
        requested = requested.substr(0, requested.find_first_of(";:"));
        if (requested == "xcb") return X11Reachable();
        if (requested.rfind("wayland", 0) == 0) return WaylandReachable();
        // Any other named platform, such as offscreen or minimal, is taken to need no display
        // server.
        return true;
    }
    if (X11Reachable()) return true;
    if (WaylandReachable() && HasPlatformPlugin(QStringLiteral("libqwayland"))) {
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        return true;
    }
    return false;
}

}  // namespace ov::ui::qt
