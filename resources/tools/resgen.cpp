#include "resources/tools/resgen.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/res/language.h"

namespace ov::resgen {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal number of at most five digits that fits 16 bits.
bool ParseId(std::string_view digits, std::uint16_t& id) {
    if (digits.empty() || digits.size() > 5) return false;
    std::uint32_t v = 0;
    for (char c : digits) {
        if (!IsDigit(c)) return false;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (v > 0xFFFF) return false;
    id = static_cast<std::uint16_t>(v);
    return true;
}

// Decodes one UTF-8 sequence at `pos`, strictly (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool DecodeUtf8(std::string_view s, std::size_t& pos, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    int extra = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        ++pos;
        return true;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        return false;
    }
    if (pos + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(pos + static_cast<std::size_t>(i));
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    pos += static_cast<std::size_t>(extra) + 1;
    return true;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

bool ReadFile(const std::filesystem::path& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path.string() + ": cannot be read";
        return false;
    }
    return true;
}

// The regular, non-hidden files of `dir`, sorted by name; none when it is missing.
bool ListFiles(const std::filesystem::path& dir, std::vector<std::filesystem::path>& out,
               std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        if (!entry.is_regular_file()) {
            error = entry.path().string() + ": not a regular file";
            return false;
        }
        out.push_back(entry.path());
    }
    if (ec) {
        error = dir.string() + ": cannot be listed";
        return false;
    }
    std::sort(out.begin(), out.end());
    return true;
}

const char* KindName(Kind kind) {
    return kind == Kind::kDialog ? "kDialog" : "kImage";
}

}  // namespace

bool IsValidModuleName(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_'; });
}

bool Unescape(std::string_view raw, std::u16string& out, std::string& error) {
    out.clear();
    std::size_t pos = 0;
    while (pos < raw.size()) {
        if (raw[pos] == '\\') {
            if (pos + 1 >= raw.size()) {
                error = "a backslash ends the text (write \\\\ for a backslash)";
                return false;
            }
            switch (raw[pos + 1]) {
                case 'n':
                    out.push_back(u'\n');
                    break;
                case 't':
                    out.push_back(u'\t');
                    break;
                case 's':
                    out.push_back(u' ');
                    break;
                case '\\':
                    out.push_back(u'\\');
                    break;
                default:
                    error = std::string("unknown escape \\") + raw[pos + 1] +
                            " (known: \\n \\t \\s \\\\)";
                    return false;
            }
            pos += 2;
            continue;
        }
        char32_t cp = 0;
        if (!DecodeUtf8(raw, pos, cp)) {
            error = "malformed UTF-8";
            return false;
        }
        if ((cp < 0x20 && cp != '\t') || cp == 0x7F) {
            error = "control character in the text (use an escape)";
            return false;
        }
        AppendUtf16(out, cp);
    }
    return true;
}

bool ParseStrings(std::string_view content, std::vector<StringLine>& out, std::string& error) {
    out.clear();
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    std::map<std::uint16_t, int> seen;  // id -> line
    int line_no = 0;
    while (!content.empty()) {
        ++line_no;
        const std::size_t nl = content.find('\n');
        std::string_view line = content.substr(0, nl);
        content.remove_prefix(nl == std::string_view::npos ? content.size() : nl + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        while (!line.empty() && IsBlank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && IsBlank(line.back()))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line_no) + ": " + why;
            return false;
        };
        std::size_t digits = 0;
        while (digits < line.size() && IsDigit(line[digits]))
            ++digits;
        if (digits == 0 || (digits < line.size() && !IsBlank(line[digits])))
            return fail("expected \"<id> <text>\" with a decimal id");
        StringLine entry;
        entry.line = line_no;
        if (!ParseId(line.substr(0, digits), entry.id)) return fail("the id must be 0 to 65535");
        std::string_view raw = line.substr(digits);
        while (!raw.empty() && IsBlank(raw.front()))
            raw.remove_prefix(1);
        std::string why;
        if (!Unescape(raw, entry.text, why)) return fail(why);
        const auto [it, inserted] = seen.emplace(entry.id, line_no);
        if (!inserted)
            return fail("id " + std::to_string(entry.id) + " already given on line " +
                        std::to_string(it->second));
        out.push_back(std::move(entry));
    }
    return true;
}

