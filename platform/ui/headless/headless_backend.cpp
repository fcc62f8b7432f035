// The headless implementation of the window system: keeps no state of its
// own and shows nothing. Fixed metrics (8x16 pixel characters, one 1024x768
// monitor at 96 DPI) make layouts the same on every machine, so tests and
// runs without a display see the same numbers.

#include <algorithm>
#include <cstdlib>

#include "platform/ui/backend.h"

namespace ov::ui {

namespace {

class HeadlessBackend final : public Backend {
  public:
    const char* Name() const override { return "headless"; }

    FontMetrics GetFontMetrics(const FontSpec& font) override {
        int height = 16;
        if (font.height != 0)
            height = std::abs(font.height);
        else if (font.points > 0)
            height = (font.points * 16 + 4) / 8;
        height = std::max(height, 2);
        return FontMetrics{height / 2, height};
    }

    SIZE GetTextExtent(const FontSpec& font, std::u16string_view text) override {
        FontMetrics m = GetFontMetrics(font);
        int lines = 1;
        std::size_t longest = 0, current = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char16_t c = text[i];
            if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                longest = std::max(longest, current);
                current = 0;
                ++lines;
            } else {
                ++current;
            }
        }
        longest = std::max(longest, current);
        return SIZE{static_cast<int>(longest) * m.avg_char_width, lines * m.char_height};
    }

    std::vector<MonitorInfo> GetMonitors() override {
        return {MonitorInfo{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 728}, true}};
    }
    int GetScreenDpi() override { return 96; }
    bool WaitForWork(ThreadId, std::uint32_t) override { return false; }
    void Wake(ThreadId) override {}
    void OnWindowCreated(HWND) override {}
    void OnWindowDestroyed(HWND) override {}
    void OnWindowChanged(HWND, std::uint32_t) override {}
    bool BeginMessageBox(const MessageBoxRequest&) override { return false; }
    bool SaveScreenshot(HWND, const std::filesystem::path&) override { return false; }
    // A notification area that shows nothing: the icons live in the window
    // system's list (tray.h), where tests read and click them.
    bool HasNotificationArea() override { return true; }
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

}  // namespace ov::ui
