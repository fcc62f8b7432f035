/*
 * Keeps the printer queue and port configuration as the file's own lines, so a change rewrites
 * only the lines it affects and leaves comments, order and unknown keys in place. Sections indexes
 * the "[kind name]" headers again on every call. VisitSections hands each section's key lines to
 * Queues and Ports, and WriteKeys updates or appends lines for SetQueue and SetPort. When a
 * section name repeats, or a key repeats within a section, the first one counts. The file
 * functions read the text up to 16 MiB, and UpdateSpoolerConfig runs read, change and write under
 * an exclusive flock, writing atomically only when the text differs.
 */
#include "platform/spooler/spooler_config.h"

#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <set>

#include "platform/paths/paths.h"
#include "platform/text/text.h"

namespace ov::spool {

namespace {

// Error code that ReadConfigText returns once the text grows past kMaxConfigSize.
constexpr std::uint32_t kErrorFileTooLarge = 223;  // ERROR_FILE_TOO_LARGE
// 16 << 20 is 16,777,216 bytes (16 MiB).
constexpr std::size_t kMaxConfigSize = 16u << 20;
// Longest queue or port name that IsValidName accepts, counted in UTF-16 code units.
constexpr std::size_t kMaxNameLength = 259;

// Text that UpdateSpoolerConfig gives a file that does not exist yet. Every line starts with '#',
// so Sections finds no header in it, and it is kept and rewritten like any comment a person wrote.
constexpr const char* kNewFileHeader =
    "# Printer queues and ports of this machine, read by the Orvo printer software.\n"
    "#\n"
    "# A section starts with \"[queue NAME]\" or \"[port NAME]\"; the lines after it are\n"
    "# \"key = value\". Lines starting with '#' or ';' are comments. Names are compared\n"
    "# ignoring case. The programs rewrite only the values they change.\n"
    "#\n"
    "# [port NAME]   type = tcp, host = <host name or address>, port = <raw port, 9100>\n"
    "#               type = local, path = <AF_UNIX socket, device, file or folder;\n"
    "#               empty: files in jobs/NAME/ next to this file>,\n"
    "#               monitor = <name shown in the port list, default \"Local Port\">\n"
    "# [queue NAME]  driver, port, attributes (PRINTER_ATTRIBUTE_* bits: 0x400 work\n"
    "#               offline, 0x800 bidirectional support), status, comment,\n"
    "#               location, share, priority\n";

// Strips spaces and tabs from both ends, and carriage returns at the end, so files with CRLF line
// ends read like LF ones: "  port = 9100\r" becomes "port = 9100". Other whitespace, such as a
// form feed, stays.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Lowers only A to Z and leaves UTF-8 bytes alone, so keys and section kinds ignore case for ASCII
// letters only.
std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// "key = value" → key (lower case) and value; nothing for other lines.
bool ParseKeyLine(std::string_view raw, std::string* key, std::string_view* value) {
    std::string_view line = TrimBlanks(raw);
    // Headers are refused here, so a "[queue a=b]" line is never read as a key even though it
    // contains '='.
    if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[')
        return false;
    auto eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    *key = AsciiLower(TrimBlanks(line.substr(0, eq)));
    *value = TrimBlanks(line.substr(eq + 1));
    // A line such as "= x" has an empty key and counts as no key line.
    return !key->empty();
}

// Decimal, or hexadecimal after "0x". Anything unreadable gives 0; too large saturates.
std::uint32_t ParseNumber(std::string_view s) {
    std::uint64_t v = 0;
    std::size_t i = 0;
    int base = 10;
    // The size > 2 test reads a bare "0x" as decimal: '0' is a digit, 'x' stops the loop, and the
    // result is 0.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        i = 2;
    }
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            // Stops at the first character that is not a digit and keeps what was read so far, so
            // "12 pages" gives 12 and "0x" followed by nothing readable gives 0.
            break;
        }
        v = v * base + d;
        // Checked after every digit, so v never gets near 64-bit overflow; "0x1FFFFFFFF" returns
        // 0xFFFFFFFF.
        if (v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(v);
}

// "0x" and eight upper-case hex digits: 2624 gives "0x00000A40". Those 10 characters and the
// terminator fit the 16-byte buffer.
std::string Hex32(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%08X", v);
    return buf;
}

// Keys whose values WriteKeys compares as numbers rather than as text. A value of "1024" in the
// file is therefore kept as typed when the new value is "0x00000400".
bool IsNumericKey(std::string_view kind, std::string_view key) {
    if (kind == "queue") return key == "attributes" || key == "status" || key == "priority";
    return kind == "port" && key == "port";
}

// Flags C0 control characters and DEL; UTF-16 units from 0x80 upward pass.
bool HasControl(std::u16string_view s) {
    for (char16_t c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// Bytes are taken as unsigned, so the bytes of multi-byte UTF-8 sequences (0x80 and up) pass and
// only ASCII controls and DEL are flagged.
bool HasControl(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Rules that queue and port names share; the two callers add their own limits on ',' and '\'.
bool IsValidName(std::u16string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength && !HasControl(name) &&
           !IsBlank(name.front()) && !IsBlank(name.back());
}

}  // namespace

// Line range in lines_ of one header and its lines. end is exclusive and covers every blank and
// comment line up to the next header.
struct SpoolerConfig::Section {
    std::string kind;  // "queue", "port" or anything else found
    std::u16string name;
    std::size_t header = 0;  // line of the "[...]"
    std::size_t end = 0;     // first line after the section
};

// Reports every port as readable and writable. TCP ports always report kTcpMonitorName, whatever
// their monitor key says. Local ports fall back to "Local Port" when monitor or description is
// empty.
PortInfo2 PortConfig::Info() const {
    PortInfo2 info;
    info.port_name = name;
    info.port_type = kPortTypeWrite | kPortTypeRead;
    if (transport == PortTransport::kTcp) {
        info.monitor_name = std::u16string(kTcpMonitorName);
        info.description = description.empty() ? u"Standard TCP/IP Port" : description;
    } else {
        info.monitor_name = monitor.empty() ? u"Local Port" : monitor;
        info.description = description.empty() ? u"Local Port" : description;
    }
    return info;
}

bool IsValidQueueName(std::u16string_view name) {
    // Commas and backslashes are refused anywhere in a queue name.
    return IsValidName(name) && name.find_first_of(u",\\") == std::u16string_view::npos;
}

bool IsValidPortName(std::u16string_view name) {
    // Port names may hold ',' and '\'; they only may not start with ','.
    return IsValidName(name) && name.front() != u',';
}

// Splits on '\n' only. A final newline adds no empty line, and a '\r' stays in its line until
// TrimBlanks drops it when the line is read. For example, "a\n\nb\n" gives the lines "a", "" and
// "b", and empty text gives no lines at all.
SpoolerConfig SpoolerConfig::Parse(std::string_view text) {
    SpoolerConfig config;
    std::size_t start = 0;
    while (start < text.size()) {
        auto nl = text.find('\n', start);
        if (nl == std::string_view::npos) nl = text.size();
        config.lines_.emplace_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return config;
}

SpoolerConfig SpoolerConfig::NewFile() {
    return Parse(kNewFileHeader);
}

// Ends every line with '\n', so Parse(Text()) gives back the same lines, and a text without a
// final newline gains one when written.
std::string SpoolerConfig::Text() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line;
        out += '\n';
    }
    return out;
}

std::vector<SpoolerConfig::Section> SpoolerConfig::Sections() const {
    std::vector<Section> sections;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string_view line = TrimBlanks(lines_[i]);
        // A header is any trimmed line that starts with '[' and ends with ']'; "[x" and "[x] #
        // note" are ordinary lines. Lines before the first header belong to no section.
        if (line.size() < 2 || line.front() != '[') continue;
        auto close = line.rfind(']');
        if (close == std::string_view::npos || close != line.size() - 1) continue;
        // Each header closes the section before it; the last section keeps end = lines_.size().
        if (!sections.empty()) sections.back().end = i;
        std::string_view inner = TrimBlanks(line.substr(1, close - 1));
        // The kind is the text up to the first blank. "[queue]" gives kind "queue" with an empty
        // name, which VisitSections skips; "[QUEUE  Office ]" gives "queue" and "Office".
        auto blank = inner.find_first_of(" \t");
        Section s;
        s.kind = AsciiLower(inner.substr(0, blank));
        if (blank != std::string_view::npos)
            s.name = text::FromUtf8(TrimBlanks(inner.substr(blank + 1)));
        s.header = i;
        s.end = lines_.size();
        sections.push_back(std::move(s));
    }
    return sections;
}

// Returns the first match, the same section VisitSections counts when a name repeats. The kind
// must be given in lower case, because the stored kind has been lowered.
std::optional<SpoolerConfig::Section> SpoolerConfig::FindSection(std::u16string_view kind,
                                                                 std::u16string_view name) const {
    const std::string k = text::ToUtf8(kind);
    for (auto& s : Sections())
        if (s.kind == k && text::EqualsIgnoreCase(s.name, name)) return s;
    return std::nullopt;
}

void SpoolerConfig::VisitSections(std::string_view kind, const SectionVisitor& visit) const {
    // A name given twice (in any letter case) counts only the first time, and
    // so does a key given twice within a section.
    struct NameLess {
        bool operator()(const std::u16string& a, const std::u16string& b) const {
            return text::CompareIgnoreCase(a, b) < 0;
        }
    };
    std::set<std::u16string, NameLess> names;
    for (const auto& s : Sections()) {
        // The set ignores case, so a "[queue A]" after "[queue a]" is skipped with all its keys.
        if (s.kind != kind || s.name.empty() || !names.insert(s.name).second) continue;
        // The values are views into lines_ and stay valid only while visit runs.
        std::vector<std::pair<std::string, std::string_view>> keys;
        std::set<std::string> seen;
        for (std::size_t i = s.header + 1; i < s.end; ++i) {
            std::string key;
            std::string_view value;
            if (!ParseKeyLine(lines_[i], &key, &value) || !seen.insert(key).second) continue;
            keys.emplace_back(std::move(key), value);
        }
        visit(s.name, keys);
    }
}

std::vector<PrinterInfo2> SpoolerConfig::Queues() const {
    std::vector<PrinterInfo2> queues;
    // Keys not listed below are ignored. Numbers go through ParseNumber, so an unreadable
    // attributes, status or priority becomes 0.
    VisitSections("queue", [&](const std::u16string& name, const auto& keys) {
        PrinterInfo2 q;
        q.printer_name = name;
        for (const auto& [key, value] : keys) {
            if (key == "driver")
                q.driver_name = text::FromUtf8(value);
            else if (key == "port")
                q.port_name = text::FromUtf8(value);
            else if (key == "attributes")
                q.attributes = ParseNumber(value);
            else if (key == "status")
                q.status = ParseNumber(value);
            else if (key == "comment")
                q.comment = text::FromUtf8(value);
            else if (key == "location")
                q.location = text::FromUtf8(value);
            else if (key == "share")
                q.share_name = text::FromUtf8(value);
            else if (key == "priority")
                q.priority = ParseNumber(value);
        }
        queues.push_back(std::move(q));
    });
    return queues;
}

std::vector<PortConfig> SpoolerConfig::Ports() const {
    std::vector<PortConfig> ports;
    VisitSections("port", [&](const std::u16string& name, const auto& keys) {
        PortConfig p;
        p.name = name;
        std::optional<std::string> type;
        for (const auto& [key, value] : keys) {
            if (key == "type") {
                type = AsciiLower(value);
            } else if (key == "host") {
                p.host = text::FromUtf8(value);
            } else if (key == "port") {
                const std::uint32_t n = ParseNumber(value);
                // A number above 65535 gives port 0 rather than being cut down, and "port =" with
                // no value also gives 0. Without the key, the 9100 that PortConfig starts with
                // stays.
                p.raw_port = n <= 0xFFFF ? static_cast<std::uint16_t>(n) : 0;
            } else if (key == "path") {
                p.path = std::string(value);
            } else if (key == "ipp_uri") {
                p.ipp_uri = std::string(value);
            } else if (key == "monitor") {
                p.monitor = text::FromUtf8(value);
            } else if (key == "description") {
                p.description = text::FromUtf8(value);
            }
        }
        // An explicit type decides: any value other than "tcp", in any case, means local. Without
        // a type, a non-empty host makes the port TCP.
        if (type) {
            p.transport = *type == "tcp" ? PortTransport::kTcp : PortTransport::kLocal;
        } else {
            p.transport = p.host.empty() ? PortTransport::kLocal : PortTransport::kTcp;
        }
        ports.push_back(std::move(p));
    });
    return ports;
}

std::optional<PrinterInfo2> SpoolerConfig::FindQueue(std::u16string_view name) const {
    // Builds the whole list and returns its first case-insensitive match, so repeated names
    // resolve as in Queues.
    for (auto& q : Queues())
        if (text::EqualsIgnoreCase(q.printer_name, name)) return q;
    return std::nullopt;
}

std::optional<PortConfig> SpoolerConfig::FindPort(std::u16string_view name) const {
    // Builds the whole list and returns its first case-insensitive match, so repeated names
    // resolve as in Ports.
    for (auto& p : Ports())
        if (text::EqualsIgnoreCase(p.name, name)) return p;
    return std::nullopt;
}

// values and optional run in parallel: optional[i] keeps key i out of the file only while the key
// is absent. A key already present is always updated, so clearing a comment writes "comment ="
// rather than dropping the line.
void SpoolerConfig::WriteKeys(std::string_view kind, std::u16string_view name,
                              const std::vector<std::pair<std::string, std::string>>& values,
                              const std::vector<bool>& optional) {
    const std::u16string kind16 = text::FromUtf8(kind);
    auto section = FindSection(kind16, name);
    if (!section) {
        // Puts one blank line before a new section unless the file is empty or already ends with a
        // blank line.
        if (!lines_.empty() && !TrimBlanks(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(kind) + " " + text::ToUtf8(name) + "]");
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A new section gets only the keys that are not optional, in the order of values.
            if (optional[i]) continue;
            const auto& [key, value] = values[i];
            lines_.push_back(value.empty() ? key + " =" : key + " = " + value);
        }
        return;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& [key, value] = values[i];
        const std::string line = value.empty() ? key + " =" : key + " = " + value;
        // Found again for every key, because inserting a line for an earlier key moves the
        // section's end and every line after it.
        section = FindSection(kind16, name);
        bool found = false;
        // New keys go right after the section's last non-blank line, so the blank lines that part
        // it from the next header stay below them. A comment line counts as content here.
        std::size_t last_content = section->header;
        for (std::size_t l = section->header + 1; l < section->end; ++l) {
            if (!TrimBlanks(lines_[l]).empty()) last_content = l;
            std::string k;
            std::string_view v;
            // Only the first line holding the key is touched, in line with the first-one-counts
            // rule of VisitSections.
            if (!ParseKeyLine(lines_[l], &k, &v) || k != key) continue;
            found = true;
            // Numeric keys compare by value: "attributes = 2624" stays as typed when the new value
            // is "0x00000A40". Other keys compare as trimmed text, so an equal value keeps its
            // line untouched.
            const bool same = IsNumericKey(kind, key) ? ParseNumber(v) == ParseNumber(value)
                                                      : v == std::string_view(value);
            if (!same) lines_[l] = line;
            break;
        }
        if (!found && !optional[i])
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last_content + 1), line);
    }
}

