#pragma once
// The status window's per-printer settings in HKEY_CURRENT_USER: the key
// "Software\Orvo\Vigilor\<printer>\PSW", where <printer> is the printer name
// with every '\' replaced by ',' (a network queue "\\server\queue" becomes
// ",,server,queue"), holding the window position ("PSWPosX", "PSWPosY") and
// the toner reminder state ("CraRemainToner").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"
#include "platform/ui/types.h"

namespace ov::sw {

inline constexpr std::u16string_view kVigilorUserKey = u"Software\\Orvo\\Vigilor";
inline constexpr std::u16string_view kPositionX = u"PSWPosX";
inline constexpr std::u16string_view kPositionY = u"PSWPosY";
inline constexpr std::u16string_view kReminderState = u"CraRemainToner";

// A position that was never saved.
inline constexpr ui::POINT kNoPosition{-1, -1};

// "Software\Orvo\Vigilor\<printer>" and its "PSW" subkey.
std::u16string PrinterKeyPath(std::u16string_view printer);
std::u16string PrinterSettingsKeyPath(std::u16string_view printer);

class PrinterSettings {
  public:
    explicit PrinterSettings(reg::Registry& registry) : registry_(registry) {}

    // The saved position; kNoPosition when either value is missing. The key
    // is created when it is missing.
    ui::POINT ReadPosition(std::u16string_view printer);
    // False when the values could not be written.
    bool WritePosition(std::u16string_view printer, ui::POINT position);

    std::optional<std::uint32_t> ReadReminder(std::u16string_view printer);
    bool WriteReminder(std::u16string_view printer, std::uint32_t state);

    // A renamed printer: the reminder state kept under the old name is read,
    // the old name's "PSW" key is deleted and, when that worked, the old
    // name's key too (unless it holds other keys); then the position and the
    // reminder state are written under the new name.
    void Move(std::u16string_view old_printer, std::u16string_view new_printer, ui::POINT position);

  private:
    reg::Registry& registry_;
};

}  // namespace ov::sw
