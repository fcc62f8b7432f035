#pragma once
// Resources compiled into the binaries: string tables, dialog templates and
// images of a module ("vantrel", "statuswnd"), each in the user-interface
// languages.
//
// The build turns a module's source files into one constant ModuleData and a
// static registrar (see resources/README.md); whoever links the module's
// library can find it here by name. Everything handed out points into that
// constant data and stays valid as long as the module is loaded.
//
// Strings are kept in blocks of sixteen the way Windows string tables are:
// string id n lives in block (n / 16) + 1 as entry n mod 16. A missing block,
// a missing entry and an empty entry all mean "not found".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ov::res {

enum class BlobKind : std::uint8_t { kDialog = 0, kImage = 1 };

// The bytes of a dialog template or an image.
using Blob = std::span<const std::uint8_t>;

// One entry of a string block: the code units text_pool[offset, offset + length).
// Length 0 is an empty (absent) entry.
struct StringEntry {
    std::uint32_t offset;
    std::uint32_t length;
};

// Block `number` holds the string ids (number - 1) * 16 to (number - 1) * 16 + 15.
struct StringBlock {
    std::uint16_t number;
    StringEntry entries[16];
};

// The string table of one language; blocks sorted by number.
struct StringTable {
    std::uint16_t lang_id;
    const StringBlock* blocks;
    std::size_t block_count;
};

// A dialog template or image. lang_id 0 marks the common file, which serves
// every supported language that has no file of its own.
struct BlobEntry {
    BlobKind kind;
    std::uint16_t id;
    std::uint16_t lang_id;
    const std::uint8_t* data;
    std::size_t size;
};

struct ModuleData {
    const char* name;
    const char16_t* text_pool;
    const StringTable* tables;  // sorted by lang_id
    std::size_t table_count;
    const BlobEntry* blobs;  // sorted by (kind, id, lang_id)
    std::size_t blob_count;
};

// Makes a module findable by its name. Several modules of one name may be
// registered (one library linked into two loaded objects); lookups use the
// earliest that is still registered. Registering the same data twice is a no-op.
void RegisterModule(const ModuleData& module);
// Forgets exactly this registration (called when its object is unloaded).
void UnregisterModule(const ModuleData& module);
// The module registered under `name`, or nullptr.
const ModuleData* FindModule(std::string_view name);

// String `id` of language `lang_id`, following the block rules; nothing when
// the block, the entry or its text is missing.
std::optional<std::u16string_view> FindString(const ModuleData& module, std::uint16_t lang_id,
                                              std::uint32_t id);
std::optional<std::u16string_view> FindString(std::string_view module, std::uint16_t lang_id,
                                              std::uint32_t id);

// Dialog template or image `id` in language `lang_id`: the file made for that
// language when there is one, else the common file when `lang_id` is one of
// the supported languages, else nothing.
std::optional<Blob> FindBlob(const ModuleData& module, BlobKind kind, std::uint16_t lang_id,
                             std::uint32_t id);
std::optional<Blob> FindBlob(std::string_view module, BlobKind kind, std::uint16_t lang_id,
                             std::uint32_t id);

// Ids of the non-empty strings of one language's table, ascending; empty when
// the module or the language is unknown.
std::vector<std::uint32_t> StringIds(std::string_view module, std::uint16_t lang_id);
// Languages the module has a string table for, ascending.
std::vector<std::uint16_t> StringLanguages(std::string_view module);

}  // namespace ov::res
