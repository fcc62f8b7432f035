#pragma once
// Where the status window goes on the screen: the rule that keeps a
// remembered window rectangle reachable, and the two places the window takes
// when it has none (centred) or pops up by itself (bottom-right corner).
// Rectangles are screen pixels.

#include <vector>

#include "platform/ui/window.h"

namespace ov::sw {

// The frame of the main window (caption, system menu, minimize box, fixed
// frame).
struct FrameMetrics {
    int frame_x = 0;  // width of the left and right frame
    int frame_y = 0;  // height of the top and bottom frame
    int caption = 0;  // height of the caption
};
FrameMetrics MainFrameMetrics();

// The part of the caption that the user drags: the caption-high band inside
// the frame, without the icon at its left (one caption high and wide) and the
// three caption buttons at its right. A window too narrow for that keeps the
// whole band.
ui::RECT CaptionStrip(const ui::RECT& window, const FrameMetrics& metrics);

// The keep-on-screen rule. With more than one monitor: the rectangle stays
// where it is when its caption strip meets one of the monitors; otherwise it
// moves, keeping its size, into the work area of the monitor nearest to it
// (right edge first, then left, then bottom, then top, so that a window
// larger than the work area shows its top-left corner). With one monitor the
// strip is tested against, and the rectangle moved into, its work area.
ui::RECT KeepOnScreen(const ui::RECT& window, const std::vector<ui::MonitorInfo>& monitors,
                      const FrameMetrics& metrics);

// Top-left corner of a window of `size` centred in `work_area`, and of one
// whose right and bottom edges are those of `work_area`.
ui::POINT CentredIn(const ui::RECT& work_area, ui::SIZE size);
ui::POINT BottomRightIn(const ui::RECT& work_area, ui::SIZE size);

}  // namespace ov::sw
