#pragma once
// Basic types of the window system: handles, message parameters, geometry,
// colours, fonts and images. Names follow the calls the user-interface code is
// written against, so that code reads the way it was designed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov::ui {

// A window handle. 64 bits, meaningful across processes: the high half is the
// id of the owning process, the low half a per-process counter that never
// repeats, so the handle of a destroyed window never names another window.
// 0 is "no window".
using HWND = std::uint64_t;
using WPARAM = std::uint64_t;
using LPARAM = std::int64_t;
using LRESULT = std::int64_t;
using INT_PTR = std::int64_t;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
// A global atom: only the 16-bit value travels with messages.
using ATOM = std::uint16_t;
// Id of a thread that runs windows (assigned by the window system, never 0).
using ThreadId = std::uint32_t;

constexpr WORD LOWORD(std::uint64_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uint64_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
    return static_cast<WPARAM>(lo) | (static_cast<WPARAM>(hi) << 16);
}
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>(lo) |
                               (static_cast<std::uint32_t>(hi) << 16));
}
// Signed coordinates packed in an LPARAM (mouse messages, WM_MOVE).
constexpr int GET_X_LPARAM(LPARAM l) {
    return static_cast<std::int16_t>(l & 0xFFFF);
}
constexpr int GET_Y_LPARAM(LPARAM l) {
    return static_cast<std::int16_t>((l >> 16) & 0xFFFF);
}
constexpr LPARAM MAKEPOINTLPARAM(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(x)),
                      static_cast<WORD>(static_cast<std::int16_t>(y)));
}
// Signed wheel delta in the high word of WM_MOUSEWHEEL's wParam.
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) {
    return static_cast<std::int16_t>(HIWORD(w));
}

struct POINT {
    int x = 0;
    int y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend bool operator==(const RECT&, const RECT&) = default;
};

// A queued message as GetMessage/PeekMessage return it.
struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::uint32_t time = 0;  // tick count of the system clock when queued
};

// 0x00BBGGRR as GDI packs it.
using COLORREF = std::uint32_t;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// A font as a description; the implementation maps it to a real font.
// `points` is the size in points (the dialog font), or 0 when `height` (pixels)
// is given instead.
struct FontSpec {
    std::u16string face = u"MS Shell Dlg";
    int points = 8;
    int height = 0;
    int weight = 400;  // 700 = bold
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Average character width and height of a font: the base of dialog units.
struct FontMetrics {
    int avg_char_width = 8;
    int char_height = 16;
};

// A picture handed to a window or a drawing: the resource blob (BMP, ICO or
// PNG bytes as stored in the resources) with its resource id and the size it
// is to be shown at (0 = the picture's own size). Loading the blob is the
// resource code's business; the window system only carries it to the
// implementation, which decodes and shows it.
struct Image {
    enum class Kind { Bitmap, Icon };
    Kind kind = Kind::Bitmap;
    int resource_id = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data;
};
using ImagePtr = std::shared_ptr<const Image>;

enum class Cursor { Arrow, Hand };

// A date and time as the date-time picker holds it.
struct SYSTEMTIME {
    WORD wYear = 2001;
    WORD wMonth = 1;
    WORD wDayOfWeek = 0;  // filled in by the picker on read
    WORD wDay = 1;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

}  // namespace ov::ui
