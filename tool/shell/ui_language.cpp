/*
 * Picks a supported language id and looks up strings, dialog templates and images of a resource
 * module in that language. The two registry reads that decide the language sit in one process-wide
 * slot guarded by a mutex. SetLanguageSources replaces them, and the default constructor copies
 * them under the lock before choosing. Each UiLanguage fixes its id when it is built; the loaders
 * pass that id, or an explicit override for strings, to res::FindString or res::FindBlob. Help
 * file names come from a fixed table keyed by id.
 */
#include "tool/shell/ui_language.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/text/text.h"

namespace ov::shell {
namespace {

// Both reads start empty, and an empty read counts as a key that cannot be opened, so the language
// is English until sources are installed.
struct Sources {
    std::mutex mutex;
    res::LangIdSource model;
    res::LangIdSource global;
};

Sources& InstalledSources() {
    static Sources* sources = new Sources;  // outlives every static destructor
    return *sources;
}

struct HelpFile {
    std::uint16_t lang_id;
    std::u16string_view name;
};

constexpr HelpFile kHelpFiles[] = {
    {1033, u"OVTB27E.CHM"},  {1036, u"OVTB27F.CHM"},  {1040, u"OVTB27I.CHM"},
    {1031, u"OVTB27G.CHM"},  {3082, u"OVTB27S.CHM"},  {1030, u"OVTB27DA.CHM"},
    {1043, u"OVTB27NL.CHM"}, {1044, u"OVTB27NO.CHM"}, {1053, u"OVTB27SV.CHM"},
};

}  // namespace

UiLanguage::UiLanguage() : module_(kModule) {
    res::LangIdSource model;
    res::LangIdSource global;
    {
        Sources& s = InstalledSources();
        std::lock_guard lock(s.mutex);
        model = s.model;
        global = s.global;
    }
    // The copies are called after the lock is released, so a slow registry read, or a read that
    // itself calls SetLanguageSources, does not block or deadlock on the mutex.
    lang_id_ = SelectLanguage(model, global);
}

UiLanguage::UiLanguage(const res::LangIdSource& model, const res::LangIdSource& global,
                       std::string_view module)
    : lang_id_(SelectLanguage(model, global)), module_(module) {}

UiLanguage::UiLanguage(std::uint16_t lang_id, std::string_view module)
    : lang_id_(res::IsSupportedLanguage(lang_id) ? lang_id : res::kEnglish), module_(module) {}

std::uint16_t UiLanguage::SelectLanguage(const res::LangIdSource& model,
                                         const res::LangIdSource& global) {
    // An empty source is treated the same as a key that failed to open.
    const res::LangIdRead per_model = model ? model() : res::LangIdRead::NoKey();
    // The global key is consulted only when the per-model key opened but had no value.
    if (!per_model.key_opened) return res::kEnglish;
    std::optional<std::uint32_t> value = per_model.value;
    if (!value) {
        const res::LangIdRead all = global ? global() : res::LangIdRead::NoKey();
        if (!all.key_opened || !all.value) return res::kEnglish;
        value = all.value;
    }
    // Only the low word counts: a stored 0x00010409 gives 0x0409, that is 1033, which is then
    // checked against the supported ids.
    const auto id = static_cast<std::uint16_t>(*value & 0xFFFF);
    return res::IsSupportedLanguage(id) ? id : res::kEnglish;
}

void UiLanguage::SetLanguageSources(res::LangIdSource model, res::LangIdSource global) {
    Sources& s = InstalledSources();
    std::lock_guard lock(s.mutex);
    s.model = std::move(model);
    s.global = std::move(global);
}

int UiLanguage::LoadString(std::uint32_t id, char16_t* buffer, std::size_t capacity_bytes,
                           std::optional<std::uint16_t> lang) const {
    if (!buffer) return 0;
    // Zeroed first so that every failure below leaves an all-zero buffer, and the copy relies on
    // these zeros for its terminator.
    std::memset(buffer, 0, capacity_bytes);
    const auto text = res::FindString(module_, lang.value_or(lang_id_), id);
    if (!text) return 0;
    // Room for the text and its terminator, in whole characters.
    if (text->size() + 1 > capacity_bytes / sizeof(char16_t)) return 0;
    // For 10 bytes the room is 5 characters: a 4-character text is copied and ends on a zero
    // already there, while a 5-character text returns 0.
    std::copy(text->begin(), text->end(), buffer);
    return static_cast<int>(text->size());
}

std::u16string UiLanguage::LoadString(std::uint32_t id, std::optional<std::uint16_t> lang) const {
    const auto text = res::FindString(module_, lang.value_or(lang_id_), id);
    return text ? std::u16string(*text) : std::u16string();
}

int UiLanguage::LoadStringAnsi(std::uint32_t id, char* buffer, std::size_t size,
                               std::optional<std::uint16_t> lang) const {
    // A zero size is refused before anything else, because size - 1 below would wrap around.
    if (!buffer || size == 0) return 0;
    std::memset(buffer, 0, size);
    const auto text = res::FindString(module_, lang.value_or(lang_id_), id);
    if (!text) return 0;
    const std::string bytes = text::ToAnsi(*text);
    // The limit applies to the converted bytes, not the UTF-16 characters. With size 300 it is 255
    // bytes and with size 100 it is 99, so the last byte always stays the zeroed terminator.
    if (bytes.size() > std::min<std::size_t>(size - 1, 255)) return 0;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

std::optional<res::Blob> UiLanguage::FindDialog(std::uint32_t id) const {
    // Dialogs and images always use the active language; unlike strings, they take no override.
    return res::FindBlob(module_, res::BlobKind::kDialog, lang_id_, id);
}

std::optional<res::Blob> UiLanguage::FindImage(std::uint32_t id) const {
    return res::FindBlob(module_, res::BlobKind::kImage, lang_id_, id);
}

std::u16string_view UiLanguage::HelpFileName(std::uint16_t lang_id) {
    // Linear search of the nine-entry table; the first matching id wins.
    for (const HelpFile& h : kHelpFiles)
        if (h.lang_id == lang_id) return h.name;
    return {};
}

}  // namespace ov::shell
