// The view of a progress bar: its range and position, no text.

#include <QProgressBar>

#include <algorithm>

#include "platform/ui/qt/views/views.h"

namespace ov::ui::qt {

namespace {

// Shows a window's progress bar with no text: Apply follows the snapshot's range and position, and
// a left button released on it goes to the window system as a click.
class ProgressView final : public WidgetView<QProgressBar> {
  public:
    ProgressView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : WidgetView(host, s, parent) {
        setTextVisible(false);
    }
    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        // Range ends are put in order and the position clamped into them: min 100, max 0, pos 150
        // gives range 0 to 100 at 100.
        const int lo = std::min(s.range_min, s.range_max);
        const int hi = std::max(s.range_min, s.range_max);
        if (minimum() != lo || maximum() != hi) setRange(lo, hi);
        setValue(std::clamp(s.pos, lo, hi));
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override { ReportClickInside(host(), this, e); }
};

}  // namespace

View* MakeProgressView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    return new ProgressView(host, s, parent);
}

}  // namespace ov::ui::qt
