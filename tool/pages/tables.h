#pragma once
// The constant tables that drive the settings pages.
//
// QueryTable: the records a page asks for. Slot 0 is the PJL query line; slot
// 1 is either the query line again (the block only has to be present) or the
// first marker that must occur in the block's body; slots 2-13 are further
// markers, the list ending at the first empty slot. A slot holds at most 40
// code units.
//
// ValueTable: display string id -> printer value, in list order. An empty
// printer value stands for the English text of the string id.
//
// ControlTable: control id, caption string id (-1: leave the text alone) and
// whether the control is sized to its text. One table serves to caption,
// enable, disable, show and hide a page's controls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ov::pages {

inline constexpr std::size_t kQuerySlots = 14;
inline constexpr std::size_t kQuerySlotChars = 40;

struct QueryRecord {
    std::array<std::u16string_view, kQuerySlots> slot;

    constexpr std::u16string_view Query() const { return slot[0]; }
    // Slot 1 repeats slot 0: the block only has to be there.
    constexpr bool PresenceOnly() const { return slot[1] == slot[0]; }
};
using QueryTable = std::span<const QueryRecord>;

struct ValueEntry {
    std::int32_t string_id;
    std::u16string_view printer_value;
};
using ValueTable = std::span<const ValueEntry>;

struct ControlEntry {
    std::int32_t control_id;
    std::int32_t caption_id;  // -1: no caption
    bool fit_to_text;
};
using ControlTable = std::span<const ControlEntry>;

inline constexpr std::int32_t kNoCaption = -1;

// A control with its caption string (sized to its text when `fit`), and one
// without a caption.
constexpr ControlEntry Caption(int control, std::uint32_t caption, bool fit = false) {
    return {control, static_cast<std::int32_t>(caption), fit};
}
constexpr ControlEntry Plain(int control) {
    return {control, kNoCaption, false};
}

// Checks the shape of a query table at compile time: every slot 0 set, every
// slot within its 40 code units, no marker after an empty slot.
constexpr bool IsWellFormed(QueryTable table) {
    for (const auto& r : table) {
        if (r.slot[0].empty()) return false;
        bool ended = false;
        for (const auto& s : r.slot) {
            if (s.size() > kQuerySlotChars) return false;
            if (s.empty())
                ended = true;
            else if (ended)
                return false;
        }
    }
    return true;
}

// A presence-only record for a query line.
constexpr QueryRecord Presence(std::u16string_view query) {
    return QueryRecord{{query, query}};
}

}  // namespace ov::pages
