#pragma once
// One simulated printer: its settings (persisted in a state file), identity,
// clock, panel lock, physical condition, engine (restart, warm-up, printing,
// maintenance) and the jobs it printed. The PJL sessions and the control
// commands act on it; it never blocks and never touches a socket.
//
// Time comes from ov::SystemClock(): Advance() moves the printer to `now`
// and NextDeadline() says when it next has something to do.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outside/printersim/core/conditions.h"
#include "outside/printersim/core/config.h"
#include "outside/printersim/core/text_util.h"
#include "outside/printersim/core/variables.h"

namespace ov::printersim {

// A job as the session collected it.
struct JobData {
    std::string name;              // 8-bit text as sent
    std::string owner;             // 8-bit text as sent, may be empty
    std::string kind;              // "pjl", "raw" or "report"
    std::string bytes;             // what was received for the job
    std::size_t data_bytes = 0;    // page description bytes among them
    std::vector<std::string> pjl;  // the job's PJL lines
    bool truncated = false;        // longer than max_job_bytes
};

// A printed job as stored in the output folder.
struct StoredJob {
    std::filesystem::path file;  // the job's bytes; the ".meta" file sits beside it
    std::string name;            // UTF-8
    std::string owner;           // UTF-8
    std::string kind;
    std::size_t bytes = 0;
};

// The words of "@PJL IWASETTCPIP" and the keys of "@PJL INFO IWATCPIP": the
// wired set, then the wireless set. The word of that name (ignoring case),
// or nothing.
std::optional<std::string_view> FindTcpIpWord(std::string_view name);
// The categories "@PJL INFO" answers. The category of that name (ignoring
// case), or nothing.
std::optional<std::string_view> FindInfoCategory(std::string_view name);

class Printer {
  public:
    explicit Printer(PrinterConfig config);
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Reads the state file; a missing or damaged file leaves factory settings.
    void LoadState();

    const PrinterConfig& config() const { return config_; }
    const std::string& name() const { return config_.name; }

    // ---------------------------------------------------------------- time
    void Advance(std::uint64_t now_ms);
    std::optional<std::uint64_t> NextDeadline() const;

    // ---------------------------------------------------------------- PJL
    // Body lines of "@PJL INFO <category>", or nothing for an unknown category.
    std::optional<std::vector<std::string>> Info(std::string_view category) const;
    // Value of "@PJL DINQUIRE <name>", or nothing for a variable it does not know.
    std::optional<std::string> Inquire(std::string_view name) const;
    // "@PJL DEFAULT name=value"; false when the printer ignores it.
    bool SetDefault(std::string_view name, std::string_view value);
    // "@PJL IWACLOCKSETTING ..." with its KEY=VALUE words; all or nothing.
    bool SetClock(std::span<const KeyValue> fields);
    // "@PJL IWASETTCPIP name=value".
    bool SetTcpIp(std::string_view name, std::string_view value);
    // A value of the TCP/IP configuration as INFO IWATCPIP reports it, or
    // nothing for a name that is not one of its words.
    std::optional<std::string> TcpIp(std::string_view name) const;
    // "@PJL NVMINIT EEPROM" resets the settings, "TALLYMONPV" the print meter.
    bool NvmInit(std::string_view what);
    void Reboot();

    bool panel_locked() const { return locked_; }
    PanelAuth panel_auth() const { return config_.panel_auth; }
    bool PasswordMatches(std::string_view encoded) const;
    // With PanelAuth::Printer an accepted password unlocks every connection.
    bool printer_authenticated() const { return printer_auth_; }
    void set_printer_authenticated(bool v) { printer_auth_ = v; }
    // Changes at every restart and lock change; connections forget their
    // authentication when it moves.
    std::uint64_t auth_generation() const { return auth_generation_; }

    // Maintenance routines and machine checks keep the engine busy.
    void StartMaintenance(std::string_view what, std::uint32_t ms);
    // Stores a job in the output folder and queues it for printing.
    StoredJob Print(JobData job);
    // "@PJL REPORTPRINT <report>"; false for a report the printer does not have.
    bool PrintReport(std::string_view report);

    // Job bytes that sessions hold in memory are bounded per printer.
    bool ReserveJobMemory(std::size_t bytes);
    void ReleaseJobMemory(std::size_t bytes);

