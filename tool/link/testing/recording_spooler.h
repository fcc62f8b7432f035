/*
 * Declares a test spooler that keeps every job in the order started. It can be set to refuse
 * StartDocPrinterA or to cut writes short. Afterwards, tests check which jobs were written and
 * ended, and how many handles are still open or were closed.
 */
#pragma once
// A spooler that records the jobs it is given, for tests.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tool/link/spool_job.h"

namespace ov::link::testing {

class RecordingSpooler final : public Spooler {
  public:
    // One document as it reached the spooler: the printer it was opened on, its name, every byte
    // written, and whether EndDocPrinter came.
    struct Job {
        std::u16string printer;
        std::string doc_name;
        std::vector<std::uint8_t> bytes;
        bool ended = false;
    };

    // Printers that OpenPrinterW knows.
    void AddPrinter(const std::u16string& name) { printers_.push_back(name); }
    // While set, StartDocPrinterA returns 0 even on an open handle.
    void FailStartDoc(bool fail) { fail_start_ = fail; }
    // WritePrinter writes at most this many bytes (a short write).
    void LimitWrite(std::uint32_t max) { write_limit_ = max; }

    bool OpenPrinterW(const char16_t* name, Handle* handle) override;
    std::uint32_t StartDocPrinterA(Handle handle, const DocInfo1A& info) override;
    bool WritePrinter(Handle handle, const void* data, std::uint32_t count,
                      std::uint32_t* written) override;
    bool EndDocPrinter(Handle handle) override;
    bool ClosePrinter(Handle handle) override;

    const std::vector<Job>& Jobs() const { return jobs_; }
    int OpenCount() const { return static_cast<int>(open_.size()); }
    int Closed() const { return closed_; }

  private:
    std::vector<std::u16string> printers_;
    // Maps each live handle to its printer name; ClosePrinter erases the entry, and OpenCount is
    // its size.
    std::map<Handle, std::u16string> open_;
    // Maps a handle whose document is started and not yet ended to that job's index in jobs_.
    std::map<Handle, std::size_t> current_job_;
    std::vector<Job> jobs_;
    Handle next_ = 1;
    bool fail_start_ = false;
    // By default there is no limit, and every byte is written.
    std::uint32_t write_limit_ = 0xFFFFFFFFu;
    int closed_ = 0;
};

}  // namespace ov::link::testing
