#pragma once
// Reading a module's resource sources and writing them out as C++ data for
// the runtime lookup (platform/res/res.h). Used by the build-time generator
// ovresgen; the file formats are described in resources/README.md.
//
// Every function here reports a failure as a message naming the file and line,
// so that a broken source file stops the build with a clear reason.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ov::resgen {

struct StringLine {
    std::uint16_t id = 0;
    std::u16string text;
    int line = 0;  // 1-based line number in its file
};

// Parses the contents of one string file: "<id> <text>" lines, '#' comment
// lines and blank lines. Returns false and sets `error` ("line N: ...") on the
// first fault; ids must be unique within the file.
bool ParseStrings(std::string_view content, std::vector<StringLine>& out, std::string& error);

// Turns the escapes of a text into the characters they stand for: \n, \t, \s
// (a blank, to keep leading and trailing blanks), \\. `raw` is UTF-8; the
// result is UTF-16. Returns false on an unknown escape, a lone backslash at
// the end, malformed UTF-8 or a control character.
bool Unescape(std::string_view raw, std::u16string& out, std::string& error);

// Splits a resource file name "<id>.<ext>" or "<id>.<langid>.<ext>". `lang_id`
// is 0 for the common file. Returns false when the name does not have that
// form, the id is not 1 to 65535, or the language is not a supported one.
bool ParseBlobName(std::string_view file_name, std::string_view ext, std::uint16_t& id,
                   std::uint16_t& lang_id, std::string& error);

enum class Kind : std::uint8_t { kDialog = 0, kImage = 1 };

struct BlobFile {
    Kind kind = Kind::kDialog;
    std::uint16_t id = 0;
    std::uint16_t lang_id = 0;
    std::vector<std::uint8_t> bytes;
};

struct Module {
    std::string name;
    std::map<std::uint16_t, std::vector<StringLine>> strings;  // by language id
    std::vector<BlobFile> blobs;                               // sorted by (kind, id, lang_id)
};

// Reads `dir`/strings/<langid>.txt, `dir`/dialogs/<id>[.<langid>].dlg and
// `dir`/images/<id>[.<langid>].png. Missing folders are fine; a file of any
// other name in them (other than hidden files) is an error.
bool LoadModule(const std::filesystem::path& dir, std::string_view name, Module& out,
                std::string& error);

// The C++ source of the module: its constant data, the registrar that makes it
// findable by name, and the extern "C" anchor ov_res_module_<name>() that the
// build names to the linker so the registrar is always linked in.
std::string EmitModule(const Module& module);

// True for a module name the generator accepts: lower-case letters, digits and '_'.
bool IsValidModuleName(std::string_view name);

}  // namespace ov::resgen
