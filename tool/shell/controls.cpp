/*
 * Fills combo boxes with numeric ranges or language texts, and resizes or restyles static
 * controls. Each filler adds its entries while a NoRedraw scope keeps the combo from redrawing.
 * Once redrawing is back on, it selects the current value by searching for that value's text. A
 * failed add does not stop the filling, but the result becomes false, as it does when the current
 * entry cannot be found or selected. Range entries and the search text both come from
 * FormatRangeValue or FormatTenths, so the same value always produces the same text.
 */
#include "tool/shell/controls.h"

#include <cmath>

#include "platform/text/text.h"
#include "platform/ui/paint.h"

namespace ov::shell {

namespace {

// Switches a combo's redrawing off for the life of the object.
class NoRedraw {
  public:
    // Redrawing goes off on construction and back on when the scope ends, which comes before the
    // selection step in each filler.
    explicit NoRedraw(ui::HWND combo) : combo_(combo) { ui::combo::SetRedraw(combo_, false); }
    ~NoRedraw() { ui::combo::SetRedraw(combo_, true); }
    NoRedraw(const NoRedraw&) = delete;
    NoRedraw& operator=(const NoRedraw&) = delete;

  private:
    ui::HWND combo_;
};

bool SelectPrefix(ui::HWND combo, std::u16string_view text) {
    // A search from -1 covers the whole list and matches entries that begin with the text, so a
    // current value of 1 with no entry "1" would select "10".
    const int index = ui::combo::FindString(combo, -1, text);
    // SetCurSel returns the selected index on success, so the comparison confirms the selection
    // took.
    return index != ui::CB_ERR && ui::combo::SetCurSel(combo, index) == index;
}

int Tenths(double v) {
    // Rounds to the nearest tenth: 1.25 becomes 12.5, which lround rounds away from zero to 13.
    return static_cast<int>(std::lround(v * 10.0));
}

}  // namespace

std::u16string FormatRangeValue(int value, std::u16string_view format, bool sign) {
    std::u16string text = text::Format(format, {value});
    // Only positive values get "+", so 5 with "%d" and sign gives "+5", while 0 and -5 stay
    // unchanged.
    if (sign && value > 0) text.insert(text.begin(), u'+');
    return text;
}

std::u16string FormatTenths(int tenths, bool sign) {
    const double v = tenths / 10.0;
    // For example, 15 tenths with sign gives "+1.5", and -3 gives "-0.3".
    return text::Format(sign && tenths > 0 ? u"+%.1f" : u"%.1f", {v});
}

bool FillIntegerRange(ui::HWND combo, int first, int last, int step, int current,
                      std::u16string_view format, bool sign) {
    if (step <= 0) return false;
    bool ok = true;
    {
        NoRedraw quiet(combo);
        // Counting in long long keeps v += step from overflowing when last is near INT_MAX; first
        // 0, last 10, step 3 adds 0, 3, 6 and 9.
        for (long long v = first; v <= last; v += step) {
            if (ui::combo::AddString(combo, FormatRangeValue(static_cast<int>(v), format, sign)) ==
                ui::CB_ERR)
                ok = false;
        }
    }
    return SelectPrefix(combo, FormatRangeValue(current, format, sign)) && ok;
}

bool FillDecimalRange(ui::HWND combo, double first, double last, double step, double current,
                      bool sign) {
    // -1.0 to 1.0 by 0.1 becomes -10 to 10 by 1, which is 21 entries; a step below 0.05 rounds to
    // 0 and returns false without adding anything.
    const int from = Tenths(first), to = Tenths(last), by = Tenths(step);
    if (by <= 0) return false;
    bool ok = true;
    {
        NoRedraw quiet(combo);
        for (long long t = from; t <= to; t += by) {
            if (ui::combo::AddString(combo, FormatTenths(static_cast<int>(t), sign)) == ui::CB_ERR)
                ok = false;
        }
    }
    // The current value goes through the same rounding and formatting as the entries, so its text
    // matches the entry for it.
    return SelectPrefix(combo, FormatTenths(Tenths(current), sign)) && ok;
}

bool FillValueTable(ui::HWND combo, std::span<const ValueRow> rows, std::uint32_t current_id,
                    const UiLanguage& language) {
    bool ok = true;
    {
        NoRedraw quiet(combo);
        for (const ValueRow& r : rows) {
            const int index = ui::combo::AddString(combo, language.LoadString(r.text_id));
            if (index == ui::CB_ERR || !ui::combo::SetItemData(combo, index, r.value)) ok = false;
        }
    }
    // Unlike the range fillers, this needs an exact text match, and the first entry with the text
    // of current_id wins.
    const int index = ui::combo::FindStringExact(combo, -1, language.LoadString(current_id));
    return index != ui::CB_ERR && ui::combo::SetCurSel(combo, index) == index && ok;
}

bool FitControlToText(ui::HWND control, std::u16string_view text, int extra_width,
                      int extra_height) {
    const ui::SIZE extent = ui::GetTextExtent(control, text);
    // Only the size changes; the flags keep the control's position, z-order and activation as they
    // are.
    return ui::SetWindowPos(control, ui::HWND_TOP, 0, 0, extent.cx + extra_width,
                            extent.cy + extra_height,
                            ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

ui::FontSpec SetDerivedFont(ui::HWND control, bool underline, int height, int weight, bool fit) {
    ui::FontSpec font = ui::GetWindowFont(control);
    font.underline = underline;
    // A height of 0 keeps the control's own font size; a nonzero height replaces it and clears
    // points so that only the pixel height remains set.
    if (height != 0) {
        font.height = height;
        font.points = 0;
    }
    font.weight = weight;
    ui::SetWindowFont(control, font);
    if (fit) FitControlToText(control, ui::GetWindowText(control), 0, 4);
    return font;
}

}  // namespace ov::shell
