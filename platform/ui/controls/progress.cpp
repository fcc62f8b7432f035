// Progress bars: a position kept within a range, and stepping that starts
// over past the end. They take no input (their messages go to
// DefWindowProc).

#include <algorithm>

#include "platform/ui/controls/shared.h"

namespace ov::ui {

using namespace detail;

namespace progress {

bool SetRange(HWND hwnd, int min, int max) {
    return Mutate(hwnd, {ControlKind::Progress}, kChangeValue, [&](Window& w) {
        w.ctl.range_min = min;
        w.ctl.range_max = std::max(min, max);
        w.ctl.pos = std::clamp(w.ctl.pos, w.ctl.range_min, w.ctl.range_max);
        return true;
    });
}

std::pair<int, int> GetRange(HWND hwnd) {
    return Read<std::pair<int, int>>(hwnd, {ControlKind::Progress}, {0, 0}, [](Window& w) {
        return std::pair<int, int>(w.ctl.range_min, w.ctl.range_max);
    });
}

int SetPos(HWND hwnd, int pos) {
    int previous = 0;
    Mutate(hwnd, {ControlKind::Progress}, kChangeValue, [&](Window& w) {
        previous = w.ctl.pos;
        w.ctl.pos = std::clamp(pos, w.ctl.range_min, w.ctl.range_max);
        return true;
    });
    return previous;
}

int GetPos(HWND hwnd) {
    return Read<int>(hwnd, {ControlKind::Progress}, 0, [](Window& w) { return w.ctl.pos; });
}

int SetStep(HWND hwnd, int step) {
    int previous = 0;
    Mutate(hwnd, {ControlKind::Progress}, 0, [&](Window& w) {
        previous = w.ctl.step;
        w.ctl.step = step;
        return true;
    });
    return previous;
}

int StepIt(HWND hwnd) {
    int previous = 0;
    Mutate(hwnd, {ControlKind::Progress}, kChangeValue, [&](Window& w) {
        previous = w.ctl.pos;
        int next = w.ctl.pos + w.ctl.step;
        // Past the end the bar starts over, as the platform's does.
        if (next > w.ctl.range_max) next = w.ctl.range_min + (next - w.ctl.range_max);
        if (next < w.ctl.range_min) next = w.ctl.range_max - (w.ctl.range_min - next);
        w.ctl.pos = std::clamp(next, w.ctl.range_min, w.ctl.range_max);
        return true;
    });
    return previous;
}

}  // namespace progress

}  // namespace ov::ui
