#pragma once
// The controls every settings page may have, by their ids in the page
// templates.

namespace ov::pages {

// 50 and 51 apply, 52 and 53 apply and restart the printer.
inline constexpr int kApplyButton = 50;
inline constexpr int kApplyButton2 = 51;
inline constexpr int kRestartButton = 52;
inline constexpr int kRestartButton2 = 53;
// The invisible static that takes the focus on a click into the page.
inline constexpr int kFocusSink = 54;

}  // namespace ov::pages
