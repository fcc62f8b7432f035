/*
 * Simulates one printer: its settings, network values, real-time clock, panel lock, job queue and
 * event log, all driven through Printer's methods. After each accepted change, SaveState writes
 * the persistent parts to a state file, and LoadState reads them back; jobs are stored in the
 * output folder as .prn and .meta file pairs. Timed behavior runs off absolute deadlines in
 * milliseconds: callers invoke Advance with the current time and ask NextDeadline when to call it
 * again. Status and StateName are derived from conditions_, and ApplySettingsToConditions has to
 * run after settings change to keep trays and the language in step.
 */
#include "outside/printersim/core/printer.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

#include "outside/printersim/core/files.h"
#include "outside/printersim/core/password.h"
#include "platform/clock/clock.h"
#include "platform/text/text.h"

namespace ov::printersim {

namespace {

// The event log keeps at most this many entries; Log drops the oldest beyond it.
constexpr std::size_t kMaxEvents = 500;
// Queue cap shared by Print and QueueJob; past it Print still stores the job on disk but does not
// queue it.
constexpr std::size_t kMaxQueuedJobs = 1000;
// Total bytes that ReserveJobMemory lets callers hold at once (256 MiB).
constexpr std::size_t kJobMemoryBudget = 256u << 20;

// Wired keys come before wireless ones, which Info relies on; kTcpIpDefaults pairs with this table
// by index.
constexpr std::string_view kTcpIpKeys[] = {"IPMODE",       "IPADDRESS",   "SNMADDRESS",
                                           "GTWADDRESS",   "WLIPMODE",    "WLIPADDRESS",
                                           "WLSNMADDRESS", "WLGTWADDRESS"};
constexpr std::string_view kTcpIpDefaults[] = {"DHCP", "c0a80164", "ffffff00", "c0a80101",
                                               "DHCP", "c0a80165", "ffffff00", "c0a80101"};
// Accepted IPMODE and WLIPMODE values; input in any case is stored spelled as here.
constexpr std::string_view kIpModes[] = {"AUTONET", "BOOTP", "RARP", "DHCP", "MANUAL"};

constexpr std::string_view kInfoCategories[] = {"IWADEVICE", "IWAOPTIONS",     "CLOCKSETTING",
                                                "IWATCPIP",  "IWAENVIRONMENT", "ID",
                                                "OVSTATUS",  "STATUS"};

// Report names PrintReport accepts, compared after upper-casing.
constexpr std::string_view kReports[] = {
    "PRINTERSETTINGS", "PANELSETTINGS", "PCLFONTLIST", "PCLFORMLIST", "JOBHISTORY",
    "ERRLOG",          "PRINTMETER",    "DEMOPRINT",   "STORELIST",   "COLORREGI"};

std::uint64_t Now() {
    return SystemClock().NowMs();
}

std::int64_t WallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Offset of local time from UTC as localtime_r reports it, or 0 if the conversion fails; the
// simulated clock counts local wall time in seconds since the epoch.
std::int64_t LocalOffsetSeconds() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    return tm.tm_gmtoff;
}

struct Civil {
    long year, mon, mday, hour, min, sec;
};

// Splits seconds since the epoch into calendar fields without any time zone, since the seconds
// already hold local time: 86399 gives 1970-01-01 23:59:59.
Civil ToCivil(std::int64_t s) {
    using namespace std::chrono;
    const sys_seconds tp{seconds{s}};
    const auto day = floor<days>(tp);
    const year_month_day ymd{day};
    const hh_mm_ss hms{tp - day};
    return {static_cast<int>(ymd.year()),
            static_cast<long>(unsigned(ymd.month())),
            static_cast<long>(unsigned(ymd.day())),
            static_cast<long>(hms.hours().count()),
            static_cast<long>(hms.minutes().count()),
            static_cast<long>(hms.seconds().count())};
}

// Reverse of ToCivil; gives nothing for dates that do not exist, such as February 30, while hours,
// minutes and seconds are not checked here.
std::optional<std::int64_t> FromCivil(const Civil& c) {
    using namespace std::chrono;
    const year_month_day ymd{year{static_cast<int>(c.year)}, month{static_cast<unsigned>(c.mon)},
                             day{static_cast<unsigned>(c.mday)}};
    if (!ymd.ok()) return std::nullopt;
    return sys_days{ymd}.time_since_epoch().count() * 86400LL + c.hour * 3600 + c.min * 60 + c.sec;
}

// A job name fit for a file name: letters, digits, ".", "_" and "-".
std::string FileSafe(std::string_view name) {
    std::string out;
    for (char c : name) {
        // Names are cut at 48 characters before the number prefix and extension are added.
        if (out.size() >= 48) break;
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        out.push_back(keep ? c : '_');
    }
    // Leading dots are dropped so that no job file is hidden; a name of only dots, like "...",
    // ends up empty and becomes "job".
    while (!out.empty() && out.front() == '.')
        out.erase(out.begin());
    return out.empty() ? std::string("job") : out;
}

// One line of a meta file: no line breaks inside.
std::string OneLine(std::string_view s) {
    std::string out(s);
    // Carriage returns, line feeds and NULs become spaces, so a value cannot add lines to a meta
    // file.
    for (auto& c : out)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return out;
}

std::string NameList(std::string_view head, const std::vector<std::string>& names) {
    std::string text(head);
    for (const auto& n : names)
        text += " " + n;
    return text;
}

}  // namespace

