// The browser choice ($BROWSER, the default browser's desktop file, xdg-open)
// and the launcher that starts it and looks for its window.
#include "platform/sys/browser.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/sys/shell.h"
#include "platform/text/text.h"

namespace ov::sys {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDesktopEntryGroup = "[Desktop Entry]";
constexpr std::string_view kDefaultApplicationsGroup = "[Default Applications]";
constexpr std::string_view kHttpHandlerKey = "x-scheme-handler/http";

// Empty pieces are kept: "a::b" gives "a", "", "b", a trailing separator adds a final "", and an
// empty input gives one empty piece. Callers skip empty ones themselves. The views point into `s`,
// which must outlive them.
std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t end = s.find(separator, start);
        // A length of npos takes the rest of the string, so the last piece runs to the end.
        parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Blanks are stripped at both ends, and a carriage return at the end only, so files with CRLF line
// endings compare like LF ones.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The value of `key` in `group` of a key file (desktop file, mimeapps.list):
// the first occurrence in the first such group; nothing when absent.
std::optional<std::string_view> KeyFileValue(std::string_view contents, std::string_view group,
                                             std::string_view key) {
    // Blank lines, "#" lines and lines before any header are skipped, and so is a line without "="
    // inside the group. Example: looking up k in [A] of "[A]\nx=1\n[A]\nk=2" gives nothing,
    // because the second header ends the search.
    bool in_group = false;
    bool group_seen = false;
    for (std::string_view raw : Split(contents, '\n')) {
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (in_group) return std::nullopt;
            in_group = line == group && !group_seen;
            group_seen = group_seen || in_group;
            continue;
        }
        if (!in_group) continue;
        std::size_t eq = line.find('=');
        // Only the key part is trimmed, so "Exec = foo" matches Exec, while "Exec[de]" does not.
        if (eq == std::string_view::npos || Trim(line.substr(0, eq)) != key) continue;
        return Trim(line.substr(eq + 1));
    }
    return std::nullopt;
}

// The general escapes of a key-file string value: \s \n \t \r \\.
std::string UnescapeValue(std::string_view value) {
    // A backslash at the very end is copied as is. An unknown escape keeps both characters, so \x
    // stays \x, while a\sb becomes "a b".
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (char c = value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\', out += c;
                break;
        }
    }
    return out;
}

// `quoted` marks a word that had a quoted part, so "" yields an empty argument that is kept rather
// than taken for a word of dropped field codes.
struct ExecWord {
    std::string text;
    bool quoted = false;
};

// Splits an unescaped Exec value into words by the desktop-entry quoting
// rules: blanks separate words; inside double quotes a backslash takes the
// next character literally. Nothing for an unterminated quote.
std::optional<std::vector<ExecWord>> SplitExec(std::string_view exec) {
    // `word` is empty between words. A quote opens a word even in the middle of one, so a"b c"d is
    // the single word "ab cd". Outside quotes a backslash is an ordinary character.
    std::vector<ExecWord> words;
    std::optional<ExecWord> word;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (word) words.push_back(std::move(*word));
            word.reset();
        } else if (c == '"') {
            if (!word) word.emplace();
            word->quoted = true;
            for (++i;; ++i) {
                if (i >= exec.size()) return std::nullopt;
                if (exec[i] == '"') break;
                // A backslash just before the end is copied itself; the next step then reaches the
                // end and reports the quote as unterminated.
                if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
                word->text += exec[i];
            }
        } else {
            if (!word) word.emplace();
            word->text += c;
        }
    }
    if (word) words.push_back(std::move(*word));
    return words;
}

// The address is inserted for %f and %F as well as for %u and %U.
bool TakesAddress(char code) {
    return code == 'u' || code == 'U' || code == 'f' || code == 'F';
}

