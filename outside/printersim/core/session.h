#pragma once
// One connection to a printer's raw port, as the printer reads it.
//
// The byte stream is PJL framed by the universal exit language (ESC
// "%-12345X"): "@PJL" command lines ended by "\n" or "\r\n", and, after
// "@PJL ENTER LANGUAGE=...", page description bytes up to the next universal
// exit. Bytes that are neither (a file sent without PJL) are printed as a raw
// job. Queries are answered as they are read; jobs are stored when they end.
//
// Every input is accepted: lines longer than kMaxLine are dropped, jobs are
// cut at the printer's max_job_bytes, and nothing waits.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outside/printersim/core/printer.h"

namespace ov::printersim {

inline constexpr std::string_view kUel = "\x1b%-12345X";
inline constexpr std::size_t kMaxLine = 16 * 1024;

class PjlSession {
  public:
    explicit PjlSession(Printer& printer);
    ~PjlSession();
    PjlSession(const PjlSession&) = delete;
    PjlSession& operator=(const PjlSession&) = delete;

    // Reads `bytes` and appends the replies to `out`. Stops early once `out`
    // holds `out_limit` bytes or more; returns how many bytes it consumed.
    std::size_t Feed(std::string_view bytes, std::string& out,
                     std::size_t out_limit = static_cast<std::size_t>(-1));
    // The connection ended: a job that is still open is stored as it is.
    void Finish();

    // Replies that the printer sends by itself later (machine-check progress).
    void Advance(std::uint64_t now_ms, std::string& out);
    std::optional<std::uint64_t> NextDeadline() const;

    bool authenticated() const;

  private:
    enum class Mode { Pjl, Data };

    void OnByte(char b, std::string& out);
    void OnUel();
    void OnDataByte(char b);
    void StartData(std::string_view bytes);
    void ProcessLine(std::string_view line, std::string& out);
    void Execute(std::string_view line, std::string& out);
    void Reply(std::string_view echo, std::string_view body, std::string& out) const;
    void Unknown(std::string_view echo, std::string& out) const;
    bool ChangesAllowed(std::string_view line);
    void OpenJob(bool explicit_job, std::string name, std::string kind);
    void RecordJobBytes(std::string_view bytes);
    void CloseJob();
    void StartMachineCheck(std::string_view echo, std::string_view function, std::string& out);

    Printer& printer_;
    Mode mode_ = Mode::Pjl;
    std::string line_;           // the line being read, as received
    bool overflow_ = false;      // the line is too long and is being skipped
    std::string tail_;           // last bytes of a skipped line or of data, to find a UEL
    std::size_t uel_match_ = 0;  // UEL bytes matched in data mode

    struct Job {
        bool explicit_job = false;  // opened by "@PJL JOB", closed by "@PJL EOJ"
        JobData data;
        bool has_name = false;
    };
    std::optional<Job> job_;

    bool authenticated_ = false;
    std::uint64_t auth_generation_ = 0;

    struct Pending {
        std::uint64_t due;
        std::string text;
    };
    std::vector<Pending> pending_;
};

}  // namespace ov::printersim
