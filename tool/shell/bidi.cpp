#include "tool/shell/bidi.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/files/files.h"
#include "platform/paths/paths.h"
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

// The pid of a journal's file name; 0 for other files.
pid_t JournalPid(const std::string& file_name) {
    if (file_name.rfind(kJournalPrefix, 0) != 0) return 0;
    const std::string digits = file_name.substr(kJournalPrefix.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return static_cast<pid_t>(std::stol(digits));
}

bool ProcessRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

void BidiSuspension::SetJournalDir(const std::filesystem::path& dir) {
    paths::EnsureDir(dir);
    journal_ = dir / (std::string(kJournalPrefix) + std::to_string(::getpid()));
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
        const pid_t pid = JournalPid(entry.path().filename().string());
        if (pid <= 0 || pid == ::getpid() || ProcessRuns(pid)) continue;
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
        if (!opened) continue;
        spool::ScopedPrinter handle(spooler_, *opened);
        // The queue as it is now, not as the list saw it a moment ago.
        auto info = spooler_.GetPrinterW(handle.get());
        if (!info || !(info->attributes & spool::kPrinterAttributeEnableBidi)) continue;
        info->attributes &= ~spool::kPrinterAttributeEnableBidi;
        if (spooler_.SetPrinterW(handle.get(), *info)) {
            suspended_.push_back(q.printer_name);
            WriteJournal();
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
