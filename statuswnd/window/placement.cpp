/*
 * Decides where the status window goes on the screen. KeepOnScreen uses CaptionStrip and the frame
 * metrics to find the draggable part of the caption; it leaves the window alone when that strip
 * meets a monitor, and otherwise moves it, keeping its size, into the nearest monitor's work area.
 * CentredIn and BottomRightIn give the other two positions.
 */
#include "statuswnd/window/placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ov::sw {
namespace {

// Caption buttons: minimize, the greyed maximize box and close.
constexpr int kCaptionButtons = 3;

bool Intersects(const ui::RECT& a, const ui::RECT& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Squared distance between two rectangles (0 when they touch or overlap).
std::int64_t Distance2(const ui::RECT& a, const ui::RECT& b) {
    // Done in 64 bits so that squaring screen distances cannot overflow; for example, a.right 100
    // and b.left 150 give dx 50.
    const std::int64_t dx = std::max({0, b.left - a.right, a.left - b.right});
    const std::int64_t dy = std::max({0, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}

ui::RECT Offset(const ui::RECT& r, int dx, int dy) {
    return ui::RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

FrameMetrics MainFrameMetrics() {
    return FrameMetrics{ui::GetSystemMetrics(ui::SM_CXDLGFRAME),
                        ui::GetSystemMetrics(ui::SM_CYDLGFRAME),
                        ui::GetSystemMetrics(ui::SM_CYCAPTION)};
}

ui::RECT CaptionStrip(const ui::RECT& window, const FrameMetrics& m) {
    ui::RECT band{window.left + m.frame_x, window.top + m.frame_y, window.right - m.frame_x,
                  window.top + m.frame_y + m.caption};
    // Example: window {0,0,300,200} with frame 3 and caption 20 gives band {3,3,297,23} and strip
    // {23,3,237,23}.
    const ui::RECT strip{band.left + m.caption, band.top, band.right - kCaptionButtons * m.caption,
                         band.bottom};
    return strip.Width() > 0 ? strip : band;
}

ui::RECT KeepOnScreen(const ui::RECT& window, const std::vector<ui::MonitorInfo>& monitors,
                      const FrameMetrics& metrics) {
    if (monitors.empty()) return window;
    const ui::RECT strip = CaptionStrip(window, metrics);
    ui::RECT work;
    if (monitors.size() == 1) {
        work = monitors.front().work_area;
        if (Intersects(strip, work)) return window;
    } else {
        // The strip is tested against each monitor's full area, but the window moves into the work
        // area of the nearest one. Distance is measured from the whole window, and on a tie the
        // first monitor listed wins.
        std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
        for (const ui::MonitorInfo& m : monitors) {
            if (Intersects(strip, m.area)) return window;
            const std::int64_t d = Distance2(window, m.area);
            if (d < nearest) {
                nearest = d;
                work = m.work_area;
            }
        }
    }
    ui::RECT r = window;
    // Right comes before left. With work area 0..800, a window at 900..1900 first moves to
    // -200..800 and then to 0..1000, so its left edge shows.
    if (r.right > work.right) r = Offset(r, work.right - r.right, 0);
    if (r.left < work.left) r = Offset(r, work.left - r.left, 0);
    if (r.bottom > work.bottom) r = Offset(r, 0, work.bottom - r.bottom);
    if (r.top < work.top) r = Offset(r, 0, work.top - r.top);
    return r;
}

ui::POINT CentredIn(const ui::RECT& work_area, ui::SIZE size) {
    // Integer halves; a size larger than the work area gives a corner above or to the left of it.
    return ui::POINT{work_area.left + (work_area.Width() - size.cx) / 2,
                     work_area.top + (work_area.Height() - size.cy) / 2};
}

ui::POINT BottomRightIn(const ui::RECT& work_area, ui::SIZE size) {
    return ui::POINT{work_area.right - size.cx, work_area.bottom - size.cy};
}

}  // namespace ov::sw
