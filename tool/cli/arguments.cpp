// Parsing vantrel-cli's arguments.

#include "tool/cli/arguments.h"

#include <charconv>

namespace ov::cli {

// Options are recognised wherever they stand. Every other word is collected in order as command,
// queue and operands. A repeated option simply overwrites the earlier one.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::string& bad) {
    bad.clear();
    Arguments out;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--raw") {
            out.raw = true;
        } else if (a == "--json") {
            out.json = true;
        } else if (a == "--quiet" || a == "-q") {
            out.quiet = true;
        } else if (a == "--dry-run") {
            out.dry_run = true;
        } else if (a == "--with-network") {
            out.with_network = true;
        } else if (a.starts_with("--restart=")) {
            // 10 is the length of "--restart=", so "--restart=now" leaves "now".
            const std::string v = a.substr(10);
            if (v == "now")
                out.restart = RestartChoice::kNow;
            else if (v == "later")
                out.restart = RestartChoice::kLater;
            else if (v == "never")
                out.restart = RestartChoice::kNever;
            else {
                bad = a;
                return std::nullopt;
            }
        } else if (a == "--password-fd" || a.starts_with("--password-fd=")) {
            std::string v;
            // The separate form takes the next argument as the number, even when that argument
            // starts with "--".
            if (a == "--password-fd") {
                if (i + 1 >= args.size()) {
                    bad = a;
                    return std::nullopt;
                }
                v = args[++i];
            } else {
                // 14 is the length of "--password-fd=".
                v = a.substr(14);
            }
            int fd = -1;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), fd);
            // This rejects an empty value, trailing characters such as "3x", a value that
            // overflows int, and negative numbers.
            if (ec != std::errc() || end != v.data() + v.size() || fd < 0) {
                bad = a;
                return std::nullopt;
            }
            out.password_fd = fd;
        } else if (a.starts_with("--")) {
            bad = a;
            return std::nullopt;
        } else {
            words.push_back(a);
        }
    }
    // Without any word, `bad` stays empty: the command is missing.
    if (words.empty()) return std::nullopt;
    const std::string& c = words[0];
    if (c == "list")
        out.command = Command::kList;
    else if (c == "get")
        out.command = Command::kGet;
    else if (c == "set")
        out.command = Command::kSet;
    else if (c == "export")
        out.command = Command::kExport;
    else if (c == "import")
        out.command = Command::kImport;
    else if (c == "report")
        out.command = Command::kReport;
    else if (c == "check")
        out.command = Command::kCheck;
    else {
        bad = c;
        return std::nullopt;
    }
    // A command without a queue also leaves `bad` empty.
    if (words.size() < 2) return std::nullopt;
    out.queue = words[1];
    out.operands.assign(words.begin() + 2, words.end());
    const std::size_t n = out.operands.size();
    // list and export take no operands, get takes any number, set needs at least one, and import,
    // report and check take exactly one.
    const bool fits = (out.command == Command::kList && n == 0) || out.command == Command::kGet ||
                      (out.command == Command::kSet && n > 0) ||
                      (out.command == Command::kExport && n == 0) ||
                      ((out.command == Command::kImport || out.command == Command::kReport ||
                        out.command == Command::kCheck) &&
                       n == 1);
    if (!fits) {
        // The last operand is blamed, so "report Q A B" sets `bad` to "B". With no operands, the
        // command word is blamed.
        bad = n > 0 ? out.operands.back() : c;
        return std::nullopt;
    }
    return out;
}

}  // namespace ov::cli