// Returns the table's own spelling of a key given in any case, so callers can store or print the
// canonical name.
std::optional<std::string_view> FindTcpIpWord(std::string_view name) {
    for (auto k : kTcpIpKeys)
        if (EqualsNoCase(k, name)) return k;
    return std::nullopt;
}

std::optional<std::string_view> FindInfoCategory(std::string_view name) {
    for (auto c : kInfoCategories)
        if (EqualsNoCase(c, name)) return c;
    return std::nullopt;
}

// Settings start from each variable's default and network values from the tables; the saved state
// is not read here but by LoadState.
Printer::Printer(PrinterConfig config) : config_(std::move(config)) {
    for (const auto& v : Variables())
        settings_[std::string(v.name)] = std::string(v.default_value);
    for (std::size_t i = 0; i < std::size(kTcpIpKeys); ++i)
        tcpip_.emplace_back(kTcpIpKeys[i], kTcpIpDefaults[i]);
    ResetClockDefaults();
    // The panel starts locked only when locking is configured and the configured password is four
    // digits.
    locked_ = config_.panel_lock && IsValidPanelPassword(config_.panel_password);
    pin_ = config_.panel_password;
    fault_ = config_.fault;
    temperature_ = config_.temperature;
    humidity_ = config_.humidity;
    conditions_.toner = config_.toner;
    conditions_.trays[0] = Tray{kTray1, true, 100};
    conditions_.trays[1] = Tray{kTray2, false, 100};
    conditions_.trays[2] = Tray{kSsf, true, 0};
    // The configured paper sizes map onto the three trays by index.
    for (std::size_t i = 0; i < conditions_.trays.size(); ++i)
        conditions_.trays[i].loaded_size = config_.paper_size[i];
    ApplySettingsToConditions();

    // Job files of earlier runs stay; numbering continues after them.
    std::error_code ec;
    // File names begin with the job number, so the highest leading number (at most 12 digits read)
    // plus one becomes the next: "0007-report.prn" makes next_job_ at least 8. A missing folder
    // only sets ec and yields no entries.
    for (const auto& e : std::filesystem::directory_iterator(config_.output_dir, ec)) {
        const auto stem = e.path().filename().string();
        std::uint64_t n = 0;
        std::size_t i = 0;
        while (i < stem.size() && stem[i] >= '0' && stem[i] <= '9' && i < 12)
            n = n * 10 + static_cast<std::uint64_t>(stem[i++] - '0');
        if (i > 0) next_job_ = std::max(next_job_, n + 1);
    }
}

// The clock pairs a local wall time with a reading of Now; ClockSeconds adds the time elapsed
// since that pairing.
void Printer::ResetClockDefaults() {
    date_format_ = "YMD";
    time_format_ = "24H";
    tz_hour_ = 0;
    tz_min_ = 0;
    rtc_anchor_ms_ = Now();
    rtc_anchor_s_ = WallSeconds() + LocalOffsetSeconds();
}

// Elapsed time counts in whole seconds: 2.9 s after anchoring at s, the clock reads s + 2.
std::int64_t Printer::ClockSeconds() const {
    return rtc_anchor_s_ + static_cast<std::int64_t>((Now() - rtc_anchor_ms_) / 1000);
}

void Printer::SetClockSeconds(std::int64_t s) {
    rtc_anchor_ms_ = Now();
    rtc_anchor_s_ = s;
}

// ------------------------------------------------------------------ state file

