#pragma once
// Reading a module's resource sources and writing them out as C++ data for
// the runtime lookup (platform/res/res.h), and the names of its ids as a
// header for the code. Used by the build-time generator ovresgen; the file
// formats are described in resources/README.md.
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

// What a line of names.txt names.
enum class NameKind : std::uint8_t { kString = 0, kDialog = 1, kControl = 2, kImage = 3 };

// One line of names.txt: "<kind> <id> <Name>", for a control
// "control <templates> <id> <Name>", optionally followed by "planned".
struct NameLine {
    NameKind kind = NameKind::kString;
    std::uint16_t id = 0;
    std::string name;  // CamelCase, without the k the header puts before it
    // Controls: the dialog templates that hold the control; empty for "*",
    // a control that is not tied to any one template.
    std::vector<std::uint16_t> templates;
    // Dialogs and controls: the code uses the id already, its template (or
    // the control in its templates) is still to come.
    bool planned = false;
    int line = 0;  // 1-based line number in names.txt
};

// Parses the contents of names.txt. Checks what the text alone can tell: the
// form of each line, that a name is a CamelCase word that does not carry its
// own id, and that no name and no id is given twice within a kind (controls:
// within one template; a "*" control holds its id in every template). Returns
// false and sets `error` ("line N: ...") on the first fault.
bool ParseNames(std::string_view content, std::vector<NameLine>& out, std::string& error);

struct Module {
    std::string name;
    std::map<std::uint16_t, std::vector<StringLine>> strings;  // by language id
    std::vector<BlobFile> blobs;                               // sorted by (kind, id, lang_id)
    std::vector<NameLine> names;                               // in the order of names.txt
};

// Reads `dir`/strings/<langid>.txt, `dir`/dialogs/<id>[.<langid>].dlg,
// `dir`/images/<id>[.<langid>].png and, when it is there, `dir`/names.txt.
// Missing folders are fine; a file of any other name in them (other than
// hidden files) is an error. Each name must match the sources: a named string
// is in the English table and not empty there, a named dialog or image has a
// file (a planned dialog has none yet), and a named control is in every file
// of each of its templates (a planned one in none of them).
bool LoadModule(const std::filesystem::path& dir, std::string_view name, Module& out,
                std::string& error);

// The ids of the controls in a dialog template's text: the third word of each
// "control <kind> <id> ..." line.
std::vector<int> TemplateControlIds(std::string_view text);

// The C++ source of the module: its constant data, the registrar that makes it
// findable by name, and the extern "C" anchor ov_res_module_<name>() that the
// build names to the linker so the registrar is always linked in.
std::string EmitModule(const Module& module);

// The header of the module's names: one namespace ov::res::<module> with
// str (string ids, each with the start of its English text), dlg, ctl and img
// (dialog, control and image ids). Without names.txt the namespaces are empty.
std::string EmitIdsHeader(const Module& module);

// Writes `content` to `path` through a file beside it and a rename, so that an
// interrupted run never leaves a half-written file that looks up to date; the
// folder is made when missing. With `only_if_changed` a file that already
// holds exactly `content` is left alone, time stamp and all, so that nothing
// that includes it is rebuilt.
bool WriteOutput(const std::filesystem::path& path, std::string_view content, bool only_if_changed,
                 std::string& error);

// True for a module name the generator accepts: a lower-case letter, then
// lower-case letters, digits and single '_', and no C++ keyword (the name is
// a namespace of the ids header).
bool IsValidModuleName(std::string_view name);

}  // namespace ov::resgen