    long iot_answer() const { return iot_answer_; }
    void set_iot_answer(long v) { iot_answer_ = v; }
    // The printer falls silent (the silent fault) after `reports` more
    // progress reports of machine checks; nullopt: it keeps reporting.
    void SilenceAfterIotReports(std::optional<std::uint32_t> reports) {
        iot_reports_left_ = reports;
    }
    std::optional<std::uint32_t> iot_reports_left() const { return iot_reports_left_; }
    // Whether a due progress report goes out: false when the printer fell
    // silent instead (it then stays silent until `fault none`).
    bool TakeIotReport();

    // Notes an event; `at` is when it happened, if that was before now.
    void Log(std::string_view text, std::optional<std::uint64_t> at = std::nullopt);

    // ------------------------------------------------------------- control
    // Why the last change could not be written to the state file, once:
    // empty when every save since the last call succeeded.
    std::string TakeSaveFailure() { return std::exchange(save_failure_, {}); }

    Conditions& conditions() { return conditions_; }
    const Conditions& conditions() const { return conditions_; }
    bool powered() const { return conditions_.powered; }
    void SetPower(bool on);
    void Sleep();
    void Wake();
    // Locks the panel with a new password, or unlocks it.
    void LockPanel(std::string pin);
    void UnlockPanel();
    Fault fault() const { return fault_; }
    void set_fault(Fault f) { fault_ = f; }
    void SetEnvironment(std::string temperature, std::string humidity);
    // Puts a job of another user into the printer's queue, or empties the queue.
    void QueueJob(PrinterJob job);
    void ClearQueue();
    // Sets a variable as the panel would, without the checks of a PJL client.
    bool SetSetting(std::string_view name, std::string_view value) {
        return SetDefault(name, value);
    }
    // Variables whose "@PJL DEFAULT" the printer takes without complaint and
    // then keeps its value (a printer that does not take a change). An empty
    // list takes every change again.
    void SetRefused(std::vector<std::string> variables);
    bool Refuses(std::string_view name) const;
    const std::vector<std::string>& refused() const { return refused_; }
    // Holds a variable or a TCP/IP word at exactly this value, bypassing the
    // checks (a value out of the printer's table); false for an unknown name.
    bool Force(std::string_view name, std::string_view value);
    // Variables and INFO categories the printer answers "?" as if it did not
    // know them (their DEFAULT is ignored too). An empty list knows them all
    // again.
    void SetUnknown(std::vector<std::string> names);
    bool AnswersUnknown(std::string_view name) const;
    // The words of INFO IWAOPTIONS; Tray 2 and the duplex unit follow them.
    const std::vector<std::string>& options() const { return config_.options; }
    void SetOptions(std::vector<std::string> options);

    StatusValues Status() const;
    std::string StateName() const;
    std::vector<StoredJob> PrintedJobs() const;
    std::vector<std::string> Events() const;
    std::uint64_t pages() const { return pages_; }

  private:
    bool Available(const VariableSpec& spec) const;
    std::string DeviceValue(std::string_view key) const;
    long RamDiskLimit() const;
    void ApplySettingsToConditions();
    bool ApplyClock(std::span<const KeyValue> fields);
    bool ApplyTcpIp(std::string_view name, std::string_view value);
    // Writes the state file; a failure is noted for TakeSaveFailure.
    void SaveState();
    void ResetClockDefaults();
    std::int64_t ClockSeconds() const;
    void SetClockSeconds(std::int64_t s);

    PrinterConfig config_;
    std::map<std::string, std::string> settings_;
    std::vector<std::pair<std::string, std::string>> tcpip_;
    std::string date_format_ = "YMD";
    std::string time_format_ = "24H";
    long tz_hour_ = 0;
    long tz_min_ = 0;
    std::int64_t rtc_anchor_s_ = 0;    // printer clock (seconds of its local time) ...
    std::uint64_t rtc_anchor_ms_ = 0;  // ... at this system time
    std::uint64_t pages_ = 0;

    Conditions conditions_;
    std::string save_failure_;
    std::optional<std::uint64_t> offline_until_;
    std::optional<std::uint64_t> warm_until_;
    std::optional<std::uint64_t> maintenance_until_;
    std::optional<std::uint64_t> print_until_;
    std::deque<PrinterJob> queue_;

    bool locked_ = false;
    std::string pin_;
    bool printer_auth_ = false;
    std::uint64_t auth_generation_ = 0;
    Fault fault_ = Fault::None;
    long iot_answer_ = 0;
    std::optional<std::uint32_t> iot_reports_left_;
    std::string temperature_;
    std::string humidity_;
    std::uint64_t next_job_ = 1;
    std::size_t job_memory_ = 0;
    std::deque<std::string> events_;
    std::vector<std::string> refused_;
    std::vector<std::string> unknown_;
};

}  // namespace ov::printersim