void Printer::LoadState() {
    // A missing or unreadable file, or one over 1 MiB, leaves the current values in place.
    const auto text = ReadWholeFile(config_.state_file, 1u << 20);
    if (!text) return;
    std::size_t pos = 0;
    while (pos < text->size()) {
        auto end = text->find('\n', pos);
        if (end == std::string::npos) end = text->size();
        // Lines are trimmed; blank lines, lines starting with "#" and lines without "=" are
        // skipped, and unknown keys are ignored.
        const auto line = Trim(std::string_view(*text).substr(pos, end - pos));
        pos = end + 1;
        const auto eq = line.find('=');
        if (line.empty() || line.front() == '#' || eq == std::string_view::npos) continue;
        const auto key = line.substr(0, eq);
        const auto value = line.substr(eq + 1);
        if (StartsWithNoCase(key, "setting.")) {
            // Values pass CanonicalValue as in SetDefault, but without the availability and
            // RAM-disk checks, and are stored under the variable's canonical name.
            if (const auto* spec = FindVariable(key.substr(8)))
                if (auto v = CanonicalValue(*spec, value)) settings_[std::string(spec->name)] = *v;
        } else if (StartsWithNoCase(key, "tcpip.")) {
            ApplyTcpIp(key.substr(6), value);
        } else if (key == "clock.offset") {
            if (auto n = ParseDecimal(value)) {
                rtc_anchor_ms_ = Now();
                rtc_anchor_s_ = WallSeconds() + *n;
            }
        } else if (key == "clock.DATE_FORMAT" || key == "clock.TIME_FORMAT" ||
                   key == "clock.TZ_HOUR" || key == "clock.TZ_MIN") {
            // Stripping "clock." leaves the bare field name; each field is applied on its own, so
            // one bad value does not undo the others.
            const KeyValue kv[] = {{key.substr(6), value}};
            ApplyClock(kv);
        } else if (key == "meter.pages") {
            if (auto n = ParseNumber(value)) pages_ = *n;
        }
    }
    // Conditions are recomputed once after all lines, since settings_ was written directly.
    ApplySettingsToConditions();
}

void Printer::SaveState() {
    std::string out = "# printersim state of " + config_.name + "\n";
    for (const auto& [k, v] : settings_)
        out += "setting." + k + "=" + v + "\n";
    for (const auto& [k, v] : tcpip_)
        out += "tcpip." + k + "=" + v + "\n";
    // Stores the clock as its difference from the wall clock, which LoadState adds back.
    out += "clock.offset=" + std::to_string(ClockSeconds() - WallSeconds()) + "\n";
    out += "clock.DATE_FORMAT=" + date_format_ + "\n";
    out += "clock.TIME_FORMAT=" + time_format_ + "\n";
    out += "clock.TZ_HOUR=" + std::to_string(tz_hour_) + "\n";
    out += "clock.TZ_MIN=" + std::to_string(tz_min_) + "\n";
    out += "meter.pages=" + std::to_string(pages_) + "\n";
    // A failed write is remembered in save_failure_ and logged, while the change in memory stays.
    if (!WriteFileAtomic(config_.state_file, out)) {
        save_failure_ = "cannot write the state file " + config_.state_file.string();
        Log("state file not written");
    }
}

// ------------------------------------------------------------------ settings

std::string Printer::DeviceValue(std::string_view key) const {
    for (const auto& [k, v] : config_.device)
        if (k == key) return v;
    return {};
}

// The AutoPowerOff kinds exist only when the device reports AUTOPOWEROFF=ON; the new-firmware kind
// also needs IsNewFirmware of FWVER.
bool Printer::Available(const VariableSpec& spec) const {
    switch (spec.availability) {
        case Availability::Always:
            return true;
        case Availability::AutoPowerOff:
            return EqualsNoCase(DeviceValue("AUTOPOWEROFF"), "ON");
        case Availability::AutoPowerOffNewFirmware:
            return EqualsNoCase(DeviceValue("AUTOPOWEROFF"), "ON") &&
                   IsNewFirmware(DeviceValue("FWVER"));
    }
    return false;
}

// Maps the device's RAMDISKDEF to the largest IWAMEMFS_SIZE that SetDefault accepts; unlisted or
// missing values give 500.
long Printer::RamDiskLimit() const {
    const auto def = DeviceValue("RAMDISKDEF");
    if (def == "0") return 0;
    if (def == "200") return 250;
    if (def == "450") return 750;
    return 500;
}

void Printer::ApplySettingsToConditions() {
    auto has_option = [this](std::string_view w) {
        return std::find(config_.options.begin(), config_.options.end(), w) !=
               config_.options.end();
    };
    auto& t1 = conditions_.trays[0];
    t1.paper_size = PaperSizeCode(settings_["INTRAY1SIZE"]);
    t1.paper_type = PaperTypeCode(settings_["IWAINTRAY1MEDIA"]);
    t1.long_edge_feed = settings_["IWAINTRAY1DIRECTION"] == "LEF";
    auto& t2 = conditions_.trays[1];
    t2.installed = has_option("TRAY2");
    t2.paper_size = PaperSizeCode(settings_["INTRAY2SIZE"]);
    t2.paper_type = PaperTypeCode(settings_["IWAINTRAY2MEDIA"]);
    t2.long_edge_feed = settings_["IWAINTRAY2DIRECTION"] == "LEF";
    conditions_.duplex_unit = has_option("DUPLEX");
    // Panel languages are numbered in the order of the LANG values.
    const auto* lang = FindVariable("LANG");
    // The display language number is the 1-based position of the current LANG value in the
    // variable's word list; a value not in the list leaves the previous number.
    for (std::size_t i = 0; i < lang->words.size(); ++i)
        if (lang->words[i] == settings_["LANG"])
            conditions_.display_lang = static_cast<std::uint32_t>(i + 1);
}