Status SpoolerConfig::SetQueue(const PrinterInfo2& q) {
    if (!IsValidQueueName(q.printer_name)) return Fail(kErrorInvalidPrinterName);
    for (auto* t : {&q.driver_name, &q.port_name, &q.comment, &q.location, &q.share_name})
        if (HasControl(*t)) return Fail(kErrorInvalidParameter);
    // Attributes and status are written in hex and priority in decimal. Driver and port are never
    // optional, so a new section always has them.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"driver", text::ToUtf8(q.driver_name)}, {"port", text::ToUtf8(q.port_name)},
        {"attributes", Hex32(q.attributes)},     {"status", Hex32(q.status)},
        {"comment", text::ToUtf8(q.comment)},    {"location", text::ToUtf8(q.location)},
        {"share", text::ToUtf8(q.share_name)},   {"priority", std::to_string(q.priority)},
    };
    // Keys left out of the file while they hold their usual value.
    const std::vector<bool> optional = {false,
                                        false,
                                        q.attributes == 0,
                                        q.status == 0,
                                        q.comment.empty(),
                                        q.location.empty(),
                                        q.share_name.empty(),
                                        q.priority == 1};
    WriteKeys("queue", q.printer_name, values, optional);
    return Status::Ok();
}

Status SpoolerConfig::SetPort(const PortConfig& p) {
    if (!IsValidPortName(p.name)) return Fail(sys::kErrorInvalidName);
    if (HasControl(p.host) || HasControl(p.path) || HasControl(p.monitor) ||
        HasControl(p.description) || HasControl(p.ipp_uri))
        return Fail(kErrorInvalidParameter);
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<bool> optional;
    // Only the keys of the chosen transport are written. Keys of the other transport already in
    // the section stay where they are, and on reading, the type key, which is always written,
    // picks the transport.
    if (p.transport == PortTransport::kTcp) {
        values = {
            {"type", "tcp"}, {"host", text::ToUtf8(p.host)}, {"port", std::to_string(p.raw_port)}};
        // 9100 is what PortConfig holds by default and what Ports keeps when the key is missing,
        // so it is left out of new sections.
        optional = {false, false, p.raw_port == 9100};
        values.emplace_back("ipp_uri", p.ipp_uri);
        optional.push_back(p.ipp_uri.empty());
    } else {
        values = {{"type", "local"}, {"path", p.path}, {"monitor", text::ToUtf8(p.monitor)}};
        optional = {false, p.path.empty(), p.monitor.empty()};
    }
    values.emplace_back("description", text::ToUtf8(p.description));
    optional.push_back(p.description.empty());
    WriteKeys("port", p.name, values, optional);
    return Status::Ok();
}

