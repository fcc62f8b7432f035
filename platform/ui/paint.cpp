// Painting: the recording canvas and text metrics.

#include "platform/ui/paint.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/ui/internal.h"

namespace ov::ui {

using namespace detail;

namespace {

// Canvases handed out by BeginPaint, per thread (painting is per thread).
thread_local std::map<HWND, std::unique_ptr<Canvas>> t_paints;

}  // namespace

// Holds only the window handle; the font is set by BeginPaint from the window, and the text colour
// starts as 0 until SetTextColor.
Canvas::Canvas(HWND hwnd) : hwnd_(hwnd) {}

void Canvas::FillRect(const RECT& rect, COLORREF color) {
    DrawOp op;
    op.kind = DrawOp::Kind::FillRect;
    op.rect = rect;
    op.color = color;
    ops_.push_back(std::move(op));
}

void Canvas::DrawImage(const ImagePtr& image, int x, int y, int width, int height,
                       std::optional<COLORREF> transparent) {
    // A null image records nothing at all.
    if (!image) return;
    DrawOp op;
    op.kind = DrawOp::Kind::Image;
    // A zero width or height takes the image's own size: DrawImage(img, 10, 20) on a 32 by 16
    // image records the rect {10, 20, 42, 36}.
    int w = width ? width : image->width;
    int h = height ? height : image->height;
    op.rect = RECT{x, y, x + w, y + h};
    op.image = image;
    op.transparent = transparent;
    ops_.push_back(std::move(op));
}

void Canvas::DrawText(std::u16string_view text, const RECT& rect, UINT format) {
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.rect = rect;
    // Text keeps the colour and font current at this call, so a later SetTextColor or SetFont
    // leaves text already recorded unchanged.
    op.color = text_color_;
    op.text = std::u16string(text);
    op.font = font_;
    op.format = format;
    ops_.push_back(std::move(op));
}

void Canvas::DrawFocusRect(const RECT& rect) {
    DrawOp op;
    op.kind = DrawOp::Kind::FocusRect;
    op.rect = rect;
    ops_.push_back(std::move(op));
}

void Canvas::DrawLine(POINT from, POINT to, COLORREF color) {
    DrawOp op;
    op.kind = DrawOp::Kind::Line;
    // The line's start goes in left/top and its end in right/bottom, so this rect may be inverted.
    op.rect = RECT{from.x, from.y, to.x, to.y};
    op.color = color;
    ops_.push_back(std::move(op));
}

SIZE Canvas::GetTextExtent(std::u16string_view text) const {
    return ov::ui::GetTextExtent(font_, text);
}

// Any canvas still held for this window on this thread is replaced. The canvas stays owned here
// until EndPaint, and rcPaint is always the whole client area.
Canvas* BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!ps || !IsWindow(hwnd)) return nullptr;
    auto canvas = std::make_unique<Canvas>(hwnd);
    canvas->SetFont(GetWindowFont(hwnd));
    Canvas* raw = canvas.get();
    t_paints[hwnd] = std::move(canvas);
    ps->canvas = raw;
    GetClientRect(hwnd, &ps->rcPaint);
    return raw;
}

void EndPaint(HWND hwnd, PAINTSTRUCT* ps) {
    auto it = t_paints.find(hwnd);
    if (it == t_paints.end()) return;
    // The list is taken out before erase destroys the canvas that holds it.
    DrawList ops = it->second->Take();
    t_paints.erase(it);
    if (ps) ps->canvas = nullptr;
    // The list replaces the window's previous drawing, and the change is announced only when the
    // window still exists.
    if (WithWindow(hwnd, [&](Window& w) { w.drawing = std::move(ops); }))
        Changed(hwnd, kChangeDrawing);
}

DrawList GetWindowDrawing(HWND hwnd) {
    return ReadWindow(hwnd, DrawList{}, [](Window& w) { return w.drawing; });
}

SIZE GetTextExtent(HWND hwnd, std::u16string_view text) {
    return GetTextExtent(GetWindowFont(hwnd), text);
}

SIZE GetTextExtent(const FontSpec& font, std::u16string_view text) {
    return GetBackend().GetTextExtent(font, text);
}

FontMetrics GetFontMetrics(const FontSpec& font) {
    return GetBackend().GetFontMetrics(font);
}

}  // namespace ov::ui