std::optional<std::string> Printer::Inquire(std::string_view name) const {
    // The lock state is answered here although it is not one of the variables.
    if (EqualsNoCase(name, "IWAPANELLOCK")) return std::string(locked_ ? "ON" : "OFF");
    const auto* spec = FindVariable(name);
    if (!spec || !Available(*spec)) return std::nullopt;
    return settings_.at(std::string(spec->name));
}

// An accepted change recomputes conditions, saves the state and logs it; a rejected one changes
// nothing.
bool Printer::SetDefault(std::string_view name, std::string_view value) {
    const auto* spec = FindVariable(name);
    if (!spec || !Available(*spec)) return false;
    auto v = CanonicalValue(*spec, value);
    if (!v) return false;
    // The RAM-disk size is further bounded by RamDiskLimit.
    if (spec->name == "IWAMEMFS_SIZE" && *ParseDecimal(*v) > RamDiskLimit()) return false;
    settings_[std::string(spec->name)] = *v;
    ApplySettingsToConditions();
    SaveState();
    Log("DEFAULT " + std::string(spec->name) + "=" + *v);
    return true;
}

void Printer::SetRefused(std::vector<std::string> variables) {
    refused_ = std::move(variables);
    Log(refused_.empty() ? std::string("taking every change")
                         : NameList("refusing changes of:", refused_));
}

bool Printer::Force(std::string_view name, std::string_view value) {
    if (const auto* spec = FindVariable(name)) {
        // Force skips validation and availability and stores the value exactly as given; setting
        // variables are tried before network values.
        settings_[std::string(spec->name)] = std::string(value);
        ApplySettingsToConditions();
        SaveState();
        Log("forced " + std::string(spec->name) + "=" + std::string(value));
        return true;
    }
    for (auto& [k, v] : tcpip_) {
        if (!EqualsNoCase(k, name)) continue;
        v = std::string(value);
        SaveState();
        Log("forced " + k + "=" + v);
        return true;
    }
    return false;
}

void Printer::SetUnknown(std::vector<std::string> names) {
    unknown_ = std::move(names);
    Log(unknown_.empty() ? std::string("knowing every variable again")
                         : NameList("answering ? for:", unknown_));
}

// Names match without regard to case.
bool Printer::AnswersUnknown(std::string_view name) const {
    return std::any_of(unknown_.begin(), unknown_.end(),
                       [&](const std::string& v) { return EqualsNoCase(v, name); });
}

void Printer::SetOptions(std::vector<std::string> options) {
    config_.options = std::move(options);
    ApplySettingsToConditions();
    Log(NameList("options:", config_.options));
}

bool Printer::Refuses(std::string_view name) const {
    return std::any_of(refused_.begin(), refused_.end(),
                       [&](const std::string& v) { return EqualsNoCase(v, name); });
}

// Only a valid change is saved and logged, with keys upper-cased and values as given.
bool Printer::SetClock(std::span<const KeyValue> fields) {
    if (!ApplyClock(fields)) return false;
    SaveState();
    std::string text = "IWACLOCKSETTING";
    for (const auto& f : fields)
        text += " " + UpperAscii(f.key) + "=" + std::string(f.value);
    Log(text);
    return true;
}