bool ParseBlobName(std::string_view file_name, std::string_view ext, std::uint16_t& id,
                   std::uint16_t& lang_id, std::string& error) {
    const std::string suffix = "." + std::string(ext);
    const auto fail = [&](const std::string& why) {
        error = std::string(file_name) + ": " + why;
        return false;
    };
    if (!file_name.ends_with(suffix) || file_name.size() == suffix.size())
        return fail("expected <id>" + suffix + " or <id>.<langid>" + suffix);
    std::string_view stem = file_name.substr(0, file_name.size() - suffix.size());
    std::string_view id_part = stem;
    lang_id = 0;
    if (const std::size_t dot = stem.find('.'); dot != std::string_view::npos) {
        id_part = stem.substr(0, dot);
        if (!ParseId(stem.substr(dot + 1), lang_id) || !res::IsSupportedLanguage(lang_id))
            return fail("the language must be one of 1033 1036 1040 1031 3082 1030 1043 1044 1053");
    }
    if (!ParseId(id_part, id) || id == 0) return fail("the id must be 1 to 65535");
    return true;
}

bool LoadModule(const std::filesystem::path& dir, std::string_view name, Module& out,
                std::string& error) {
    out = Module{};
    if (!IsValidModuleName(name)) {
        error = "module name \"" + std::string(name) + "\": use a-z, 0-9 and _";
        return false;
    }
    out.name = name;

    std::vector<std::filesystem::path> files;
    if (!ListFiles(dir / "strings", files, error)) return false;
    for (const auto& path : files) {
        // "<langid>.txt", or "<topic>.<langid>.txt" so that each area of the
        // program can keep its strings in files of its own.
        const std::string file_name = path.filename().string();
        std::string_view stem(file_name);
        std::uint16_t lang = 0;
        bool named = stem.ends_with(".txt");
        if (named) stem.remove_suffix(4);
        if (named) {
            const auto dot = stem.rfind('.');
            if (dot != std::string_view::npos) {
                const std::string_view topic = stem.substr(0, dot);
                named = !topic.empty() && std::all_of(topic.begin(), topic.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
                });
                stem.remove_prefix(dot + 1);
            }
        }
        if (!named || !ParseId(stem, lang) || !res::IsSupportedLanguage(lang)) {
            error = path.string() +
                    ": expected <langid>.txt or <topic>.<langid>.txt with a supported language id";
            return false;
        }
        std::string content;
        if (!ReadFile(path, content, error)) return false;
        std::vector<StringLine> lines;
        std::string why;
        if (!ParseStrings(content, lines, why)) {
            error = path.string() + ": " + why;
            return false;
        }
        auto& table = out.strings[lang];
        for (auto& line : lines) {
            const bool taken = std::any_of(table.begin(), table.end(), [&](const StringLine& l) {
                return l.id == line.id;
            });
            if (taken) {
                error = path.string() + ": id " + std::to_string(line.id) +
                        " is already defined for language " + std::to_string(lang);
                return false;
            }
            table.push_back(std::move(line));
        }
    }

    const std::pair<Kind, const char*> folders[] = {{Kind::kDialog, "dialogs"},
                                                    {Kind::kImage, "images"}};
    for (const auto& [kind, folder] : folders) {
        files.clear();
        if (!ListFiles(dir / folder, files, error)) return false;
        for (const auto& path : files) {
            BlobFile blob;
            blob.kind = kind;
            std::string why;
            if (!ParseBlobName(path.filename().string(), kind == Kind::kDialog ? "dlg" : "png",
                               blob.id, blob.lang_id, why)) {
                error = (dir / folder).string() + "/" + why;
                return false;
            }
            std::string bytes;
            if (!ReadFile(path, bytes, error)) return false;
            if (bytes.empty()) {
                error = path.string() + ": empty file";
                return false;
            }
            blob.bytes.assign(bytes.begin(), bytes.end());
            out.blobs.push_back(std::move(blob));
        }
    }
    const auto key = [](const BlobFile& b) { return std::tuple(b.kind, b.id, b.lang_id); };
    std::sort(out.blobs.begin(), out.blobs.end(),
              [&](const BlobFile& a, const BlobFile& b) { return key(a) < key(b); });
    const auto dup =
        std::adjacent_find(out.blobs.begin(), out.blobs.end(),
                           [&](const BlobFile& a, const BlobFile& b) { return key(a) == key(b); });
    if (dup != out.blobs.end()) {
        error = (dir / (dup->kind == Kind::kDialog ? "dialogs" : "images")).string() +
                ": two files for id " + std::to_string(dup->id) +
                (dup->lang_id ? " and language " + std::to_string(dup->lang_id) : "");
        return false;
    }
    return true;
}

