#pragma once
// The status window's resources in its user-interface language: strings,
// icons and bitmaps, and dialog templates of the "statuswnd" module.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/dialog.h"

namespace ov::sw {

inline constexpr char kResourceModule[] = "statuswnd";

// String `id`; empty when missing.
std::u16string LoadText(std::uint16_t lang_id, std::uint32_t id);
// String `id` used as a printf format with one text argument.
std::u16string FormatText(std::uint16_t lang_id, std::uint32_t id, std::u16string_view arg);

// Icon or bitmap `id`, shown at `size` x `size` pixels (0: its own size);
// null when missing.
ui::ImagePtr LoadIcon(std::uint16_t lang_id, int id, int size);
ui::ImagePtr LoadBitmap(std::uint16_t lang_id, int id);

// Dialog template `id`; empty when missing or malformed.
std::optional<ui::DialogTemplate> LoadDialogTemplate(std::uint16_t lang_id, int id);
// Strings and images of templates in that language.
ui::DialogResources DialogResourcesFor(std::uint16_t lang_id);

}  // namespace ov::sw
