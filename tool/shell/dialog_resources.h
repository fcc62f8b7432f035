#pragma once
// Dialog templates, texts and pictures of the Vantrel's resource module, in a
// window's language, as the window system takes them.

#include <cstdint>
#include <optional>

#include "platform/ui/dialog.h"
#include "tool/shell/ui_language.h"

namespace ov::shell {

// Template `id` in the language; nothing when it is missing or malformed.
std::optional<ui::DialogTemplate> LoadDialogTemplate(const UiLanguage& language, std::uint32_t id);

// String and picture lookups for a template's ids. The result refers to
// `language`, which must outlive it.
ui::DialogResources DialogResourcesFor(const UiLanguage& language);

// Picture `id` of the language as the window system carries it; null when
// missing.
ui::ImagePtr LoadImage(const UiLanguage& language, std::uint32_t id, ui::Image::Kind kind);

}  // namespace ov::shell
