#pragma once
// The Tray Settings page's logic, apart from its window: its ten settings,
// the controls and query of the page, what a reply stores, how the stored
// values are shown, which size and type pairs a tray refuses, and the
// commands an Apply sends.
//
// The Tray 1 size list stands for two settings: INTRAY1SIZE and
// IWAINTRAY1DIRECTION ("Monarch Landscape" is MONARCH fed long edge first).
// The size's changed flag covers both; the direction has no flag of its own,
// so a read-back never compares it.
//
// The custom height and width are held by the printer in 1/600 inch and
// shown in its length unit: inches for "INCH", millimetres for any other
// unit, in the lists and in the lines of an Apply alike. A list shows the
// printer's value rounded to its own step, so a dimension is sent only when
// the user picked another entry than the one shown after the last read:
// converting the shown text back would rewrite the printer's exact value on
// every Apply.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tool/base/printer_context.h"
#include "tool/pages/builders.h"
#include "tool/pages/page_strings.h"
#include "tool/pages/reply_check.h"
#include "tool/pages/settings_page.h"
#include "tool/pages/tables.h"
#include "tool/pages/tray_values.h"

namespace ov::pages::tray {

// The settings, in the order of the page's stored values.
enum Setting : std::size_t {
    kTray1Media,
    kTray1Size,
    kTray1Direction,  // no changed flag of its own: kTray1Size's covers it
    kTray1Height,
    kTray1Width,
    kTray1Popup,
    kTray2Media,
    kTray2Size,
    kTray2Popup,
    kLengthUnit,  // read only, never sent
    kSettingCount
};

// The PJL variable of a setting.
std::u16string_view Variable(Setting setting);
// "@PJL DEFAULT <variable>=%s\r\n".
std::u16string DefaultFormat(Setting setting);

// The page's control table (20 controls) and its groups.
ControlTable PageControls();
ControlTable Tray2Group();
ControlTable CustomSizeGroup();

// The read, also the re-query after an apply (12 records).
QueryTable Query();

bool HasTray2(std::u16string_view printer_options);

// ---- Reading.

// Stores a complete reply: the nine settings through `verify`; the length
// unit always, in a verification pass too (it says how the page's numbers
// are to be read); from INFO IWADEVICE the service tag, from INFO IWAOPTIONS
// the options.
void StoreReply(const ReplyList& list, Verification& verify, StoredSettings& settings,
                vantrel::PrinterContext& context);

// ---- Display.

// The text a custom-size list shows for a printer value in 1/600 inch,
// clamped to the list's bounds (a value that is no number shows the lower
// bound); "" for an empty value, which selects the list's default.
std::u16string ShownDimension(std::u16string_view printer_value, const values::CustomSizeList& list,
                              int conversion_mode);

// The custom-size rule: with a selected size whose value is not empty, the
// custom-size group is enabled exactly for "Custom Size"; without one it
// stays as it is.
std::optional<bool> CustomSizeEnabled(std::u16string_view selected_size_value, bool has_selection);

// ---- Apply.

// A size and type pair that a tray refuses, with the texts shown.
struct Refusal {
    bool tray2 = false;        // 7843 for Tray 2, else 7818
    int focus_control = 0;     // the size list of that tray
    std::u16string size_text;  // the first "%s" of the message
    std::u16string type_text;  // the second
};

// The first pair of `pairs` whose texts (in the language of `strings`) equal
// the shown size and type texts, ignoring case.
const values::RefusedPair* FindRefusedPair(std::span<const values::RefusedPair> pairs,
                                           std::u16string_view size_text,
                                           std::u16string_view type_text,
                                           const StringSource& strings);

// What Apply reads from the page.
class ApplyControls {
  public:
    virtual ~ApplyControls() = default;
    // The printer value of a list's selected entry; nothing without a selection.
    virtual std::optional<std::u16string> Choice(int control) const = 0;
    // The text shown in a list: its selected entry, "" without one.
    virtual std::u16string ShownText(int control) const = 0;
    // A custom-size list's text, when the user picked an entry since the page
    // showed the printer's values; nothing when it shows what was read.
    virtual std::optional<std::u16string> EditedDimension(int control) const = 0;
    // A check box's state; nothing when it is missing.
    virtual std::optional<bool> Checked(int control) const = 0;
};

// The refusals of both trays, Tray 2 only when the printer has it.
std::optional<Refusal> CheckPairs(const ApplyControls& controls,
                                  std::u16string_view printer_options, const StringSource& strings);

// The lines of the settings that changed, or that an earlier Apply sent and
// the printer has not confirmed, in the page's order; each of them becomes
// pending in `settings`.
std::u16string BuildCommands(const ApplyControls& controls, StoredSettings& settings,
                             std::u16string_view printer_options);

}  // namespace ov::pages::tray
