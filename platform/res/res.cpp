/*
 * Keeps a process-wide list of registered resource modules and looks up their strings and blobs.
 * Each lookup is a binary search over a module's sorted arrays: tables by language, blocks by
 * number, blobs by kind, id and language. Strings sit in blocks of 16, where block number is id /
 * 16 + 1, and each entry points into the module's shared text pool; a zero length marks an absent
 * string. For supported languages, a blob lookup falls back to language 0, the common file's key.
 */
#include "platform/res/res.h"

#include <algorithm>
#include <mutex>
#include <tuple>

#include "platform/res/language.h"

namespace ov::res {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<const ModuleData*> modules;  // in order of registration
};

// Never destroyed: modules unregister from static destructors, whose order
// across loaded objects is not under our control.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

const StringTable* FindTable(const ModuleData& module, std::uint16_t lang_id) {
    const StringTable* begin = module.tables;
    const StringTable* end = module.tables + module.table_count;
    // Binary search, which needs module.tables sorted by lang_id ascending.
    const StringTable* it = std::lower_bound(
        begin, end, lang_id, [](const StringTable& t, std::uint16_t l) { return t.lang_id < l; });
    return it != end && it->lang_id == lang_id ? it : nullptr;
}

const BlobEntry* FindExactBlob(const ModuleData& module, BlobKind kind, std::uint16_t id,
                               std::uint16_t lang_id) {
    // Blobs compare by the triple (kind, id, lang_id), and the blob array must be sorted in that
    // order.
    const auto key = [](const BlobEntry& b) { return std::tuple(b.kind, b.id, b.lang_id); };
    const BlobEntry* begin = module.blobs;
    const BlobEntry* end = module.blobs + module.blob_count;
    const auto wanted = std::tuple(kind, id, lang_id);
    const BlobEntry* it = std::lower_bound(
        begin, end, wanted, [&](const BlobEntry& b, const auto& w) { return key(b) < w; });
    return it != end && key(*it) == wanted ? it : nullptr;
}

}  // namespace

void RegisterModule(const ModuleData& module) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Registering the same module again keeps its single entry in its first place.
    if (std::find(r.modules.begin(), r.modules.end(), &module) == r.modules.end())
        r.modules.push_back(&module);
}

void UnregisterModule(const ModuleData& module) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Removes every entry for this address; a module that was never registered is ignored.
    std::erase(r.modules, &module);
}

const ModuleData* FindModule(std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (const ModuleData* m : r.modules)
        if (m->name && name == m->name) return m;
    return nullptr;
}

std::optional<std::u16string_view> FindString(const ModuleData& module, std::uint16_t lang_id,
                                              std::uint32_t id) {
    // String ids are 16-bit, like the blocks that hold them.
    if (id > 0xFFFF) return std::nullopt;
    const StringTable* table = FindTable(module, lang_id);
    if (!table) return std::nullopt;
    // Block numbers start at 1, so id 35 is entry 3 of block 3.
    const auto number = static_cast<std::uint16_t>(id / 16 + 1);
    const StringBlock* begin = table->blocks;
    const StringBlock* end = table->blocks + table->block_count;
    const StringBlock* block = std::lower_bound(
        begin, end, number, [](const StringBlock& b, std::uint16_t n) { return b.number < n; });
    if (block == end || block->number != number) return std::nullopt;
    const StringEntry& entry = block->entries[id % 16];
    // A zero-length entry counts as a missing string, so an empty string is never returned.
    if (entry.length == 0) return std::nullopt;
    // The view points into module.text_pool and copies nothing.
    return std::u16string_view(module.text_pool + entry.offset, entry.length);
}

std::optional<std::u16string_view> FindString(std::string_view module, std::uint16_t lang_id,
                                              std::uint32_t id) {
    const ModuleData* m = FindModule(module);
    return m ? FindString(*m, lang_id, id) : std::nullopt;
}

std::optional<Blob> FindBlob(const ModuleData& module, BlobKind kind, std::uint16_t lang_id,
                             std::uint32_t id) {
    // Resource ids are 16-bit and never 0; language 0 is the key of the common file.
    if (id == 0 || id > 0xFFFF || lang_id == 0) return std::nullopt;
    const auto rid = static_cast<std::uint16_t>(id);
    const BlobEntry* b = FindExactBlob(module, kind, rid, lang_id);
    // The fallback to the common blob applies only to a supported language; for example, 2057 with
    // no exact entry finds nothing.
    if (!b && IsSupportedLanguage(lang_id)) b = FindExactBlob(module, kind, rid, 0);
    if (!b) return std::nullopt;
    return Blob(b->data, b->size);
}

std::optional<Blob> FindBlob(std::string_view module, BlobKind kind, std::uint16_t lang_id,
                             std::uint32_t id) {
    const ModuleData* m = FindModule(module);
    return m ? FindBlob(*m, kind, lang_id, id) : std::nullopt;
}

std::vector<std::uint32_t> StringIds(std::string_view module, std::uint16_t lang_id) {
    std::vector<std::uint32_t> ids;
    const ModuleData* m = FindModule(module);
    const StringTable* table = m ? FindTable(*m, lang_id) : nullptr;
    if (!table) return ids;
    for (std::size_t b = 0; b < table->block_count; ++b) {
        const StringBlock& block = table->blocks[b];
        for (std::uint32_t e = 0; e < 16; ++e)
            if (block.entries[e].length != 0)
                ids.push_back((static_cast<std::uint32_t>(block.number) - 1) * 16 + e);
    }
    return ids;
}

std::vector<std::uint16_t> StringLanguages(std::string_view module) {
    std::vector<std::uint16_t> langs;
    if (const ModuleData* m = FindModule(module))
        for (std::size_t t = 0; t < m->table_count; ++t)
            langs.push_back(m->tables[t].lang_id);
    return langs;
}

}  // namespace ov::res
