/*
 * Keeps the global atom table and its text form, and tells whether a process recorded in it still
 * runs. Add, Find, Delete and DropEndedProcesses keep entries_ and by_name_ in step: every atom in
 * one has its name in the other, and an entry lives only while some process holds a reference.
 * Serialize writes a header with next_, then one line per atom with its id, its name as four hex
 * digits per UTF-16 unit, and a pid:start:count field for each reference. Parse accepts only that
 * exact form and builds through Insert, so a repeated id or name fails the whole text. Process
 * keys come from /proc, so a reused pid with another start time counts as a different process.
 */
#include "platform/sync/atom_table.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>

namespace ov::sync {

namespace {

// Parse requires this exact prefix, followed by next_ as four hex digits.
constexpr std::string_view kHeader = "OVATOMS 1 ";

struct ProcStat {
    char state = '?';
    std::uint64_t start = 0;
};

// State and start time (field 22) from /proc/<pid>/stat. The command name in
// parentheses may hold blanks and ')', so fields are counted from the last ')'.
std::optional<ProcStat> ReadProcStat(std::int32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    if (!in) return std::nullopt;
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind rather than find, because a command name such as "a) b" holds a ')' of its own; the
    // last ')' ends the name, and field 3 begins right after it.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    ProcStat stat;
    std::size_t pos = close + 1;
    // Each pass skips blanks and takes one field ending at the next blank or at the end of the
    // line; a line with fewer than 22 fields gives nothing.
    for (int field = 3; field <= 22; ++field) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        if (pos >= end) return std::nullopt;
        if (field == 3) stat.state = line[pos];
        if (field == 22 &&
            std::from_chars(line.data() + pos, line.data() + end, stat.start).ec != std::errc())
            return std::nullopt;
        pos = end;
    }
    return stat;
}

// Writes the lowest digits*4 bits, most significant first and in upper case: 0x61 with 4 digits
// gives "0061".
void AppendHex(std::string& out, unsigned value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back("0123456789ABCDEF"[(value >> shift) & 0xF]);
}

template <class T>
bool ReadNumber(std::string_view s, T& value, int base = 10) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    // The whole text must be the number, so "12x" and "" both fail.
    return ec == std::errc() && end == s.data() + s.size();
}

bool ReadHexUnit(std::string_view s, unsigned& value) {
    // Exactly four upper-case hex digits, the only form AppendHex writes, so lower-case digits are
    // refused and every accepted unit has one spelling.
    if (s.size() != 4) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return ReadNumber(s, value, 16);
}

// Always returns at least one part: an empty text gives one empty part, and "a  b" gives "a", "",
// "b", which Parse's later checks reject.
std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = s.find(separator);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

}  // namespace

ProcessKey CurrentProcess() {
    ProcessKey key;
    key.pid = static_cast<std::int32_t>(::getpid());
    // Without a readable /proc entry the start stays 0; ProcessAlive then falls back to kill for
    // such a key.
    if (auto stat = ReadProcStat(key.pid)) key.start = stat->start;
    return key;
}

bool ProcessAlive(const ProcessKey& process) {
    if (process.pid <= 0) return false;
    // A zombie ('Z') or dead ('X') process, or one whose start time differs from the key because
    // the pid was reused, counts as ended.
    if (auto stat = ReadProcStat(process.pid))
        return stat->state != 'Z' && stat->state != 'X' && stat->start == process.start;
    // No process file: either the process is gone or there is no /proc to ask.
    return ::kill(process.pid, 0) == 0 || errno == EPERM;
}

bool AtomTable::Insert(Atom atom, Entry entry) {
    // Ids below kFirstAtom are refused, and a name equal to a stored one ignoring case counts as
    // taken through by_name_'s FoldedLess ordering.
    if (atom < kFirstAtom || entries_.count(atom) || by_name_.count(entry.name)) return false;
    by_name_.emplace(entry.name, atom);
    entries_.emplace(atom, std::move(entry));
    return true;
}

Atom AtomTable::Add(std::u16string_view name, const ProcessKey& by) {
    if (!ValidName(name)) return 0;
    if (auto found = by_name_.find(name); found != by_name_.end()) {
        auto& refs = entries_.at(found->second).refs;
        for (auto& [process, count] : refs) {
            if (process == by) {
                // A count at the 32-bit maximum refuses the call rather than wrap to 0, which
                // would break the rule that counts are never 0.
                if (count == std::numeric_limits<std::uint32_t>::max()) return 0;
                ++count;
                return found->second;
            }
        }
        refs.emplace_back(by, 1);
        return found->second;
    }
    // 0xFFFF - 0xC000 + 1 = 16384 ids; with all of them in use the search below could never end,
    // so the table counts as full.
    constexpr unsigned kIds = kLastAtom - kFirstAtom + 1u;
    if (entries_.size() >= kIds) return 0;
    Atom atom = next_;
    // Starting at next_, steps past taken ids and wraps from 0xFFFF to 0xC000: with 0xFFFF taken
    // and 0xC000 free, the atom is 0xC000 and next_ becomes 0xC001.
    while (entries_.count(atom))
        atom = atom == kLastAtom ? kFirstAtom : static_cast<Atom>(atom + 1);
    next_ = atom == kLastAtom ? kFirstAtom : static_cast<Atom>(atom + 1);
    // Insert cannot fail here: the id was just found free and the name is not in by_name_.
    Insert(atom, Entry{std::u16string(name), {{by, 1}}});
    return atom;
}

