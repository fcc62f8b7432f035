// Choice of the implementation (the Qt library or the headless one in
// headless/) and the snapshots implementations read windows through.

#include "platform/ui/backend.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/ui/internal.h"

namespace ov::ui {

namespace {

struct Holder {
    std::mutex mu;
    std::unique_ptr<Backend> current;
    std::atomic<Backend*> fast{nullptr};
    std::vector<std::unique_ptr<Backend>> retired;
};

Holder& H() {
    static Holder* h = new Holder();  // never destroyed: threads may run at exit
    return *h;
}

std::unique_ptr<Backend> LoadQt(const char* platform, std::string* why) {
    Dl_info info;
    std::memset(&info, 0, sizeof info);
    if (!dladdr(reinterpret_cast<void*>(&MakeHeadlessBackend), &info) || !info.dli_fname) {
        *why = "the folder of the platform library is unknown";
        return nullptr;
    }
    std::filesystem::path lib =
        std::filesystem::path(info.dli_fname).parent_path() / "libovui_qt.so";
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        *why = e ? e : "cannot load " + lib.string();
        return nullptr;
    }
    auto create = reinterpret_cast<OvUiCreateBackendFn>(dlsym(handle, "ovui_qt_create_backend"));
    if (!create) {
        *why = "libovui_qt.so has no ovui_qt_create_backend";
        return nullptr;
    }
    Backend* b = create(platform);
    if (!b) {
        *why = "the Qt user interface could not start";
        return nullptr;
    }
    return std::unique_ptr<Backend>(b);
}

std::unique_ptr<Backend> Choose() {
    const char* mode = std::getenv("OV_UI");
    if (mode && std::strcmp(mode, "headless") == 0) return MakeHeadlessBackend();
    const char* platform = (mode && std::strcmp(mode, "offscreen") == 0) ? "offscreen" : nullptr;
    std::string why;
    if (auto qt = LoadQt(platform, &why)) return qt;
    std::fprintf(stderr, "ovui: %s; running without a visible user interface\n", why.c_str());
    std::fflush(stderr);
    return MakeHeadlessBackend();
}

}  // namespace

Backend& GetBackend() {
    auto& h = H();
    if (Backend* b = h.fast.load(std::memory_order_acquire)) return *b;
    std::lock_guard lk(h.mu);
    if (!h.current) {
        h.current = Choose();
        h.fast.store(h.current.get(), std::memory_order_release);
    }
    return *h.current;
}

void WakeBackend(ThreadId thread) {
    // A thread that only wakes another never chooses the implementation: the
    // Qt one would start on it, which is not the thread that shows windows
    // (and a process ending meanwhile tears Qt down under it). Nobody can wait
    // in an implementation that does not exist yet; one being chosen right now
    // is waited for, since its first waiter may already be on the way in.
    auto& h = H();
    Backend* b = h.fast.load(std::memory_order_acquire);
    if (!b) {
        std::lock_guard lk(h.mu);
        b = h.current.get();
    }
    if (b) b->Wake(thread);
}

bool BackendChosen() {
    return H().fast.load(std::memory_order_acquire) != nullptr;
}

bool SetBackend(std::unique_ptr<Backend> backend) {
    if (!backend) return false;
    {
        auto& s = detail::S();
        std::lock_guard lk(s.mu);
        if (!s.windows.empty()) return false;
    }
    auto& h = H();
    std::lock_guard lk(h.mu);
    if (h.current) h.retired.push_back(std::move(h.current));
    h.current = std::move(backend);
    h.fast.store(h.current.get(), std::memory_order_release);
    return true;
}

bool GetWindowSnapshot(HWND hwnd, WindowSnapshot* out) {
    using namespace detail;
    if (!out) return false;
    auto& s = S();
    std::lock_guard lk(s.mu);
    Window* w = FindLocked(hwnd);
    if (!w) return false;
    WindowSnapshot& o = *out;
    o = WindowSnapshot{};
    o.hwnd = w->hwnd;
    o.parent = w->parent;
    o.owner = w->owner;
    o.thread = w->thread;
    o.kind = w->kind;
    o.class_name = w->class_name;
    o.id = w->id;
    o.dialog_id = w->dialog_id;
    o.text = w->text;
    o.style = w->style;
    o.ex_style = w->ex_style;
    o.enabled = !(w->style & WS_DISABLED);
    o.visible = (w->style & WS_VISIBLE) != 0;
    o.minimized = w->minimized;
    o.shown_inactive = w->shown_inactive;
    o.rect = w->rect;
    RECT ins = NonClientInsets(w->style, w->ex_style, (w->style & WS_CHILD) != 0);
    o.client = RECT{ins.left, ins.top, std::max(ins.left, w->rect.Width() - ins.right),
                    std::max(ins.top, w->rect.Height() - ins.bottom)};
    o.font = w->font;
    o.colors = w->colors;
    o.cursor = w->cursor;
    o.icon_big = w->icon_big;
    o.icon_small = w->icon_small;
    o.removed_system_menu_items = w->removed_menu;
    o.children = w->children;
    static_cast<ControlState&>(o) = w->ctl;
    o.has_custom_draw = static_cast<bool>(w->custom_draw);
    o.vscroll = w->vscroll;
    o.drawing = w->drawing;
    return true;
}

}  // namespace ov::ui
