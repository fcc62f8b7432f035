#pragma once
// Whether the desktop platform plugin can start. Qt ends the process when it
// cannot open its display, so the implementation asks first and lets the
// window system fall back to the headless implementation instead.

namespace ov::ui::qt {

// True when QT_QPA_PLATFORM names a platform that needs no display server,
// or when the display it needs (X11 through DISPLAY, Wayland through
// WAYLAND_DISPLAY) accepts a connection. May set QT_QPA_PLATFORM to
// "wayland" when only a Wayland display is there and Qt has its plugin.
bool DisplayAvailable();

}  // namespace ov::ui::qt
