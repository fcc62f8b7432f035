#pragma once
// Painting. A window that paints itself (WM_PAINT) or an owner-drawn control
// (WM_DRAWITEM to its parent) records drawing operations on a Canvas; the
// window keeps the last recorded list and the implementation renders it.
// Nothing is rasterised here, so tests can read back what was drawn.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

namespace ov::ui {

// Text drawing flags (DT_*).
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

struct DrawOp {
    enum class Kind { FillRect, Image, Text, FocusRect, Line };
    Kind kind = Kind::FillRect;
    RECT rect;           // target rectangle (for Line: from (left, top) to (right, bottom))
    COLORREF color = 0;  // fill, text or line colour
    ImagePtr image;
    std::optional<COLORREF> transparent;  // image colour drawn as transparent
    std::u16string text;
    FontSpec font;
    UINT format = 0;  // DT_*
    friend bool operator==(const DrawOp& a, const DrawOp& b) {
        return a.kind == b.kind && a.rect == b.rect && a.color == b.color && a.image == b.image &&
               a.transparent == b.transparent && a.text == b.text && a.font == b.font &&
               a.format == b.format;
    }
};
using DrawList = std::vector<DrawOp>;

// A recording surface for one paint of one window.
class Canvas {
  public:
    explicit Canvas(HWND hwnd);
    HWND window() const { return hwnd_; }

    void SetFont(const FontSpec& font) { font_ = font; }
    const FontSpec& font() const { return font_; }
    void SetTextColor(COLORREF c) { text_color_ = c; }
    COLORREF text_color() const { return text_color_; }

    void FillRect(const RECT& rect, COLORREF color);
    // Draws the image with its top-left at (x, y), scaled to width x height
    // when they are not 0.
    void DrawImage(const ImagePtr& image, int x, int y, int width = 0, int height = 0,
                   std::optional<COLORREF> transparent = std::nullopt);
    void DrawText(std::u16string_view text, const RECT& rect, UINT format);
    void DrawFocusRect(const RECT& rect);
    void DrawLine(POINT from, POINT to, COLORREF color);
    // Extent of a text in the current font (the implementation's metrics).
    SIZE GetTextExtent(std::u16string_view text) const;

    const DrawList& ops() const { return ops_; }
    DrawList Take() { return std::move(ops_); }

  private:
    HWND hwnd_;
    FontSpec font_;
    COLORREF text_color_ = 0;
    DrawList ops_;
};

// WM_DRAWITEM record for owner-drawn controls.
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;
struct DRAWITEMSTRUCT {
    UINT CtlType = ODT_BUTTON;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HWND hwndItem = 0;
    Canvas* canvas = nullptr;
    RECT rcItem;
};

// WM_PAINT: the procedure calls BeginPaint, draws on the canvas and calls
// EndPaint, which keeps the drawing for the implementation.
struct PAINTSTRUCT {
    Canvas* canvas = nullptr;
    RECT rcPaint;
};
Canvas* BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, PAINTSTRUCT* ps);

// The last drawing of a window (empty when it never painted).
DrawList GetWindowDrawing(HWND hwnd);

// Text extent with a window's font, or with a given font.
SIZE GetTextExtent(HWND hwnd, std::u16string_view text);
SIZE GetTextExtent(const FontSpec& font, std::u16string_view text);
FontMetrics GetFontMetrics(const FontSpec& font);

}  // namespace ov::ui
