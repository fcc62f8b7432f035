#pragma once
// Window message numbers and answers shared by the pages, the main window and
// the exchange engine.

#include <cstdint>

namespace ov::pages {

// To a page.
inline constexpr std::uint32_t VLM_PJL_REPLY = 1324;
inline constexpr std::uint32_t VLM_PAGE_RELOAD = 1325;
inline constexpr std::uint32_t VLM_SHOW_FOCUSED = 1330;
inline constexpr std::uint32_t VLM_SCROLL_KEY = 1331;
inline constexpr std::uint32_t VLM_READ_WITHOUT_AUTOOFF = 1627;
inline constexpr std::uint32_t VLM_READ_WITH_AUTOOFF = 1628;
inline constexpr std::uint32_t VLM_DEFER_READ_WITHOUT_AUTOOFF = 1629;
inline constexpr std::uint32_t VLM_DEFER_READ_WITH_AUTOOFF = 1630;

// From a page to the main window.
inline constexpr std::uint32_t VLM_UPDATE_STATUS_TEXT = 1424;
inline constexpr std::uint32_t VLM_HIDE_PAGE_ENTRY = 1625;
inline constexpr std::uint32_t VLM_SHOW_PAGE_ENTRY = 1626;

// lParam of VLM_PJL_REPLY for the re-read after an apply.
inline constexpr std::uint32_t VERIFY_PASS = 0x10000000;

// Answers to VLM_PJL_REPLY.
inline constexpr int kReplyAccepted = 0;
inline constexpr int kReplyNothingToDo = 1;  // no reply list
inline constexpr int kReplyIncomplete = -1;  // keep reading
inline constexpr int kReplyVerifyFailed = 2;

// The apply buttons every settings page may have: 50 and 51 apply, 52 and 53
// apply and restart the printer.
inline constexpr int kApplyButton = 50;
inline constexpr int kApplyButton2 = 51;
inline constexpr int kRestartButton = 52;
inline constexpr int kRestartButton2 = 53;
// The invisible static that takes the focus on a click into the page.
inline constexpr int kFocusSink = 54;

}  // namespace ov::pages