// Replaces the field codes of one word. `used` is set when the address went in.
// Nothing when the word consisted only of field codes that are dropped.
std::optional<std::u16string> ExpandFieldCodes(const ExecWord& word, std::u16string_view url,
                                               bool& used) {
    std::u16string out;
    // A quoted or empty word never counts as made only of dropped codes; any literal character or
    // "%%" clears the flag. Example: "%i" gives nothing, "--name=%c" gives "--name=", and
    // "--url=%u" gives "--url=" followed by the address.
    bool only_dropped_codes = !word.text.empty() && !word.quoted;
    std::string literal;
    // Literal bytes are converted from UTF-8 in one piece before the address is appended, so the
    // address itself is never converted.
    auto flush = [&] {
        out += text::FromUtf8(literal);
        literal.clear();
    };
    for (std::size_t i = 0; i < word.text.size(); ++i) {
        char c = word.text[i];
        // A "%" as the last character stays literal.
        if (c != '%' || i + 1 == word.text.size()) {
            literal += c;
            only_dropped_codes = false;
            continue;
        }
        char code = word.text[++i];
        if (code == '%') {
            literal += '%';
            only_dropped_codes = false;
        } else if (TakesAddress(code)) {
            flush();
            out += url;
            used = true;
            only_dropped_codes = false;
        }
    }
    flush();
    if (only_dropped_codes) return std::nullopt;
    return out;
}

std::optional<std::string> ReadSmallFile(const fs::path& path) {
    // Non-regular files, files over 1 MiB and any file-system error give nothing, so a large or
    // special file is not read into memory.
    constexpr std::uintmax_t kLargest = 1 << 20;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kLargest || ec)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The user's folder of one kind ($home_var, else `below_home` in $HOME), then
// the system's ($dirs_var, else `fallback`); only absolute paths count.
std::vector<fs::path> XdgFolders(const Environment& env, const std::string& home_var,
                                 const char* below_home, const std::string& dirs_var,
                                 std::string_view fallback) {
    std::vector<fs::path> folders;
    // Example: with only HOME=/home/u set, this gives /home/u/.local/share, /usr/local/share and
    // /usr/share. A relative $home_var falls back to $HOME. Empty or relative entries of the list
    // are dropped, and an empty list variable uses `fallback`.
    if (auto v = env.Get(home_var); v && fs::path(*v).is_absolute()) {
        folders.emplace_back(*v);
    } else if (auto home = env.Get("HOME"); home && fs::path(*home).is_absolute()) {
        folders.push_back(fs::path(*home) / below_home);
    }
    auto value = env.Get(dirs_var);
    std::string_view list = value && !value->empty() ? std::string_view(*value) : fallback;
    for (std::string_view part : Split(list, ':'))
        if (fs::path(part).is_absolute()) folders.emplace_back(part);
    return folders;
}

std::vector<fs::path> ApplicationFolders(const Environment& env) {
    auto folders = XdgFolders(env, "XDG_DATA_HOME", ".local/share", "XDG_DATA_DIRS",
                              "/usr/local/share:/usr/share");
    for (auto& folder : folders)
        folder /= "applications";
    return folders;
}

// The mimeapps.list files, the user's configuration first.
std::vector<fs::path> MimeappsFiles(const Environment& env) {
    // The user's configuration folder comes first, then the system configuration folders, then
    // every applications folder, each joined with mimeapps.list. So /home/u/.config/mimeapps.list
    // is asked before /etc/xdg/mimeapps.list.
    auto folders = XdgFolders(env, "XDG_CONFIG_HOME", ".config", "XDG_CONFIG_DIRS", "/etc/xdg");
    auto applications = ApplicationFolders(env);
    folders.insert(folders.end(), applications.begin(), applications.end());
    for (auto& folder : folders)
        folder /= "mimeapps.list";
    return folders;
}

// The command of the desktop file `id`: the first folder that holds the file
// decides, so a Hidden copy in the user's folder hides the system's one.
std::optional<std::vector<std::u16string>> DesktopIdCommand(const Environment& env,
                                                            const std::string& id,
                                                            std::u16string_view url) {
    // The id is checked before it is joined to a folder, so it names a file directly inside that
    // folder.
    if (!IsSafeDesktopId(id)) return std::nullopt;
    for (const auto& folder : ApplicationFolders(env)) {
        std::error_code ec;
        // A file that exists but is unreadable or unusable ends the lookup with nothing; later
        // folders are not consulted.
        if (!fs::exists(folder / id, ec)) continue;
        auto contents = ReadSmallFile(folder / id);
        if (!contents) return std::nullopt;
        return DesktopFileCommand(*contents, url);
    }
    return std::nullopt;
}

