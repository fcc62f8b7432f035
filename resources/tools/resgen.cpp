#include "resources/tools/resgen.h"

#include <algorithm>
#include <array>
#include <charconv>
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

// The blank-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && !IsBlank(line[pos]))
            ++pos;
        if (pos > start) words.push_back(line.substr(start, pos - start));
    }
    return words;
}

// Calls `each` with every line of `content` and its 1-based number, without
// the line end; a UTF-8 byte-order mark at the start is dropped. Stops and
// returns false as soon as `each` does.
template <typename Each>
bool ForEachLine(std::string_view content, Each each) {
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    int line_no = 0;
    while (!content.empty()) {
        ++line_no;
        const std::size_t nl = content.find('\n');
        std::string_view line = content.substr(0, nl);
        content.remove_prefix(nl == std::string_view::npos ? content.size() : nl + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!each(line, line_no)) return false;
    }
    return true;
}

constexpr std::array<std::pair<std::string_view, NameKind>, 4> kNameKinds = {{
    {"string", NameKind::kString},
    {"dialog", NameKind::kDialog},
    {"control", NameKind::kControl},
    {"image", NameKind::kImage},
}};

std::string_view NameKindWord(NameKind kind) {
    for (const auto& [word, k] : kNameKinds)
        if (k == kind) return word;
    return "?";
}

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool IsAsciiAlnum(char c) {
    return IsUpper(c) || (c >= 'a' && c <= 'z') || IsDigit(c);
}

// A CamelCase word: an upper-case letter, then letters and digits. With the
// header's k before it, such a name is never a keyword or a reserved name.
bool IsCamelCaseWord(std::string_view name) {
    return !name.empty() && IsUpper(name.front()) &&
           std::all_of(name.begin(), name.end(), IsAsciiAlnum);
}

// True when a run of digits in `name` is the number `id`, as in "Page153"
// for 153: such a name only repeats the id instead of saying what it is.
bool CarriesId(std::string_view name, std::uint16_t id) {
    std::size_t pos = 0;
    while (pos < name.size()) {
        if (!IsDigit(name[pos])) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        while (pos < name.size() && IsDigit(name[pos]))
            ++pos;
        std::string_view run = name.substr(start, pos - start);
        while (run.size() > 1 && run.front() == '0')
            run.remove_prefix(1);
        if (run == std::to_string(id)) return true;
    }
    return false;
}

// "130" or "130,131" (dialog ids 1 to 65535, each once); "*" gives none.
bool ParseTemplates(std::string_view word, std::vector<std::uint16_t>& out, std::string& why) {
    out.clear();
    if (word == "*") return true;
    while (true) {
        const std::size_t comma = word.find(',');
        std::uint16_t id = 0;
        if (!ParseId(word.substr(0, comma), id) || id == 0) {
            why =
                "expected \"*\" or dialog ids joined by commas (such as 130,131) before the "
                "control id";
            return false;
        }
        if (std::find(out.begin(), out.end(), id) != out.end()) {
            why = "dialog " + std::to_string(id) + " is listed twice";
            return false;
        }
        out.push_back(id);
        if (comma == std::string_view::npos) return true;
        word.remove_prefix(comma + 1);
    }
}

bool SharesTemplate(const NameLine& a, const NameLine& b) {
    if (a.templates.empty() || b.templates.empty()) return true;  // "*" is every template
    return std::any_of(a.templates.begin(), a.templates.end(), [&](std::uint16_t t) {
        return std::find(b.templates.begin(), b.templates.end(), t) != b.templates.end();
    });
}

// The file name of a dialog or image: "<id>.dlg" or "<id>.<langid>.dlg".
std::string BlobFileName(const BlobFile& blob) {
    return std::to_string(blob.id) + (blob.lang_id ? "." + std::to_string(blob.lang_id) : "") +
           (blob.kind == Kind::kDialog ? ".dlg" : ".png");
}

