#pragma once
// Where a page's texts come from, and the ids of the texts the framework uses.

#include <cstdint>
#include <string>

#include "tool/shell/ui_language.h"

namespace ov::pages {

// Texts by string-table id in the user-interface language and in English
// (printer values that a value table leaves empty are English texts).
class StringSource {
  public:
    virtual ~StringSource() = default;
    virtual std::u16string Text(std::uint32_t id) const = 0;
    virtual std::u16string English(std::uint32_t id) const = 0;
};

// The StringSource of a UiLanguage.
class UiStrings final : public StringSource {
  public:
    explicit UiStrings(const shell::UiLanguage& ui) : ui_(ui) {}
    std::u16string Text(std::uint32_t id) const override { return ui_.LoadString(id); }
    std::u16string English(std::uint32_t id) const override {
        return ui_.LoadString(id, res::kEnglish);
    }

  private:
    const shell::UiLanguage& ui_;
};

namespace ids {
inline constexpr std::uint32_t kApplyNewSettings = 7733;  // "&Apply New Settings"
inline constexpr std::uint32_t kRestartToApply = 7734;    // "&Restart printer to apply ..."
inline constexpr std::uint32_t kNoValue = 7764;           // "--"
inline constexpr std::uint32_t kCaption = 7789;           // "Vantrel"
inline constexpr std::uint32_t kCancelChanges = 7790;     // "The setting has been changed. ..."
inline constexpr std::uint32_t kIllegalAddress = 7791;    // "The set IP Address is illegal."
inline constexpr std::uint32_t kIllegalMask = 7792;       // "The set Subnet Mask is illegal."
inline constexpr std::uint32_t kIllegalGateway = 7793;    // "The set Gateway Address is illegal."
inline constexpr std::uint32_t kTcpIpSettings = 7009;     // page caption "TCP/IP Settings"
}  // namespace ids

}  // namespace ov::pages