std::optional<std::vector<std::u16string>> DefaultBrowserCommand(const Environment& env,
                                                                 std::u16string_view url) {
    // Files are asked in MimeappsFiles order and ids in their listed order. The first id whose
    // desktop file yields a command wins, and an unusable id falls through to the next.
    for (const auto& file : MimeappsFiles(env)) {
        auto contents = ReadSmallFile(file);
        if (!contents) continue;
        for (const auto& id : DefaultBrowserIds(*contents))
            if (auto command = DesktopIdCommand(env, id, url)) return command;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ProcessEnvironment::Get(const std::string& name) const {
    // A variable set to the empty string gives an empty string, not nothing.
    if (const char* v = std::getenv(name.c_str())) return std::string(v);
    return std::nullopt;
}

std::optional<std::string> MapEnvironment::Get(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::vector<std::u16string>> BrowserVariableCommands(std::string_view value,
                                                                 std::u16string_view url) {
    std::vector<std::vector<std::u16string>> commands;
    // Commands are split at ":" before they are split into words, so no word can hold a colon.
    // Example: "firefox --new-window:lynx %s" gives [firefox, --new-window, url] and [lynx, url].
    for (std::string_view entry : Split(value, ':')) {
        std::vector<std::u16string> argv;
        bool used = false;
        for (std::string_view piece : Split(entry, ' ')) {
            piece = Trim(piece);
            if (piece.empty()) continue;
            std::u16string arg;
            std::string literal;
            for (std::size_t i = 0; i < piece.size(); ++i) {
                // Any other "%" sequence stays literal; "%d" is passed on unchanged.
                if (piece[i] == '%' && i + 1 < piece.size() && piece[i + 1] == 's') {
                    arg += text::FromUtf8(literal) + std::u16string(url);
                    literal.clear();
                    used = true;
                    ++i;
                } else if (piece[i] == '%' && i + 1 < piece.size() && piece[i + 1] == '%') {
                    literal += '%';
                    ++i;
                } else {
                    literal += piece[i];
                }
            }
            argv.push_back(arg + text::FromUtf8(literal));
            // The address never becomes the program.
            if (argv.size() == 1 && used) break;
        }
        // A command whose first word held "%s" is dropped whole, words after it included. `used`
        // is reset for each entry, so one command's "%s" does not affect the next.
        if (argv.empty() || (argv.size() == 1 && used)) continue;
        if (!used) argv.emplace_back(url);
        commands.push_back(std::move(argv));
    }
    return commands;
}

std::optional<std::vector<std::u16string>> DesktopFileCommand(std::string_view contents,
                                                              std::u16string_view url) {
    // A hidden entry is a removed one; a terminal program would need a
    // terminal this process does not have, and xdg-open knows how to give it one.
    for (std::string_view flag : {"Hidden", "Terminal"})
        if (KeyFileValue(contents, kDesktopEntryGroup, flag) == "true") return std::nullopt;
    auto exec = KeyFileValue(contents, kDesktopEntryGroup, "Exec");
    if (!exec) return std::nullopt;
    // Escapes are undone before the quoting rules apply, so \s becomes a blank that separates
    // words unless it is inside quotes.
    auto words = SplitExec(UnescapeValue(*exec));
    // An Exec value of only blanks parses to no words and is rejected.
    if (!words || words->empty()) return std::nullopt;
    // The program is a plain word: a field code there would make the address,
    // or nothing, the program.
    bool used = false;
    auto program = ExpandFieldCodes(words->front(), url, used);
    // Example: "Exec=firefox %u" gives [firefox, url], "Exec=foo" gives [foo, url], and "Exec=%u
    // firefox" is rejected because the program word set `used`.
    if (!program || program->empty() || used) return std::nullopt;
    std::vector<std::u16string> argv{std::move(*program)};
    for (std::size_t i = 1; i < words->size(); ++i)
        if (auto arg = ExpandFieldCodes((*words)[i], url, used)) argv.push_back(std::move(*arg));
    if (!used) argv.emplace_back(url);
    return argv;
}

// Example: "x-scheme-handler/http=a.desktop; b.desktop;" gives a.desktop and b.desktop; entries
// that are empty after trimming are dropped.
std::vector<std::string> DefaultBrowserIds(std::string_view mimeapps) {
    std::vector<std::string> ids;
    auto value = KeyFileValue(mimeapps, kDefaultApplicationsGroup, kHttpHandlerKey);
    if (!value) return ids;
    for (std::string_view id : Split(*value, ';'))
        if (!Trim(id).empty()) ids.emplace_back(Trim(id));
    return ids;
}

bool IsSafeDesktopId(std::string_view id) {
    constexpr std::string_view kSuffix = ".desktop";
    // ".desktop" alone is rejected: at least one character must come before the suffix.
    if (id.size() <= kSuffix.size() || !id.ends_with(kSuffix)) return false;
    if (id.find('/') != std::string_view::npos || id.find("..") != std::string_view::npos)
        return false;
    // Bytes from 0x80 up pass, so UTF-8 ids are accepted.
    for (char c : id)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::vector<BrowserCommand> BrowserCommands(const Environment& env, std::u16string_view url) {
    std::vector<BrowserCommand> commands;
    // A $BROWSER that is set but empty yields no commands, since its single empty entry is
    // skipped.
    if (auto browser = env.Get("BROWSER"))
        for (auto& argv : BrowserVariableCommands(*browser, url))
            commands.push_back({BrowserSource::kBrowserVariable, std::move(argv)});
    if (auto argv = DefaultBrowserCommand(env, url))
        commands.push_back({BrowserSource::kDefaultBrowser, std::move(*argv)});
    // xdg-open is appended unconditionally, so the list is never empty.
    commands.push_back({BrowserSource::kXdgOpen, {u"xdg-open", std::u16string(url)}});
    return commands;
}

Result<StartedBrowser> StartBrowser(ProcessLauncher& launcher, const Environment& env,
                                    std::u16string_view url) {
    // The address is checked before any candidate is built, so nothing is started for a rejected
    // one.
    if (!IsWebAddress(url)) return Fail(kErrorInvalidParameter);
    for (const auto& command : BrowserCommands(env, url)) {
        // A candidate that fails to start is passed over. The first that starts is returned with
        // its source and the argv that started it.
        auto started = launcher.CreateProcessW(command.argv);
        if (started)
            return StartedBrowser{command.source, std::move(started).value(), command.argv};
    }
    return Fail(kErrorFileNotFound);
}

bool WindowDiscoveryPossible(const Environment& env) {
    // OV_UI set to offscreen or headless turns the search off even when a display is named; an
    // empty DISPLAY counts as none.
    const auto ui = env.Get("OV_UI");
    if (ui && (*ui == "offscreen" || *ui == "headless")) return false;
    const auto display = env.Get("DISPLAY");
    return display && !display->empty();
}

WebPageLauncher::WebPageLauncher(std::shared_ptr<WindowFinder> finder, std::uint32_t limit_ms)
    : finder_(std::move(finder)), limit_ms_(limit_ms) {}

Result<StartedBrowser> WebPageLauncher::Open(ProcessLauncher& launcher, const Environment& env,
                                             std::u16string_view url) {
    // Whatever an earlier search was after is no longer what the user wants.
    search_.reset();
    auto started = StartBrowser(launcher, env, url);
    // When starting fails or windows cannot be looked at, the result is returned as is and
    // Search() stays nullptr.
    if (!started || !WindowDiscoveryPossible(env)) return started;
    // WindowDiscoveryPossible has just required DISPLAY to hold a value, which the dereference
    // relies on. An injected finder is shared by all calls; the X11 one is made anew on each call.
    auto finder = finder_ ? finder_ : MakeX11WindowFinder(*env.Get("DISPLAY"));
    const auto& browser = started.value();
    try {
        // The search gets the started process and class names taken from the argv that actually
        // started, not from the first candidate.
        search_ = std::make_unique<BrowserWindowSearch>(std::move(finder), browser.process,
                                                        BrowserClassNames(browser.argv), limit_ms_);
    } catch (const std::system_error&) {
        // No thread to search with: the browser is open all the same.
    }
    return started;
}

}  // namespace ov::sys