// Checks each name of `module` against its strings, dialogs and images.
bool CheckNames(const Module& module, const std::string& file, std::string& error) {
    const auto english = module.strings.find(res::kEnglish);
    const auto files_of = [&](Kind kind, std::uint16_t id) {
        std::vector<const BlobFile*> files;
        for (const BlobFile& blob : module.blobs)
            if (blob.kind == kind && blob.id == id) files.push_back(&blob);
        return files;
    };
    for (const NameLine& n : module.names) {
        const auto fail = [&](const std::string& why) {
            error = file + ": line " + std::to_string(n.line) + ": " + why;
            return false;
        };
        const std::string id = std::to_string(n.id);
        switch (n.kind) {
            case NameKind::kString: {
                const StringLine* found = nullptr;
                if (english != module.strings.end()) {
                    for (const StringLine& l : english->second)
                        if (l.id == n.id) found = &l;
                }
                if (!found) return fail("string " + id + " is not in the English (1033) table");
                if (found->text.empty())
                    return fail("string " + id + " is empty in the English (1033) table");
                break;
            }
            case NameKind::kDialog: {
                const auto files = files_of(Kind::kDialog, n.id);
                if (n.planned && !files.empty())
                    return fail("dialog " + id + " is planned, but dialogs/" +
                                BlobFileName(*files.front()) + " is there now: drop \"planned\"");
                if (!n.planned && files.empty())
                    return fail("no dialogs/" + id + ".dlg (nor a language file of it); write " +
                                "\"planned\" after the name while the code uses the id before " +
                                "its template exists");
                break;
            }
            case NameKind::kImage:
                if (files_of(Kind::kImage, n.id).empty())
                    return fail("no images/" + id + ".png (nor a language file of it)");
                break;
            case NameKind::kControl:
                for (std::uint16_t t : n.templates) {
                    const auto files = files_of(Kind::kDialog, t);
                    if (files.empty())
                        return fail("control " + id + ": there is no dialogs/" + std::to_string(t) +
                                    ".dlg");
                    for (const BlobFile* f : files) {
                        const std::vector<int> ids = TemplateControlIds(std::string_view(
                            reinterpret_cast<const char*>(f->bytes.data()), f->bytes.size()));
                        const bool holds = std::find(ids.begin(), ids.end(), n.id) != ids.end();
                        if (!n.planned && !holds)
                            return fail("control " + id + " is not in dialogs/" + BlobFileName(*f));
                        if (n.planned && holds)
                            return fail("control " + id + " is planned, but dialogs/" +
                                        BlobFileName(*f) + " holds it now: drop \"planned\"");
                    }
                }
                break;
        }
    }
    return true;
}

// The text of a string as it goes into a comment of the header: quoted, cut
// after a few dozen characters, and plain ASCII, with escapes for quotes,
// backslashes, line ends and everything else outside printable ASCII. So no
// text can end the comment, continue it on the next line or bring
// direction-changing characters into the source.
std::string CommentText(std::u16string_view text) {
    constexpr std::size_t kMaxChars = 60;
    std::vector<char32_t> chars;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        chars.push_back(c);
    }
    const bool cut = chars.size() > kMaxChars;
    if (cut) chars.resize(kMaxChars - 3);
    std::string out = "\"";
    for (char32_t c : chars) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[16];
            if (c > 0xFFFF)
                std::snprintf(hex, sizeof hex, "\\U%08X", static_cast<unsigned>(c));
            else
                std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
            out += hex;
        }
    }
    if (cut) out += "...";
    out += '"';
    return out;
}

}  // namespace