Atom AtomTable::Find(std::u16string_view name) const {
    if (!ValidName(name)) return 0;
    auto found = by_name_.find(name);
    return found == by_name_.end() ? 0 : found->second;
}

std::u16string AtomTable::Name(Atom atom) const {
    auto found = entries_.find(atom);
    return found == entries_.end() ? std::u16string() : found->second.name;
}

bool AtomTable::Delete(Atom atom, const ProcessKey& by) {
    auto found = entries_.find(atom);
    if (found == entries_.end()) return false;
    auto& refs = found->second.refs;
    // Falls back to the first reference when `by` holds none; entries never keep an empty refs
    // list, so begin() is a real reference.
    auto ref = refs.begin();
    for (auto it = refs.begin(); it != refs.end(); ++it)
        if (it->first == by) ref = it;
    if (--ref->second == 0) refs.erase(ref);
    if (refs.empty()) {
        by_name_.erase(found->second.name);
        entries_.erase(found);
    }
    return true;
}

bool AtomTable::DropEndedProcesses(const std::function<bool(const ProcessKey&)>& alive) {
    // Caches each answer, so a process holding references on many atoms is asked about only once.
    std::map<ProcessKey, bool> known;
    auto is_alive = [&](const ProcessKey& p) {
        auto [it, fresh] = known.emplace(p, false);
        if (fresh) it->second = alive(p);
        return it->second;
    };
    bool changed = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto& refs = it->second.refs;
        const auto before = refs.size();
        std::erase_if(refs, [&](const auto& ref) { return !is_alive(ref.first); });
        changed |= refs.size() != before;
        if (refs.empty()) {
            by_name_.erase(it->second.name);
            // erase returns the next entry, so the loop goes on without touching the removed
            // iterator.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return changed;
}

std::string AtomTable::Serialize() const {
    std::string out(kHeader);
    AppendHex(out, next_, 4);
    out.push_back('\n');
    for (const auto& [atom, entry] : entries_) {
        AppendHex(out, atom, 4);
        out.push_back(' ');
        for (char16_t c : entry.name)
            AppendHex(out, c, 4);
        for (const auto& [process, count] : entry.refs) {
            out += ' ' + std::to_string(process.pid) + ':' + std::to_string(process.start) + ':' +
                   std::to_string(count);
        }
        out.push_back('\n');
    }
    return out;
}

std::optional<AtomTable> AtomTable::Parse(std::string_view text) {
    // The text must end in a newline; dropping it keeps Split from producing an empty last line.
    if (text.empty() || text.back() != '\n') return std::nullopt;
    text.remove_suffix(1);
    const auto lines = Split(text, '\n');

    AtomTable table;
    unsigned next = 0;
    // A next below kFirstAtom is refused, so Add never starts its search outside the id range.
    if (!lines[0].starts_with(kHeader) || !ReadHexUnit(lines[0].substr(kHeader.size()), next) ||
        next < kFirstAtom)
        return std::nullopt;
    table.next_ = static_cast<Atom>(next);

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto fields = Split(lines[i], ' ');
        if (fields.size() < 3) return std::nullopt;
        unsigned atom = 0;
        if (!ReadHexUnit(fields[0], atom)) return std::nullopt;

        Entry entry;
        const std::string_view hex = fields[1];
        // The name field holds four hex digits per unit and 1 to 255 units, the lengths ValidName
        // allows.
        if (hex.empty() || hex.size() % 4 != 0 || hex.size() / 4 > kMaxAtomName)
            return std::nullopt;
        for (std::size_t at = 0; at < hex.size(); at += 4) {
            unsigned unit = 0;
            if (!ReadHexUnit(hex.substr(at, 4), unit)) return std::nullopt;
            entry.name.push_back(static_cast<char16_t>(unit));
        }

        for (std::size_t f = 2; f < fields.size(); ++f) {
            const auto parts = Split(fields[f], ':');
            ProcessKey process;
            std::uint32_t count = 0;
            if (parts.size() != 3 || !ReadNumber(parts[0], process.pid) || process.pid <= 0 ||
                !ReadNumber(parts[1], process.start) || !ReadNumber(parts[2], count) || count == 0)
                return std::nullopt;
            // A process may appear only once per atom, as Add keeps it; a count of 0 is refused
            // above for the same reason.
            for (const auto& ref : entry.refs)
                if (ref.first == process) return std::nullopt;
            entry.refs.emplace_back(process, count);
        }
        // Insert refuses a repeated id or a name already present ignoring case, and either failure
        // rejects the whole text.
        if (!table.Insert(static_cast<Atom>(atom), std::move(entry))) return std::nullopt;
    }
    return table;
}

}  // namespace ov::sync
