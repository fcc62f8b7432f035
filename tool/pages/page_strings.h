#pragma once
// Where a page's texts come from.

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

}  // namespace ov::pages
