// Switching sibling queues' bidirectional support off and on again, with a
// journal that lets the next Vantrel undo what a killed one left switched off.

#include "tool/shell/bidi.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/files/files.h"
#include "platform/paths/paths.h"
#include "platform/sync/atom_table.h"
#include "platform/text/text.h"

namespace ov::shell {

namespace {

constexpr std::string_view kJournalPrefix = "bidi-";

// Sets the bidirectional bit of queue `name` again.
void SwitchOn(spool::Spooler& spooler, const std::u16string& name) {
    auto opened = spooler.OpenPrinterW(name, spool::kPrinterAllAccess);
    if (!opened) return;
    spool::ScopedPrinter handle(spooler, *opened);
    auto info = spooler.GetPrinterW(handle.get());
    if (!info || (info->attributes & spool::kPrinterAttributeEnableBidi)) return;
    info->attributes |= spool::kPrinterAttributeEnableBidi;
    spooler.SetPrinterW(handle.get(), *info);
}

// The process that wrote a journal, from its file name: "bidi-PID-START"
// (START the process's start time, so that a later process given the same pid
// is not taken for it), or "bidi-PID" where the start time was not known.
// Nothing for other files.
std::optional<sync::ProcessKey> JournalOwner(std::string_view file_name) {
    if (!file_name.starts_with(kJournalPrefix)) return std::nullopt;
    file_name.remove_prefix(kJournalPrefix.size());
    const auto dash = file_name.find('-');
    auto number = [](std::string_view digits, auto& value) {
        if (digits.empty() || digits.size() > 19) return false;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return ec == std::errc() && end == digits.data() + digits.size();
    };
    sync::ProcessKey owner;
    if (!number(file_name.substr(0, dash), owner.pid) || owner.pid <= 0) return std::nullopt;
    if (dash != std::string_view::npos &&
        (!number(file_name.substr(dash + 1), owner.start) || owner.start == 0))
        return std::nullopt;
    return owner;
}

// A sibling whose support stays on (this user may not change the queue, as
// with a print server that only lets its administrators do so): the Vantrel
// goes on, and says so in its log.
void KeptOn(const std::u16string& queue, std::uint32_t error) {
    std::fprintf(stderr,
                 "ovtb27z: the bidirectional support of the queue \"%s\" on the same port stays "
                 "on: it cannot be changed (error %u)\n",
                 text::ToUtf8(queue).c_str(), static_cast<unsigned>(error));
    std::fflush(stderr);
}

bool StillRuns(const sync::ProcessKey& owner) {
    if (owner.start != 0) return sync::ProcessAlive(owner);
    return ::kill(owner.pid, 0) == 0 || errno == EPERM;
}

}  // namespace

void BidiSuspension::SetJournalDir(const std::filesystem::path& dir) {
    paths::EnsureDir(dir);
    const sync::ProcessKey me = sync::CurrentProcess();
    std::string name = std::string(kJournalPrefix) + std::to_string(me.pid);
    if (me.start != 0) name += "-" + std::to_string(me.start);
    journal_ = dir / name;
}

void BidiSuspension::WriteJournal() const {
    if (journal_.empty()) return;
    std::string data;
    for (const std::u16string& name : suspended_)
        data += text::ToUtf8(name) + "\n";
    files::WriteFileAtomic(journal_, data, {.mode = 0600, .sync = false, .before_replace = {}});
}

void BidiSuspension::RecoverAbandoned(spool::Spooler& spooler, const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const auto owner = JournalOwner(entry.path().filename().string());
        if (!owner || StillRuns(*owner)) continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) SwitchOn(spooler, text::FromUtf8(line));
        std::filesystem::remove(entry.path(), ec);
    }
}

void BidiSuspension::Suspend(std::u16string_view printer, std::u16string_view port) {
    auto queues = spooler_.EnumPrintersW(spool::kPrinterEnumLocal);
    if (!queues) return;
    for (const spool::PrinterInfo2& q : *queues) {
        if (!text::EqualsIgnoreCase(q.port_name, port) ||
            text::EqualsIgnoreCase(q.printer_name, printer))
            continue;
        auto opened = spooler_.OpenPrinterW(q.printer_name, spool::kPrinterAllAccess);
        if (!opened) {
            if (q.attributes & spool::kPrinterAttributeEnableBidi)
                KeptOn(q.printer_name, opened.error());
            continue;
        }
        spool::ScopedPrinter handle(spooler_, *opened);
        // The queue as it is now, not as the list saw it a moment ago.
        auto info = spooler_.GetPrinterW(handle.get());
        if (!info || !(info->attributes & spool::kPrinterAttributeEnableBidi)) continue;
        info->attributes &= ~spool::kPrinterAttributeEnableBidi;
        if (const auto set = spooler_.SetPrinterW(handle.get(), *info); set) {
            suspended_.push_back(q.printer_name);
            WriteJournal();
        } else {
            KeptOn(q.printer_name, set.error());
        }
    }
}

void BidiSuspension::Restore() {
    for (const std::u16string& name : suspended_)
        SwitchOn(spooler_, name);
    suspended_.clear();
    if (!journal_.empty()) {
        std::error_code ec;
        std::filesystem::remove(journal_, ec);
    }
}

}  // namespace ov::shell