std::string EmitModule(const Module& module) {
    std::ostringstream o;
    o << "// Generated by ovresgen from the resource sources of module \"" << module.name
      << "\". Do not edit.\n"
         "#include <cstdint>\n\n"
         "#include \"platform/res/res.h\"\n\n"
         "namespace {\n\n";

    // All texts of all languages in one pool of UTF-16 code units.
    std::u16string pool;
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    std::map<std::pair<std::uint16_t, std::uint16_t>, Span> entries;  // (lang, id) -> pool span
    for (const auto& [lang, lines] : module.strings) {
        for (const StringLine& l : lines) {
            entries[{lang, l.id}] = {static_cast<std::uint32_t>(pool.size()),
                                     static_cast<std::uint32_t>(l.text.size())};
            pool += l.text;
        }
    }
    if (!pool.empty()) {
        o << "constexpr char16_t kText[] = {";
        for (std::size_t i = 0; i < pool.size(); ++i) {
            o << (i % 12 == 0 ? "\n    " : " ");
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%04X,", static_cast<unsigned>(pool[i]));
            o << hex;
        }
        o << "\n};\n\n";
    }

    for (const auto& [lang, lines] : module.strings) {
        std::set<std::uint16_t> blocks;
        for (const StringLine& l : lines)
            blocks.insert(static_cast<std::uint16_t>(l.id / 16 + 1));
        if (blocks.empty()) continue;
        o << "constexpr ov::res::StringBlock kBlocks" << lang << "[] = {\n";
        for (std::uint16_t number : blocks) {
            o << "    {" << number << ", {";
            for (std::uint32_t e = 0; e < 16; ++e) {
                const auto id = static_cast<std::uint16_t>((number - 1u) * 16u + e);
                const auto it = entries.find({lang, id});
                const Span se = it == entries.end() ? Span{} : it->second;
                o << (e ? ", " : "") << "{" << se.offset << ", " << se.length << "}";
            }
            o << "}},\n";
        }
        o << "};\n\n";
    }

    std::size_t table_count = 0;
    if (!module.strings.empty()) {
        o << "constexpr ov::res::StringTable kTables[] = {\n";
        for (const auto& [lang, lines] : module.strings) {
            std::set<std::uint16_t> blocks;
            for (const StringLine& l : lines)
                blocks.insert(static_cast<std::uint16_t>(l.id / 16 + 1));
            o << "    {" << lang << ", "
              << (blocks.empty() ? "nullptr" : "kBlocks" + std::to_string(lang)) << ", "
              << blocks.size() << "},\n";
            ++table_count;
        }
        o << "};\n\n";
    }

    for (std::size_t b = 0; b < module.blobs.size(); ++b) {
        const auto& bytes = module.blobs[b].bytes;
        o << "constexpr std::uint8_t kBlob" << b << "[] = {";
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            o << (i % 16 == 0 ? "\n    " : " ");
            o << static_cast<unsigned>(bytes[i]) << ",";
        }
        o << "\n};\n\n";
    }
    if (!module.blobs.empty()) {
        o << "constexpr ov::res::BlobEntry kBlobs[] = {\n";
        for (std::size_t b = 0; b < module.blobs.size(); ++b) {
            const BlobFile& blob = module.blobs[b];
            o << "    {ov::res::BlobKind::" << KindName(blob.kind) << ", " << blob.id << ", "
              << blob.lang_id << ", kBlob" << b << ", " << blob.bytes.size() << "},\n";
        }
        o << "};\n\n";
    }

    o << "constexpr ov::res::ModuleData kModule = {\"" << module.name << "\", "
      << (pool.empty() ? "nullptr" : "kText") << ", " << (table_count ? "kTables" : "nullptr")
      << ", " << table_count << ", " << (module.blobs.empty() ? "nullptr" : "kBlobs") << ", "
      << module.blobs.size()
      << "};\n\n"
         "struct Registrar {\n"
         "    Registrar() { ov::res::RegisterModule(kModule); }\n"
         "    ~Registrar() { ov::res::UnregisterModule(kModule); }\n"
         "    Registrar(const Registrar&) = delete;\n"
         "    Registrar& operator=(const Registrar&) = delete;\n"
         "};\n"
         "const Registrar registrar;\n\n"
         "}  // namespace\n\n"
         "extern \"C\" const ov::res::ModuleData* ov_res_module_"
      << module.name
      << "();\n"
         "extern \"C\" const ov::res::ModuleData* ov_res_module_"
      << module.name << "() { return &kModule; }\n";
    return o.str();
}

}  // namespace ov::resgen
