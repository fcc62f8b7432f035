// IP address controls: four fields of 0..255 each or blank, each with its own
// range. The user's typing is clamped to the field's range and announced
// (IPN_FIELDCHANGED, input.cpp); code changes send nothing.

#include <algorithm>

#include "platform/ui/controls/shared.h"

namespace ov::ui {
namespace detail {

// Only the dialog code and the click are handled; every other message goes on to DefWindowProc.
ControlResult IpAddressProc(const ControlMessage& m) {
    if (m.msg == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (m.msg == WM_LBUTTONDOWN) return TakeFocus(m);
    return std::nullopt;
}

bool UserSetIpField(HWND hwnd, int field, int value) {
    // Fields outside 0..3 are refused before the window is touched.
    if (field < 0 || field > 3) return false;
    return Mutate(hwnd, {ControlKind::IpAddress}, kChangeValue | kChangeText, [&](Window& w) {
        // A negative value blanks the field as -1; any other is clamped to the field's range, so
        // 250 in a field limited to 10..200 stores 200. False when the field already holds the
        // result.
        int nv = value < 0 ? -1 : std::clamp(value, w.ctl.ip_low[field], w.ctl.ip_high[field]);
        if (w.ctl.ip_fields[field] == nv) return false;
        w.ctl.ip_fields[field] = nv;
        return true;
    });
}

}  // namespace detail

using namespace detail;

namespace ipaddr {

bool SetAddress(HWND hwnd, std::uint32_t address) {
    return Mutate(hwnd, {ControlKind::IpAddress}, kChangeValue | kChangeText, [&](Window& w) {
        for (int i = 0; i < 4; ++i)
            w.ctl.ip_fields[i] = static_cast<int>((address >> (24 - 8 * i)) & 0xFF);
        return true;
    });
}

int GetAddress(HWND hwnd, std::uint32_t* address) {
    return Read<int>(hwnd, {ControlKind::IpAddress}, 0, [&](Window& w) {
        // Counts the filled fields; blank fields add zero bits, so 10, blank, 0, 1 returns 3 with
        // 0x0A000001. A null pointer only skips the write.
        std::uint32_t a = 0;
        int filled = 0;
        for (int i = 0; i < 4; ++i) {
            int v = w.ctl.ip_fields[i];
            if (v >= 0) {
                ++filled;
                a |= static_cast<std::uint32_t>(v & 0xFF) << (24 - 8 * i);
            }
        }
        if (address) *address = a;
        return filled;
    });
}

bool ClearAddress(HWND hwnd) {
    return Mutate(hwnd, {ControlKind::IpAddress}, kChangeValue | kChangeText, [](Window& w) {
        for (int& f : w.ctl.ip_fields)
            f = -1;
        return true;
    });
}

bool IsBlank(HWND hwnd) {
    // A window that is not an IP address control also reads as blank.
    return Read<bool>(hwnd, {ControlKind::IpAddress}, true, [](Window& w) {
        for (int f : w.ctl.ip_fields)
            if (f >= 0) return false;
        return true;
    });
}

bool SetRange(HWND hwnd, int field, int low, int high) {
    // Ranges must lie within 0..255 with low no greater than high.
    if (field < 0 || field > 3 || low < 0 || high > 255 || low > high) return false;
    return Mutate(hwnd, {ControlKind::IpAddress}, kChangeValue, [&](Window& w) {
        w.ctl.ip_low[field] = low;
        w.ctl.ip_high[field] = high;
        // A blank field stays blank; a filled one is pulled into the new range.
        if (w.ctl.ip_fields[field] >= 0)
            w.ctl.ip_fields[field] = std::clamp(w.ctl.ip_fields[field], low, high);
        return true;
    });
}

int GetField(HWND hwnd, int field) {
    if (field < 0 || field > 3) return -1;
    // -1 means a blank field, an index outside 0..3 or another kind of window.
    return Read<int>(hwnd, {ControlKind::IpAddress}, -1,
                     [&](Window& w) { return w.ctl.ip_fields[field]; });
}

std::u16string GetText(HWND hwnd) {
    return Read<std::u16string>(hwnd, {ControlKind::IpAddress}, {}, [](Window& w) {
        std::u16string out;
        for (int i = 0; i < 4; ++i) {
            // Blank fields leave nothing between their dots, as in "10..0.1"; width 1 means no
            // zero padding.
            if (i) out += u'.';
            if (w.ctl.ip_fields[i] >= 0) out += DecimalText(w.ctl.ip_fields[i], 1);
        }
        return out;
    });
}

}  // namespace ipaddr

}  // namespace ov::ui
