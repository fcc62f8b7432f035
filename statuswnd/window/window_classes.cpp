/*
 * Registers the four window classes of a status window. Each class name is a fixed prefix plus the
 * context's class suffix. Every name that registers is recorded in one process-wide set, and a
 * static instance of that set unregisters those names when it is destroyed.
 */
#include "statuswnd/window/window_classes.h"

#include <mutex>
#include <set>

#include "resources/statuswnd_ids.h"
#include "statuswnd/window/procedures.h"

namespace ov::sw {

namespace ids = res::statuswnd;

namespace {

// The class names this copy of the library registered.
class RegisteredClasses {
  public:
    void Add(const std::u16string& name) {
        std::lock_guard lock(mutex_);
        names_.insert(name);
    }
    // At unload: a class whose procedure is gone must not outlive the code.
    ~RegisteredClasses() {
        // The set keeps each name once, so a name registered several times is unregistered only
        // once. This runs without taking the mutex.
        for (const auto& name : names_)
            ui::UnregisterClass(name);
    }

  private:
    std::mutex mutex_;
    std::set<std::u16string> names_;
};

RegisteredClasses& Registered() {
    static RegisteredClasses classes;
    return classes;
}

// An icon missing from the context's map, which is keyed by id and pixel size, leaves the class
// with a null icon; registration does not fail.
ui::ImagePtr Icon(const StatusWindowContext& ctx, int id, int size) {
    const auto it = ctx.icons.find({id, size});
    return it == ctx.icons.end() ? nullptr : it->second;
}

bool Register(ui::WNDCLASS wc) {
    // Unregistering first lets an earlier class of the same name be replaced with this context's
    // procedure and icons. Only a registration that succeeds is recorded.
    ui::UnregisterClass(wc.name);
    const bool ok = ui::RegisterClass(wc) != 0;
    if (ok) Registered().Add(wc.name);
    return ok;
}

}  // namespace

std::u16string ClassName(std::u16string_view prefix, std::u16string_view suffix) {
    std::u16string name(prefix);
    name += suffix;
    return name;
}

bool RegisterWindowClasses(const StatusWindowContext& ctx) {
    ui::WNDCLASS main;
    main.name = ClassName(kMainClassPrefix, ctx.class_suffix);
    main.proc = MainWindowProc;
    main.cbWndExtra = 8;
    main.icon = Icon(ctx, ids::img::kWindowIcon, 32);
    main.small_icon = Icon(ctx, ids::img::kWindowIcon, 16);
    main.cursor = ui::Cursor::Arrow;
    Register(main);

    ui::WNDCLASS picture;
    picture.name = ClassName(kPictureClassPrefix, ctx.class_suffix);
    picture.proc = PictureWindowProc;
    picture.cursor = ui::Cursor::Arrow;
    Register(picture);

    ui::WNDCLASS logo;
    logo.name = ClassName(kLogoClassPrefix, ctx.class_suffix);
    logo.proc = LogoWindowProc;
    logo.cursor = ui::Cursor::Arrow;
    logo.background = ui::RGB(255, 255, 255);
    Register(logo);

    ui::WNDCLASS link;
    link.name = ClassName(kLinkClassPrefix, ctx.class_suffix);
    link.proc = LinkButtonProc;
    link.cursor = ui::Cursor::Hand;
    link.background = ui::RGB(255, 255, 255);
    Register(link);

    // Only the main class is checked. It also counts when an older registration of that name
    // survived. A failed picture, logo or link class does not make the result false.
    return ui::GetClassInfo(main.name, nullptr);
}

}  // namespace ov::sw