// Every field is checked against copies first, and the copies are stored only if all are valid, so
// one bad field leaves clock and formats unchanged.
bool Printer::ApplyClock(std::span<const KeyValue> fields) {
    if (fields.empty()) return false;
    auto date_format = date_format_;
    auto time_format = time_format_;
    auto tz_hour = tz_hour_;
    auto tz_min = tz_min_;
    // Fields not given keep their current value, so HOUR=7 alone keeps today's date, minutes and
    // seconds.
    Civil c = ToCivil(ClockSeconds());
    bool clock_set = false;
    for (const auto& f : fields) {
        const auto key = UpperAscii(f.key);
        if (key == "DATE_FORMAT") {
            const auto v = UpperAscii(f.value);
            if (v != "YMD" && v != "MDY" && v != "DMY") return false;
            date_format = v;
            continue;
        }
        if (key == "TIME_FORMAT") {
            const auto v = UpperAscii(f.value);
            if (v != "12H" && v != "24H") return false;
            time_format = v;
            continue;
        }
        // Every other key needs a decimal number within its range; an unknown key or a value out
        // of range fails the whole call.
        const auto n = ParseDecimal(f.value);
        if (!n) return false;
        if (key == "TZ_HOUR" && *n >= -12 && *n <= 14)
            tz_hour = *n;
        else if (key == "TZ_MIN" && *n >= 0 && *n <= 59)
            tz_min = *n;
        else if (key == "YEAR" && *n >= 2000 && *n <= 2099)
            c.year = *n, clock_set = true;
        else if (key == "MON" && *n >= 1 && *n <= 12)
            c.mon = *n, clock_set = true;
        else if (key == "MDAY" && *n >= 1 && *n <= 31)
            c.mday = *n, clock_set = true;
        else if (key == "HOUR" && *n >= 0 && *n <= 23)
            c.hour = *n, clock_set = true;
        else if (key == "MIN" && *n >= 0 && *n <= 59)
            c.min = *n, clock_set = true;
        else if (key == "SEC" && *n >= 0 && *n <= 59)
            c.sec = *n, clock_set = true;
        else
            return false;
    }
    std::optional<std::int64_t> seconds;
    if (clock_set) {
        seconds = FromCivil(c);
        if (!seconds) return false;  // for example the 31st of a 30-day month
    }
    date_format_ = date_format;
    time_format_ = time_format;
    tz_hour_ = tz_hour;
    tz_min_ = tz_min;
    if (seconds) SetClockSeconds(*seconds);
    return true;
}

bool Printer::SetTcpIp(std::string_view name, std::string_view value) {
    if (!ApplyTcpIp(name, value)) return false;
    SaveState();
    Log("IWASETTCPIP " + UpperAscii(name) + "=" + std::string(value));
    return true;
}

std::optional<std::string> Printer::TcpIp(std::string_view name) const {
    for (const auto& [k, v] : tcpip_)
        if (EqualsNoCase(k, name)) return v;
    return std::nullopt;
}

bool Printer::ApplyTcpIp(std::string_view name, std::string_view value) {
    for (auto& [k, v] : tcpip_) {
        if (!EqualsNoCase(k, name)) continue;
        // Mode values must match one of kIpModes, in any case.
        if (k == "IPMODE" || k == "WLIPMODE") {
            for (auto m : kIpModes)
                if (EqualsNoCase(m, value)) {
                    v = std::string(m);
                    return true;
                }
            return false;
        }
        // Addresses are the 32-bit number written in hexadecimal, kept as 8
        // lower-case digits.
        if (value.empty() || value.size() > 8) return false;
        // Short input is padded with leading zeros, so "A" is stored as "0000000a".
        std::string hex(8 - value.size(), '0');
        for (char ch : value) {
            const char c = LowerAscii(std::string_view(&ch, 1))[0];
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
            hex.push_back(c);
        }
        v = hex;
        return true;
    }
    return false;
}

