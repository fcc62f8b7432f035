/*
 * Serves the language's dialog templates, texts and pictures in the window system's types.
 * LoadDialogTemplate and LoadImage look up raw blobs by id. DialogResourcesFor wraps string and
 * picture lookups in callbacks that hold the language by reference and return empty results for
 * negative ids.
 */
#include "tool/shell/dialog_resources.h"

#include <memory>
#include <string_view>

namespace ov::shell {

std::optional<ui::DialogTemplate> LoadDialogTemplate(const UiLanguage& language, std::uint32_t id) {
    const auto blob = language.FindDialog(id);
    if (!blob) return std::nullopt;
    auto parsed = ui::ParseDialogTemplate(
        std::string_view(reinterpret_cast<const char*>(blob->data()), blob->size()));
    return std::move(parsed.dialog);
}

ui::ImagePtr LoadImage(const UiLanguage& language, std::uint32_t id, ui::Image::Kind kind) {
    const auto blob = language.FindImage(id);
    if (!blob) return nullptr;
    auto image = std::make_shared<ui::Image>();
    image->kind = kind;
    image->resource_id = static_cast<int>(id);
    // The bytes are copied into the image, so it does not depend on the blob once built.
    image->data.assign(blob->begin(), blob->end());
    return image;
}

ui::DialogResources DialogResourcesFor(const UiLanguage& language) {
    ui::DialogResources r;
    r.strings = [&language](int id) {
        return id < 0 ? std::u16string() : language.LoadString(static_cast<std::uint32_t>(id));
    };
    r.images = [&language](int id, ui::Image::Kind kind) {
        return id < 0 ? nullptr : LoadImage(language, static_cast<std::uint32_t>(id), kind);
    };
    return r;
}

}  // namespace ov::shell