// Erases from the header up to the next header, so comment lines that sit just above the next
// section go too. Only the first section of that name is removed, and a later one of the same name
// then becomes the one read.
bool SpoolerConfig::RemoveSection(std::u16string_view kind, std::u16string_view name) {
    auto section = FindSection(kind, name);
    if (!section) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(section->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(section->end));
    return true;
}

bool SpoolerConfig::RemoveQueue(std::u16string_view name) {
    return RemoveSection(u"queue", name);
}

bool SpoolerConfig::RemovePort(std::u16string_view name) {
    return RemoveSection(u"port", name);
}

// ---------------------------------------------------------------------------
// The file

namespace {

// Owns one descriptor and closes it on destruction. Copying is deleted, so the descriptor is
// closed once.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// The text of the file; nothing when it does not exist.
Result<std::optional<std::string>> ReadConfigText(const std::filesystem::path& path) {
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) {
        // Only a missing file counts as empty; other open errors, such as EACCES, are returned.
        if (errno == ENOENT) return std::optional<std::string>();
        return Fail(sys::ErrorFromErrno(errno));
    }
    std::string text;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof(buf));
        // An interrupted read is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(sys::kErrorReadFault);
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // Checked after each append, so reading stops at most one 8 KiB buffer past the 16 MiB
        // limit.
        if (text.size() > kMaxConfigSize) return Fail(kErrorFileTooLarge);
    }
    return std::optional<std::string>(std::move(text));
}

