// Statics: text, icons and bitmaps. They tell the parent of clicks only with
// SS_NOTIFY; their picture is set with stat::SetImage.

#include "platform/ui/controls/shared.h"

namespace ov::ui {
namespace detail {

ControlResult StaticProc(const ControlMessage& m) {
    if (m.msg == WM_GETDLGCODE) return DLGC_STATIC;
    if (m.msg == WM_LBUTTONUP && (m.style & SS_NOTIFY)) {
        NotifyCommand(m.hwnd, STN_CLICKED);
        return 0;
    }
    return std::nullopt;
}

}  // namespace detail

using namespace detail;

namespace stat {

bool SetImage(HWND hwnd, ImagePtr image) {
    bool ok = Mutate(hwnd,
                     {ControlKind::Static, ControlKind::Icon, ControlKind::Bitmap,
                      ControlKind::Button, ControlKind::OwnerDraw},
                     kChangeImage, [&](Window& w) {
                         w.ctl.image = std::move(image);
                         return true;
                     });
    return ok;
}

ImagePtr GetImage(HWND hwnd) {
    return Read<ImagePtr>(hwnd, {}, nullptr, [](Window& w) { return w.ctl.image; });
}

}  // namespace stat

}  // namespace ov::ui
