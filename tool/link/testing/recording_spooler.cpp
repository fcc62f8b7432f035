/*
 * Fakes a print spooler that records instead of printing. OpenPrinterW hands out a handle only for
 * a name given to AddPrinter, StartDocPrinterA opens a job on that handle, WritePrinter appends
 * bytes to it, EndDocPrinter marks it ended, and ClosePrinter retires the handle.
 */
#include "tool/link/testing/recording_spooler.h"

#include <algorithm>

namespace ov::link::testing {

bool RecordingSpooler::OpenPrinterW(const char16_t* name, Handle* handle) {
    *handle = 0;
    if (!name) return false;
    const std::u16string n(name);
    if (std::find(printers_.begin(), printers_.end(), n) == printers_.end()) return false;
    *handle = next_++;
    open_[*handle] = n;
    return true;
}

std::uint32_t RecordingSpooler::StartDocPrinterA(Handle handle, const DocInfo1A& info) {
    auto it = open_.find(handle);
    if (it == open_.end() || fail_start_) return 0;
    jobs_.push_back(Job{it->second, info.doc_name ? info.doc_name : "", {}, false});
    current_job_[handle] = jobs_.size() - 1;
    // The job id is the job's index plus one, so the first job is 1 and 0 stays the failure value.
    return static_cast<std::uint32_t>(jobs_.size());
}

bool RecordingSpooler::WritePrinter(Handle handle, const void* data, std::uint32_t count,
                                    std::uint32_t* written) {
    *written = 0;
    auto it = current_job_.find(handle);
    if (it == current_job_.end()) return false;
    // A limit below count makes a short write: with a limit of 4, writing 10 bytes stores and
    // reports 4.
    const std::uint32_t n = std::min(count, write_limit_);
    const auto* p = static_cast<const std::uint8_t*>(data);
    jobs_[it->second].bytes.insert(jobs_[it->second].bytes.end(), p, p + n);
    *written = n;
    return true;
}

bool RecordingSpooler::EndDocPrinter(Handle handle) {
    auto it = current_job_.find(handle);
    if (it == current_job_.end()) return false;
    jobs_[it->second].ended = true;
    current_job_.erase(it);
    return true;
}

bool RecordingSpooler::ClosePrinter(Handle handle) {
    // Only open_ and the counter change here; a job started on the handle keeps its ended flag as
    // it was.
    if (open_.erase(handle) == 0) return false;
    ++closed_;
    return true;
}

}  // namespace ov::link::testing