bool IsValidModuleName(std::string_view name) {
    // The keywords of C++20 that a lower-case name could spell.
    static constexpr std::string_view kKeywords[] = {
        "alignas",   "alignof",       "and",         "and_eq",
        "asm",       "auto",          "bitand",      "bitor",
        "bool",      "break",         "case",        "catch",
        "char",      "char8_t",       "char16_t",    "char32_t",
        "class",     "compl",         "concept",     "const",
        "consteval", "constexpr",     "constinit",   "const_cast",
        "continue",  "co_await",      "co_return",   "co_yield",
        "decltype",  "default",       "delete",      "do",
        "double",    "dynamic_cast",  "else",        "enum",
        "explicit",  "export",        "extern",      "false",
        "float",     "for",           "friend",      "goto",
        "if",        "inline",        "int",         "long",
        "mutable",   "namespace",     "new",         "noexcept",
        "not",       "not_eq",        "nullptr",     "operator",
        "or",        "or_eq",         "private",     "protected",
        "public",    "register",      "requires",    "reinterpret_cast",
        "return",    "short",         "signed",      "sizeof",
        "static",    "static_assert", "static_cast", "struct",
        "switch",    "template",      "this",        "thread_local",
        "throw",     "true",          "try",         "typedef",
        "typeid",    "typename",      "union",       "unsigned",
        "using",     "virtual",       "void",        "volatile",
        "wchar_t",   "while",         "xor",         "xor_eq",
    };
    if (name.empty() || !(name.front() >= 'a' && name.front() <= 'z')) return false;
    if (name.find("__") != std::string_view::npos) return false;  // reserved in C++
    const bool chars_ok = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_';
    });
    return chars_ok &&
           std::find(std::begin(kKeywords), std::end(kKeywords), name) == std::end(kKeywords);
}

std::vector<int> TemplateControlIds(std::string_view text) {
    std::vector<int> ids;
    ForEachLine(text, [&](std::string_view line, int) {
        const auto words = Words(line);
        if (words.size() >= 3 && words[0] == "control") {
            int id = 0;
            const std::string_view w = words[2];
            const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), id);
            if (ec == std::errc() && end == w.data() + w.size()) ids.push_back(id);
        }
        return true;
    });
    return ids;
}