Status WriteAtomically(const std::filesystem::path& path, std::string_view text) {
    files::AtomicWriteOptions options;
    options.mode = 0644;
    // A non-zero return is an errno value and becomes a system error. The file gets mode 0644.
    if (const int err = files::WriteFileAtomic(path, text, options))
        return Fail(sys::ErrorFromErrno(err));
    return Status::Ok();
}

}  // namespace

std::filesystem::path SpoolerConfigPath(const std::filesystem::path& folder) {
    return folder / "printers.conf";
}

Result<SpoolerConfig> LoadSpoolerConfig(const std::filesystem::path& folder) {
    auto text = ReadConfigText(SpoolerConfigPath(folder));
    if (!text) return Fail(text.error());
    // A missing file gives a configuration with no lines, without NewFile's comment block, and
    // nothing is written.
    if (!*text) return SpoolerConfig();
    return SpoolerConfig::Parse(**text);
}

Status UpdateSpoolerConfig(const std::filesystem::path& folder,
                           const std::function<Status(SpoolerConfig&)>& change) {
    if (!paths::EnsureDir(folder)) return Fail(sys::kErrorPathNotFound);
    // The lock is on its own file: every write replaces printers.conf by rename, and a flock held
    // on the old file would not cover the new one.
    Fd lock(::open((folder / "printers.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.fd < 0) return Fail(sys::ErrorFromErrno(errno));
    int rc;
    do {
        // Blocks until every other updater has released the lock; an interrupted wait is retried.
        rc = ::flock(lock.fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return Fail(sys::ErrorFromErrno(errno));

    const auto path = SpoolerConfigPath(folder);
    // Read only once the lock is held, so change always starts from the text the last updater
    // wrote.
    auto text = ReadConfigText(path);
    if (!text) return Fail(text.error());
    SpoolerConfig config = *text ? SpoolerConfig::Parse(**text) : SpoolerConfig::NewFile();
    const std::string before = *text ? **text : std::string();
    if (Status s = change(config); !s) return s;
    const std::string after = config.Text();
    // Unchanged text is not rewritten. A missing file is always written, even when change altered
    // nothing, so the first update creates it with its header.
    if (*text && after == before) return Status::Ok();
    return WriteAtomically(path, after);
    // The lock is released when `lock` closes.
}

}  // namespace ov::spool