// EEPROM restores every variable's default and TALLYMONPV zeroes the page meter; network values
// and the clock are kept.
bool Printer::NvmInit(std::string_view what) {
    if (EqualsNoCase(what, "EEPROM")) {
        for (const auto& v : Variables())
            settings_[std::string(v.name)] = std::string(v.default_value);
        ApplySettingsToConditions();
        SaveState();
        Log("NVMINIT EEPROM: settings reset");
        return true;
    }
    if (EqualsNoCase(what, "TALLYMONPV")) {
        pages_ = 0;
        SaveState();
        Log("NVMINIT TALLYMONPV: print meter reset");
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ INFO

std::optional<std::vector<std::string>> Printer::Info(std::string_view category) const {
    std::vector<std::string> body;
    if (EqualsNoCase(category, "IWADEVICE")) {
        for (const auto& [k, v] : config_.device)
            body.push_back(k + "=" + v);
    } else if (EqualsNoCase(category, "IWAOPTIONS")) {
        body = config_.options;
    } else if (EqualsNoCase(category, "CLOCKSETTING")) {
        // HOUR and MIN come before TZ_HOUR and TZ_MIN: readers take the first
        // "HOUR=" of the body.
        const Civil c = ToCivil(ClockSeconds());
        body = {"DATE_FORMAT=" + date_format_,         "TIME_FORMAT=" + time_format_,
                "YEAR=" + std::to_string(c.year),      "MON=" + std::to_string(c.mon),
                "MDAY=" + std::to_string(c.mday),      "HOUR=" + std::to_string(c.hour),
                "MIN=" + std::to_string(c.min),        "SEC=" + std::to_string(c.sec),
                "TZ_HOUR=" + std::to_string(tz_hour_), "TZ_MIN=" + std::to_string(tz_min_)};
    } else if (EqualsNoCase(category, "IWATCPIP")) {
        // The wired set first: "IPMODE=" is also the tail of "WLIPMODE=".
        for (const auto& [k, v] : tcpip_)
            body.push_back(k + "=" + v);
    } else if (EqualsNoCase(category, "IWAENVIRONMENT")) {
        body = {"TEMP=" + temperature_, "HUMIDITY=" + humidity_};
    } else if (EqualsNoCase(category, "ID")) {
        body = {"\"" + config_.model + "\""};
    } else if (EqualsNoCase(category, "STATUS")) {
        const int code = PjlStatusCode(Status());
        const bool online = code == 10001 || code == 10006 || code == 10023;
        body = {"CODE=" + std::to_string(code),
                std::string("ONLINE=") + (online ? "TRUE" : "FALSE")};
    } else if (EqualsNoCase(category, "OVSTATUS")) {
        // OVSTATUS exists only when status queries are enabled; otherwise it is treated as an
        // unknown category.
        if (!config_.status_query) return std::nullopt;
        for (const auto& [n, bytes] : Status().Encoded())
            body.push_back(std::string(n) + "=" + HexBytes(bytes));
    } else {
        return std::nullopt;
    }
    return body;
}

// ------------------------------------------------------------------ engine

void Printer::Advance(std::uint64_t now) {
    // Nothing advances while powered off; SetPower cleared the deadlines.
    if (!conditions_.powered) return;
    // Offline ends before warm-up is checked, so one call past both deadlines goes straight to
    // Ready.
    if (offline_until_ && now >= *offline_until_) {
        // Events are stamped with the deadline rather than the call time, so a late call still
        // logs when the change was due.
        Log("warming up", offline_until_);
        offline_until_.reset();
        conditions_.engine = Engine::WarmingUp;
    }
    if (!offline_until_ && warm_until_ && now >= *warm_until_) {
        Log("ready", warm_until_);
        warm_until_.reset();
        conditions_.engine = Engine::Ready;
    }
    if (maintenance_until_ && now >= *maintenance_until_) {
        maintenance_until_.reset();
        conditions_.maintenance = false;
    }
    // Printing needs a Ready engine and no stopping error; otherwise the job's timer is dropped,
    // and the job stays at the head of the queue.
    const bool can_print = conditions_.engine == Engine::Ready && !HasStoppingError(conditions_);
    if (!can_print) {
        // The job waits at the head of the queue and starts again afterwards.
        if (conditions_.printing) Log("printing paused");
        conditions_.printing = false;
        print_until_.reset();
        return;
    }
    // Each pass finishes a due job and starts the next with its time counted from now, so normally
    // one job completes per call; with print_ms of zero every pass completes one, and the guard
    // caps that at 1000.
    for (int guard = 0; guard < 1000; ++guard) {
        if (conditions_.printing && print_until_ && now >= *print_until_) {
            Log("printed " + queue_.front().name);
            queue_.pop_front();
            // Each job counts as one page in the meter, whatever its size.
            ++pages_;
            SaveState();
            conditions_.printing = false;
            print_until_.reset();
        }
        if (conditions_.printing || queue_.empty()) break;
        conditions_.printing = true;
        // Every job is shown as fed from tray 1.
        conditions_.current_feeder = kTray1;
        print_until_ = now + config_.print_ms;
    }
}

// The earliest pending deadline, for scheduling the next Advance; nothing when powered off or
// idle.
std::optional<std::uint64_t> Printer::NextDeadline() const {
    std::optional<std::uint64_t> next;
    auto consider = [&next](const std::optional<std::uint64_t>& t) {
        if (t && (!next || *t < *next)) next = t;
    };
    if (!conditions_.powered) return std::nullopt;
    consider(offline_until_);
    consider(warm_until_);
    consider(maintenance_until_);
    consider(print_until_);
    return next;
}

void Printer::Reboot() {
    const auto now = Now();
    Log("REBOOT", now);
    conditions_.engine = Engine::Offline;
    conditions_.printing = false;
    conditions_.maintenance = false;
    maintenance_until_.reset();
    print_until_.reset();
    // A reboot spends reboot_offline_ms offline and then warmup_ms warming up: with 3000 and 5000,
    // the printer is Ready 8000 ms after the call.
    offline_until_ = now + config_.reboot_offline_ms;
    warm_until_ = *offline_until_ + config_.warmup_ms;
    // Printer authentication is dropped, and auth_generation_ changes on every reboot, power
    // change and lock change.
    printer_auth_ = false;
    ++auth_generation_;
    Advance(now);
}

void Printer::SetPower(bool on) {
    // Repeating the current power state does nothing, so no deadline is reset.
    if (on == conditions_.powered) return;
    const auto now = Now();
    conditions_.powered = on;
    conditions_.printing = false;
    conditions_.maintenance = false;
    maintenance_until_.reset();
    print_until_.reset();
    offline_until_.reset();
    warm_until_.reset();
    printer_auth_ = false;
    ++auth_generation_;
    if (on) {
        Log("power on");
        conditions_.engine = Engine::WarmingUp;
        warm_until_ = now + config_.warmup_ms;
        Advance(now);
    } else {
        Log("power off");
    }
}

void Printer::Sleep() {
    // Only a powered, Ready printer enters power saver; Print and StartMaintenance wake it.
    if (conditions_.powered && conditions_.engine == Engine::Ready) {
        conditions_.engine = Engine::PowerSaver;
        Log("power saver");
    }
}

void Printer::Wake() {
    if (conditions_.engine == Engine::PowerSaver) {
        conditions_.engine = Engine::Ready;
        Log("awake");
    }
}

void Printer::StartMaintenance(std::string_view what, std::uint32_t ms) {
    Wake();
    conditions_.maintenance = true;
    const auto until = Now() + ms;
    // Overlapping maintenance keeps the later end time, so a running period is never shortened.
    if (!maintenance_until_ || until > *maintenance_until_) maintenance_until_ = until;
    Log(what);
}

// ------------------------------------------------------------------ panel lock

bool Printer::PasswordMatches(std::string_view encoded) const {
    return PanelPasswordMatches(encoded, pin_, config_.panel_key);
}

void Printer::LockPanel(std::string pin) {
    pin_ = std::move(pin);
    locked_ = true;
    printer_auth_ = false;
    ++auth_generation_;
    Log("panel locked");
}

void Printer::UnlockPanel() {
    locked_ = false;
    printer_auth_ = false;
    ++auth_generation_;
    Log("panel unlocked");
}

// ------------------------------------------------------------------ jobs

StoredJob Printer::Print(JobData job) {
    Wake();
    // The number is zero-padded to four digits, so job 7 becomes "0007-"; numbers continue after
    // the files found at startup.
    const auto seq = next_job_++;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%04llu-", static_cast<unsigned long long>(seq));
    StoredJob stored;
    stored.file = config_.output_dir / (prefix + FileSafe(job.name) + ".prn");
    // Name and owner pass through text::FromAnsi and ToUtf8 for storage and logs, while the queue
    // keeps the raw values.
    stored.name = text::ToUtf8(text::FromAnsi(job.name));
    stored.owner = text::ToUtf8(text::FromAnsi(job.owner));
    stored.kind = job.kind;
    stored.bytes = job.bytes.size();

    std::string meta = "name=" + OneLine(stored.name) + "\nowner=" + OneLine(stored.owner) +
                       "\nkind=" + job.kind + "\nbytes=" + std::to_string(job.bytes.size()) +
                       "\ndata_bytes=" + std::to_string(job.data_bytes) +
                       "\ntruncated=" + (job.truncated ? "yes" : "no") + "\n";
    for (const auto& line : job.pjl)
        meta += "pjl=" + OneLine(text::ToUtf8(text::FromAnsi(line))) + "\n";
    auto meta_file = stored.file;
    meta_file.replace_extension(".meta");
    // The data file is written before its meta file; a failed write is only logged, and the job is
    // still queued.
    if (!WriteFileAtomic(stored.file, job.bytes) || !WriteFileAtomic(meta_file, meta))
        Log("job file not written: " + stored.file.string());
    Log("job " + stored.name + " (" + std::to_string(stored.bytes) + " bytes) stored as " +
        stored.file.filename().string());
    // Unlike QueueJob, a full queue is logged here.
    if (queue_.size() < kMaxQueuedJobs)
        queue_.push_back(PrinterJob{job.owner, job.name});
    else
        Log("printer queue full, job stored but not queued");
    Advance(Now());
    return stored;
}

bool Printer::PrintReport(std::string_view report) {
    const auto name = UpperAscii(report);
    // Unknown names are refused without creating a job.
    if (std::find(std::begin(kReports), std::end(kReports), name) == std::end(kReports)) {
        Log("unknown report " + OneLine(name));
        return false;
    }
    JobData job;
    job.name = "report-" + name;
    job.kind = "report";
    job.bytes = "REPORT " + name + "\n";
    // The two settings reports list every stored variable and PRINTMETER the page count; the
    // others hold only their header line.
    if (name == "PRINTERSETTINGS" || name == "PANELSETTINGS") {
        for (const auto& [k, v] : settings_)
            job.bytes += k + "=" + v + "\n";
    } else if (name == "PRINTMETER") {
        job.bytes += "PAGES=" + std::to_string(pages_) + "\n";
    }
    job.data_bytes = job.bytes.size();
    Print(std::move(job));
    return true;
}

bool Printer::ReserveJobMemory(std::size_t bytes) {
    // Comparing against the remaining budget avoids overflow on huge requests: with 200 MiB
    // reserved, a 100 MiB request fails.
    if (bytes > kJobMemoryBudget - job_memory_) return false;
    job_memory_ += bytes;
    return true;
}

void Printer::ReleaseJobMemory(std::size_t bytes) {
    // Releasing more than is reserved stops at zero.
    job_memory_ -= std::min(bytes, job_memory_);
}

// A full queue drops the job without a log entry.
void Printer::QueueJob(PrinterJob job) {
    if (queue_.size() >= kMaxQueuedJobs) return;
    queue_.push_back(std::move(job));
    Advance(Now());
}

// Clearing also stops the current print without counting a page.
void Printer::ClearQueue() {
    queue_.clear();
    conditions_.printing = false;
    print_until_.reset();
}

std::vector<StoredJob> Printer::PrintedJobs() const {
    std::vector<StoredJob> jobs;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(config_.output_dir, ec)) {
        // Only meta files are read; each .prn path is derived from the meta name, and lines not
        // listed below are ignored, with a missing bytes line giving 0.
        if (e.path().extension() != ".meta") continue;
        const auto meta = ReadWholeFile(e.path(), 1u << 20);
        if (!meta) continue;
        StoredJob job;
        job.file = e.path();
        job.file.replace_extension(".prn");
        std::size_t pos = 0;
        while (pos < meta->size()) {
            auto end = meta->find('\n', pos);
            if (end == std::string::npos) end = meta->size();
            const std::string_view line(meta->data() + pos, end - pos);
            pos = end + 1;
            if (line.starts_with("name="))
                job.name = line.substr(5);
            else if (line.starts_with("owner="))
                job.owner = line.substr(6);
            else if (line.starts_with("kind="))
                job.kind = line.substr(5);
            else if (line.starts_with("bytes="))
                job.bytes = ParseNumber(line.substr(6)).value_or(0);
        }
        jobs.push_back(std::move(job));
    }
    // Sorting by path follows the zero-padded number prefix.
    std::sort(jobs.begin(), jobs.end(),
              [](const StoredJob& a, const StoredJob& b) { return a.file < b.file; });
    return jobs;
}

// ------------------------------------------------------------------ status

bool Printer::TakeIotReport() {
    // No counter means reports are unlimited. With a count of 2, two calls succeed, and the third
    // switches the fault to Silent and fails.
    if (!iot_reports_left_) return true;
    if (*iot_reports_left_ > 0) {
        --*iot_reports_left_;
        return true;
    }
    iot_reports_left_.reset();
    fault_ = Fault::Silent;
    Log("fault silent (during a machine check)");
    return false;
}

void Printer::SetEnvironment(std::string temperature, std::string humidity) {
    temperature_ = std::move(temperature);
    humidity_ = std::move(humidity);
}

StatusValues Printer::Status() const {
    // A job name is passed only while printing with a non-empty queue; otherwise the name is
    // empty.
    const std::string printing = conditions_.printing && !queue_.empty() ? queue_.front().name : "";
    return DeriveStatus(conditions_, DeviceValue("SERVICETAG"),
                        std::vector<PrinterJob>(queue_.begin(), queue_.end()), printing);
}

std::string Printer::StateName() const {
    if (!conditions_.powered) return "off";
    // The engine state outranks errors, so an offline printer reads offline even with an error;
    // when Ready, an error beats printing, which beats maintenance.
    switch (conditions_.engine) {
        case Engine::Offline:
            return "offline";
        case Engine::WarmingUp:
            return "warming-up";
        case Engine::PowerSaver:
            return "power-saver";
        case Engine::Ready:
            break;
    }
    if (HasStoppingError(conditions_)) return "error";
    if (conditions_.printing) return "printing";
    if (conditions_.maintenance) return "busy";
    return "ready";
}

void Printer::Log(std::string_view text, std::optional<std::uint64_t> at) {
    // Each entry starts with a time in milliseconds, either the given one or now.
    events_.push_back(std::to_string(at.value_or(Now())) + " " + std::string(text));
    while (events_.size() > kMaxEvents)
        events_.pop_front();
}

std::vector<std::string> Printer::Events() const {
    return {events_.begin(), events_.end()};
}

}  // namespace ov::printersim