bool ParseNames(std::string_view content, std::vector<NameLine>& out, std::string& error) {
    out.clear();
    return ForEachLine(content, [&](std::string_view line, int line_no) {
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line_no) + ": " + why;
            return false;
        };
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const auto words = Words(line);
        if (words.empty()) return true;

        NameLine n;
        n.line = line_no;
        const auto kind = std::find_if(kNameKinds.begin(), kNameKinds.end(),
                                       [&](const auto& k) { return k.first == words[0]; });
        if (kind == kNameKinds.end())
            return fail("unknown kind \"" + std::string(words[0]) +
                        "\" (string, dialog, control or image)");
        n.kind = kind->second;
        const bool control = n.kind == NameKind::kControl;
        const std::string form = control ? "control <templates> <id> <Name> [planned]"
                                         : std::string(words[0]) + " <id> <Name>" +
                                               (n.kind == NameKind::kDialog ? " [planned]" : "");
        const std::size_t fields = control ? 4 : 3;
        if (words.size() < fields || words.size() > fields + 1)
            return fail("expected \"" + form + "\"");
        if (words.size() == fields + 1) {
            if (words[fields] != "planned")
                return fail("\"" + std::string(words[fields]) + "\" after the name; expected \"" +
                            form + "\"");
            if (n.kind == NameKind::kString || n.kind == NameKind::kImage)
                return fail("only dialogs and controls can be planned");
            n.planned = true;
        }
        std::string why;
        if (control && !ParseTemplates(words[1], n.templates, why)) return fail(why);
        if (control && n.planned && n.templates.empty())
            return fail("a \"*\" control cannot be planned: it is tied to no template");

        const std::string_view id_word = words[fields - 2];
        const bool blob = n.kind == NameKind::kDialog || n.kind == NameKind::kImage;
        if (!ParseId(id_word, n.id) || (blob && n.id == 0))
            return fail(std::string("the id must be ") + (blob ? "1" : "0") + " to 65535");

        n.name = words[fields - 1];
        if (!IsCamelCaseWord(n.name))
            return fail("name \"" + n.name +
                        "\": a CamelCase word (an upper-case letter, then letters and digits)");
        if (CarriesId(n.name, n.id))
            return fail("name " + n.name + " carries the id " + std::to_string(n.id) +
                        "; name what the thing is or means");

        const std::string kind_word(NameKindWord(n.kind));
        for (const NameLine& other : out) {
            if (other.kind != n.kind) continue;
            if (other.name == n.name)
                return fail(kind_word + " name " + n.name + " already given on line " +
                            std::to_string(other.line));
            if (other.id == n.id && (!control || SharesTemplate(other, n)))
                return fail(kind_word + " " + std::to_string(n.id) + " already named " +
                            other.name + " on line " + std::to_string(other.line));
        }
        out.push_back(std::move(n));
        return true;
    });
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
    std::map<std::uint16_t, int> seen;  // id -> line
    return ForEachLine(content, [&](std::string_view line, int line_no) {
        while (!line.empty() && IsBlank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && IsBlank(line.back()))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#') return true;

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
        return true;
    });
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
            const bool taken = std::any_of(table.begin(), table.end(),
                                           [&](const StringLine& l) { return l.id == line.id; });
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

    // The names of the ids, when the module gives them.
    const std::filesystem::path names_path = dir / "names.txt";
    std::error_code ec;
    if (std::filesystem::exists(names_path, ec)) {
        if (!std::filesystem::is_regular_file(names_path, ec)) {
            error = names_path.string() + ": not a regular file";
            return false;
        }
        std::string content;
        if (!ReadFile(names_path, content, error)) return false;
        std::string why;
        if (!ParseNames(content, out.names, why)) {
            error = names_path.string() + ": " + why;
            return false;
        }
        if (!CheckNames(out, names_path.string(), error)) return false;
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

std::string EmitIdsHeader(const Module& module) {
    std::map<std::uint16_t, std::u16string_view> english;
    if (const auto table = module.strings.find(res::kEnglish); table != module.strings.end()) {
        for (const StringLine& l : table->second)
            english[l.id] = l.text;
    }

    std::ostringstream o;
    o << "// Generated by ovresgen from names.txt of the resource module \"" << module.name
      << "\". Do not edit.\n"
         "#pragma once\n\n"
         "#include <cstdint>\n\n"
         "namespace ov::res::"
      << module.name << " {\n";

    const struct {
        NameKind kind;
        const char* ns;
        const char* type;
        const char* what;
    } sections[] = {
        {NameKind::kString, "str", "std::uint32_t",
         "String ids, with the start of the English text."},
        {NameKind::kDialog, "dlg", "int", "Dialog template ids."},
        {NameKind::kControl, "ctl", "int", "Control ids, with the templates that hold them."},
        {NameKind::kImage, "img", "int", "Image ids."},
    };
    for (const auto& section : sections) {
        o << "\n// " << section.what << "\nnamespace " << section.ns << " {\n";
        for (const NameLine& n : module.names) {
            if (n.kind != section.kind) continue;
            o << "inline constexpr " << section.type << " k" << n.name << " = " << n.id << ";";
            switch (n.kind) {
                case NameKind::kString:
                    if (const auto text = english.find(n.id); text != english.end())
                        o << "  // " << CommentText(text->second);
                    break;
                case NameKind::kDialog:
                    if (n.planned) o << "  // no template yet";
                    break;
                case NameKind::kControl:
                    if (n.templates.empty()) {
                        o << "  // not tied to one template";
                    } else {
                        o << "  // dialog" << (n.templates.size() > 1 ? "s " : " ");
                        for (std::size_t i = 0; i < n.templates.size(); ++i)
                            o << (i ? ", " : "") << n.templates[i];
                        if (n.planned) o << ", not in it yet";
                    }
                    break;
                case NameKind::kImage:
                    break;
            }
            o << "\n";
        }
        o << "}  // namespace " << section.ns << "\n";
    }
    o << "\n}  // namespace ov::res::" << module.name << "\n";
    return o.str();
}

bool WriteOutput(const std::filesystem::path& path, std::string_view content, bool only_if_changed,
                 std::string& error) {
    std::error_code ec;
    if (only_if_changed && std::filesystem::is_regular_file(path, ec)) {
        std::string old;
        std::string ignored;
        if (ReadFile(path, old, ignored) && old == content) return true;
    }
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            error = path.parent_path().string() + ": cannot be made";
            return false;
        }
    }
    const std::filesystem::path tmp = path.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!f.flush()) {
            error = tmp.string() + ": cannot be written";
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace ov::resgen
