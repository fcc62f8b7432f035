/*
 * Looks up strings, images and dialog templates of the resource module by language and id and
 * wraps them in the UI layer's types. DialogResourcesFor bundles the string and image lookups as
 * callbacks through which a parsed dialog template resolves its ids in one language.
 */
#include "statuswnd/window/resources.h"

#include "platform/res/res.h"
#include "platform/text/text.h"

namespace ov::sw {
namespace {

ui::ImagePtr LoadImage(std::uint16_t lang_id, int id, ui::Image::Kind kind, int size) {
    // Ids of zero or below name no resource, so the lookup is skipped and null is returned.
    if (id <= 0) return nullptr;
    const auto blob = res::FindBlob(kResourceModule, res::BlobKind::kImage, lang_id,
                                    static_cast<std::uint32_t>(id));
    if (!blob) return nullptr;
    auto image = std::make_shared<ui::Image>();
    image->kind = kind;
    image->resource_id = id;
    // One size serves as both width and height; LoadBitmap passes 0, the image's own size.
    image->width = size;
    image->height = size;
    image->data.assign(blob->begin(), blob->end());
    return image;
}

}  // namespace

std::u16string LoadText(std::uint16_t lang_id, std::uint32_t id) {
    const auto s = res::FindString(kResourceModule, lang_id, id);
    return s ? std::u16string(*s) : std::u16string();
}

std::u16string FormatText(std::uint16_t lang_id, std::uint32_t id, std::u16string_view arg) {
    return text::Format(LoadText(lang_id, id), {arg});
}

ui::ImagePtr LoadIcon(std::uint16_t lang_id, int id, int size) {
    return LoadImage(lang_id, id, ui::Image::Kind::Icon, size);
}

ui::ImagePtr LoadBitmap(std::uint16_t lang_id, int id) {
    return LoadImage(lang_id, id, ui::Image::Kind::Bitmap, 0);
}

std::optional<ui::DialogTemplate> LoadDialogTemplate(std::uint16_t lang_id, int id) {
    if (id <= 0) return std::nullopt;
    const auto blob = res::FindBlob(kResourceModule, res::BlobKind::kDialog, lang_id,
                                    static_cast<std::uint32_t>(id));
    if (!blob) return std::nullopt;
    auto parsed = ui::ParseDialogTemplate(
        std::string_view(reinterpret_cast<const char*>(blob->data()), blob->size()));
    // Only the dialog member of the parse result is handed back.
    return parsed.dialog;
}

ui::DialogResources DialogResourcesFor(std::uint16_t lang_id) {
    ui::DialogResources r;
    r.strings = [lang_id](int id) {
        // Each callback captures lang_id by value, so the callbacks stay bound to the language
        // given here.
        return id > 0 ? LoadText(lang_id, static_cast<std::uint32_t>(id)) : std::u16string();
    };
    r.images = [lang_id](int id, ui::Image::Kind kind) {
        // Icons are asked for at size 0, their own size; any other kind is loaded as a bitmap.
        return kind == ui::Image::Kind::Icon ? LoadIcon(lang_id, id, 0) : LoadBitmap(lang_id, id);
    };
    return r;
}

}  // namespace ov::sw
