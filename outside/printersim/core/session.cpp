/*
 * Parses one raw-port connection byte by byte, switching between a PJL line reader and a data mode
 * that scans for the universal exit, and appends query replies to the caller's output string. PJL
 * lines are tokenized, recorded into the open job and then executed against the Printer. A job
 * opens on "@PJL JOB", on "@PJL ENTER" or on the first byte that cannot start a PJL line. It fills
 * up to the printer's per-job limit and shared memory budget, and goes to Printer::Print on EOJ,
 * on a UEL ending implicit data, or on Finish. Machine checks queue timed status blocks in
 * pending_, which Advance releases once they fall due.
 */
#include "outside/printersim/core/session.h"

#include <algorithm>

#include "outside/printersim/core/reply.h"
#include "platform/clock/clock.h"

namespace ov::printersim {

namespace {

// Caps the queued machine-check replies; a check that would push pending_ beyond this is answered
// as unknown instead.
constexpr std::size_t kMaxPending = 1000;

// The FUNCTION values IWAIOTCHECK accepts, compared without regard to case.
constexpr std::string_view kMachineChecks[] = {
    "MAINMTR",      "FUSERMTR",     "FEEDROLL",     "REGICLUTCH",
    "DISPENCEMTRY", "DISPENCEMTRM", "DISPENCEMTRC", "DISPENCEMTRK",
};
// The only arguments IWATONERREFRESH accepts.
constexpr std::string_view kTonerColours[] = {"YELLOW", "MAGENTA", "CYAN", "BLACK"};
// Offset keys allowed with DIRECTION=PROCESS; the lateral list below is used for
// DIRECTION=LATERAL.
constexpr std::string_view kProcessOffsets[] = {"ADJY", "ADJM", "ADJC"};
constexpr std::string_view kLateralOffsets[] = {"ADJRY", "ADJRM", "ADJRC",
                                                "ADJLY", "ADJLM", "ADJLC"};

// Words separated by blanks; a double-quoted part may hold blanks.
std::vector<std::string_view> Tokenize(std::string_view line) {
    // The words are views into `line` and live only as long as its storage. Quotes stay in the
    // word, and an unclosed quote runs to the end of the line. For example, `@PJL SET A="x y"`
    // gives the three words `@PJL`, `SET` and `A="x y"`.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"') quoted = !quoted;
            ++i;
        }
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The text after the word `word` (a view into `line`).
std::string_view After(std::string_view line, std::string_view word) {
    // `word` must be a view into `line`, such as a word from Tokenize, because its offset is found
    // by pointer difference. For "@PJL DEFAULT X=1" and word "DEFAULT", end is 5 + 7 = 12, and the
    // rest " X=1" is trimmed to "X=1".
    const auto end = static_cast<std::size_t>(word.data() + word.size() - line.data());
    return Trim(line.substr(end));
}

// "NAME = VALUE" with optional blanks and quotes.
std::optional<KeyValue> Assignment(std::string_view text) {
    // Splits at the first '=', so the value may hold more '=' signs; an empty key gives nothing.
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const auto key = Trim(text.substr(0, eq));
    if (key.empty()) return std::nullopt;
    return KeyValue{key, Unquote(Trim(text.substr(eq + 1)))};
}

// The value of `key=` among the words, or nothing.
std::optional<std::string_view> WordValue(const std::vector<std::string_view>& words,
                                          std::size_t from, std::string_view key) {
    // Starts at `from` so the command words themselves are skipped; the first matching word wins,
    // and keys are compared without regard to case.
    for (std::size_t i = from; i < words.size(); ++i)
        if (auto kv = SplitKeyValue(words[i]); kv && EqualsNoCase(kv->key, key)) return kv->value;
    return std::nullopt;
}

// A registration offset: -9 to +9 as an 8-bit two's-complement number, "0xF7"
// to "0x09".
std::optional<std::string> RegistrationOffset(std::string_view v) {
    // Only four-character "0x.." forms get through; parsed values from 0x0A to 0xF6 are rejected.
    // The result is rewritten with upper-case digits, so "0xf7" becomes "0xF7".
    if (v.size() != 4 || v[0] != '0' || (v[1] != 'x' && v[1] != 'X')) return std::nullopt;
    auto n = ParseNumber(v);
    if (!n || (*n > 0x09 && *n < 0xF7)) return std::nullopt;
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(*n));
    return std::string(buf);
}

}  // namespace

// Keeps the printer's auth generation at creation, so authenticated() fails once the printer's
// generation moves on, until the panel password is given again.
PjlSession::PjlSession(Printer& printer)
    : printer_(printer), auth_generation_(printer.auth_generation()) {}

PjlSession::~PjlSession() {
    // A session destroyed with a job still open returns that job's reserved memory without
    // printing it; Finish is what prints it.
    if (job_) printer_.ReleaseJobMemory(job_->data.bytes.size());
}

bool PjlSession::authenticated() const {
    return authenticated_ && auth_generation_ == printer_.auth_generation();
}

// The loop checks `out` before each byte, so one line's reply can take `out` past out_limit. The
// caller must feed the unconsumed rest again later.
std::size_t PjlSession::Feed(std::string_view bytes, std::string& out, std::size_t out_limit) {
    // A printer that never answers reads and forgets everything.
    if (printer_.fault() == Fault::Silent) {
        if (!bytes.empty())
            printer_.Log("silent: " + std::to_string(bytes.size()) + " bytes read and ignored");
        return bytes.size();
    }
    std::size_t i = 0;
    for (; i < bytes.size() && out.size() < out_limit; ++i)
        OnByte(bytes[i], out);
    return i;
}

void PjlSession::OnByte(char b, std::string& out) {
    if (mode_ == Mode::Data) {
        OnDataByte(b);
        return;
    }
    // Bytes of a dropped line still go to the job. tail_ keeps only the last kUel.size() bytes, so
    // a UEL inside the skipped text ends the skip at once.
    if (overflow_) {
        // Skipping an over-long line up to its end or to a universal exit.
        RecordJobBytes(std::string_view(&b, 1));
        tail_.push_back(b);
        if (tail_.size() > kUel.size()) tail_.erase(0, tail_.size() - kUel.size());
        if (tail_ == kUel) {
            overflow_ = false;
            tail_.clear();
            OnUel();
        } else if (b == '\n') {
            overflow_ = false;
            tail_.clear();
        }
        return;
    }
    // Blanks and NULs between lines are recorded but start no line. Only ESC or '@' can begin a
    // line; any other first byte is treated as page data without PJL.
    if (line_.empty()) {
        if (b == '\r' || b == '\n' || b == ' ' || b == '\t' || b == '\0') {
            RecordJobBytes(std::string_view(&b, 1));
            return;
        }
        if (b == '\x1b' || b == '@') {
            line_.push_back(b);
            return;
        }
        StartData(std::string_view(&b, 1));
        return;
    }
    line_.push_back(b);
    // A line that starts with ESC is held while it is still a prefix of the UEL. A diverging
    // sequence such as ESC "E" goes to data mode together with the bytes read so far.
    if (line_.front() == '\x1b') {
        if (kUel.starts_with(line_)) {
            if (line_.size() == kUel.size()) {
                RecordJobBytes(line_);
                line_.clear();
                OnUel();
            }
            return;
        }
        // Another escape sequence: page description data without PJL.
        const std::string data = std::move(line_);
        line_.clear();
        StartData(data);
        return;
    }
    // The whole line, terminator included, goes to ProcessLine, which records it raw and trims it
    // for parsing.
    if (b == '\n') {
        const std::string line = std::move(line_);
        line_.clear();
        ProcessLine(line, out);
        return;
    }
    // Handles a UEL glued to a line without a newline, as in "@PJL EOJ" followed directly by ESC
    // "%-12345X": the line runs first, then the UEL is recorded on its own.
    if (line_.size() >= kUel.size() && std::string_view(line_).ends_with(kUel)) {
        const std::string line = line_.substr(0, line_.size() - kUel.size());
        line_.clear();
        ProcessLine(line, out);
        RecordJobBytes(kUel);
        OnUel();
        return;
    }
    // The kept tail is kUel.size() - 1 = 8 bytes, so a UEL that straddles the cut is still found
    // in overflow mode.
    if (line_.size() > kMaxLine) {
        RecordJobBytes(line_);
        tail_ = line_.substr(line_.size() - (kUel.size() - 1));
        line_.clear();
        overflow_ = true;
        printer_.Log("PJL line longer than " + std::to_string(kMaxLine) + " bytes dropped");
    }
}

// Leaves any job as it is: a job opened by "@PJL JOB" stays open until EOJ.
void PjlSession::OnUel() {
    // A universal exit in PJL mode only resets the line reader.
    line_.clear();
}

// Opens a raw job when none is open, so a file sent without PJL is still printed. The initial
// bytes are replayed through OnDataByte, so an escape prefix that diverged counts as data.
void PjlSession::StartData(std::string_view bytes) {
    if (!job_) OpenJob(false, "raw", "raw");
    mode_ = Mode::Data;
    uel_match_ = 0;
    for (char c : bytes)
        OnDataByte(c);
}

// Matches the UEL one byte at a time across calls. On a full match the reader returns to PJL mode;
// an explicit job keeps the UEL and stays open, while an implicit job is closed and printed.
void PjlSession::OnDataByte(char b) {
    if (b == kUel[uel_match_]) {
        if (++uel_match_ < kUel.size()) return;
        uel_match_ = 0;
        mode_ = Mode::Pjl;
        // A job opened by "@PJL JOB" goes on until "@PJL EOJ"; a job that is
        // only data ends here.
        if (job_ && job_->explicit_job)
            RecordJobBytes(kUel);
        else
            CloseJob();
        return;
    }
    auto data = [this](std::string_view bytes) {
        // data_bytes counts page data only, whereas bytes also holds the PJL lines.
        if (job_) job_->data.data_bytes += bytes.size();
        RecordJobBytes(bytes);
    };
    // A partial match that breaks is flushed as data first. If the breaking byte is ESC, a new
    // match starts: ESC "%" ESC "%-12345X" flushes the first two bytes and still ends data mode.
    if (uel_match_ > 0) {
        data(kUel.substr(0, uel_match_));
        uel_match_ = 0;
        if (b == kUel[0]) {
            uel_match_ = 1;
            return;
        }
    }
    data(std::string_view(&b, 1));
}

void PjlSession::OpenJob(bool explicit_job, std::string name, std::string kind) {
    // Replaces any current job, so callers close or check job_ before opening one.
    job_.emplace();
    job_->explicit_job = explicit_job;
    job_->data.name = std::move(name);
    job_->data.kind = std::move(kind);
}

void PjlSession::RecordJobBytes(std::string_view bytes) {
    if (!job_ || bytes.empty()) return;
    auto& d = job_->data;
    const std::size_t limit = printer_.config().max_job_bytes;
    // The room left is the limit minus what is held, clamped at zero. With a limit of 100, 90 held
    // and 30 incoming, 10 bytes are taken and the job is marked truncated.
    std::size_t take = std::min(bytes.size(), limit - std::min(limit, d.bytes.size()));
    // Many connections sending large jobs at once share one memory budget.
    if (take > 0 && !printer_.ReserveJobMemory(take)) take = 0;
    if (take < bytes.size()) d.truncated = true;
    d.bytes.append(bytes.substr(0, take));
}

void PjlSession::CloseJob() {
    if (!job_) return;
    // The job is moved out and job_ reset before printing. The memory size is read beforehand,
    // because the move gives its bytes to Print.
    auto job = std::move(*job_);
    job_.reset();
    const std::size_t held = job.data.bytes.size();
    printer_.Print(std::move(job.data));
    printer_.ReleaseJobMemory(held);
}

// Drops any partial line and prints an open job; queued machine-check replies stay in pending_.
void PjlSession::Finish() {
    line_.clear();
    CloseJob();
    mode_ = Mode::Pjl;
}

void PjlSession::ProcessLine(std::string_view raw, std::string& out) {
    std::string_view line = Trim(raw);
    const auto words = Tokenize(line);
    const bool pjl = !words.empty() && EqualsNoCase(words[0], "@PJL");
    const std::string command = pjl && words.size() > 1 ? UpperAscii(words[1]) : std::string();
    // JOB first closes any open job, so the JOB line itself is recorded into the new job. ENTER
    // opens an implicit job only when none is open, so the data that follows belongs to a "pjl"
    // job.
    if (command == "JOB") {
        CloseJob();
        OpenJob(true, "job", "pjl");
        if (auto name = WordValue(words, 2, "NAME")) {
            job_->data.name = std::string(*name);
            job_->has_name = true;
        }
    } else if (command == "ENTER" && !job_) {
        OpenJob(false, "job", "pjl");
    }
    // Every line is recorded raw, but only "@PJL" lines are kept in the job's PJL list and
    // executed.
    RecordJobBytes(raw);
    if (job_ && pjl) job_->data.pjl.emplace_back(line);
    if (pjl) Execute(line, out);
}

void PjlSession::Reply(std::string_view echo, std::string_view body, std::string& out) const {
    // While the printer has the Unknown fault, every reply becomes an unknown reply.
    if (printer_.fault() == Fault::Unknown)
        out += UnknownReply(echo);
    else
        out += ReplyBlock(echo, body);
}

void PjlSession::Unknown(std::string_view echo, std::string& out) const {
    out += UnknownReply(echo);
}

bool PjlSession::ChangesAllowed(std::string_view line) {
    // Changes are allowed while the panel is unlocked or this session's auth is still current. In
    // PanelAuth::Printer mode, auth given on any session for this printer also counts.
    if (!printer_.panel_locked() || authenticated()) return true;
    if (printer_.panel_auth() == PanelAuth::Printer && printer_.printer_authenticated())
        return true;
    printer_.Log("refused, panel locked: " + std::string(line));
    return false;
}

void PjlSession::Execute(std::string_view line, std::string& out) {
    const auto words = Tokenize(line);
    if (words.size() < 2) return;  // "@PJL" alone does nothing
    const std::string cmd = UpperAscii(words[1]);
    // rest is the text after the command word, used for "KEY=VALUE" forms; arg is the third word
    // alone.
    const auto rest = After(line, words[1]);
    const std::string_view arg = words.size() > 2 ? words[2] : std::string_view();

    if (cmd == "INFO") {
        const auto body =
            arg.empty() || printer_.AnswersUnknown(arg) ? std::nullopt : printer_.Info(arg);
        if (!body) return Unknown(line, out);
        // A multi-line INFO answer is joined with CRLF into one reply body.
        std::string joined;
        for (std::size_t i = 0; i < body->size(); ++i) {
            if (i) joined += "\r\n";
            joined += (*body)[i];
        }
        return Reply(line, joined, out);
    }
    if (cmd == "DINQUIRE" || cmd == "INQUIRE") {
        const auto value =
            arg.empty() || printer_.AnswersUnknown(arg) ? std::nullopt : printer_.Inquire(arg);
        if (!value) return Unknown(line, out);
        return Reply(line, *value, out);
    }
    if (cmd == "IWAPWD") {
        // Only the key PNLENCRYPTPWD is checked; success also takes the printer's current
        // generation, so later checks pass until it changes.
        const auto kv = Assignment(rest);
        const bool ok =
            kv && EqualsNoCase(kv->key, "PNLENCRYPTPWD") && printer_.PasswordMatches(kv->value);
        if (ok) {
            authenticated_ = true;
            auth_generation_ = printer_.auth_generation();
            if (printer_.panel_auth() == PanelAuth::Printer)
                printer_.set_printer_authenticated(true);
        }
        printer_.Log(ok ? "panel password accepted" : "panel password refused");
        return Reply(line, ok ? "RESULT=OK" : "RESULT=NG", out);
    }
    // These only annotate an open job and never reply. A DNAME comment names the job only if no
    // name is set yet, while JOBNAME always overrides; USERNAME may come from SET or from the JOB
    // line.
    if (cmd == "SET" || cmd == "COMMENT" || cmd == "JOB") {
        if (!job_) return;
        // The job's name and owner, as drivers and pages write them.
        const auto kv = cmd == "COMMENT" ? Assignment(rest) : std::optional<KeyValue>();
        if (kv && EqualsNoCase(kv->key, "DNAME") && !job_->has_name) {
            job_->data.name = std::string(kv->value);
            job_->has_name = true;
        }
        if (cmd == "SET") {
            if (auto a = Assignment(rest)) {
                if (EqualsNoCase(a->key, "JOBNAME")) {
                    job_->data.name = std::string(a->value);
                    job_->has_name = true;
                } else if (EqualsNoCase(a->key, "USERNAME")) {
                    job_->data.owner = std::string(a->value);
                }
            }
        }
        if (cmd == "JOB")
            if (auto user = WordValue(words, 2, "USERNAME")) job_->data.owner = std::string(*user);
        return;
    }
    if (cmd == "EOJ") {
        // An EOJ for an implicit job is ignored; that job ends at the next UEL or at Finish.
        if (job_ && job_->explicit_job) CloseJob();
        return;
    }
    if (cmd == "ENTER") {
        // LANGUAGE is not examined; ProcessLine has already opened a job if none was open.
        mode_ = Mode::Data;
        uel_match_ = 0;
        return;
    }
    if (cmd == "REPORTPRINT") {
        // Reports are printed whatever the panel lock says.
        printer_.PrintReport(arg);
        return;
    }

    // Everything below changes the printer or runs one of its functions.
    static constexpr std::string_view kGuarded[] = {
        "DEFAULT",           "IWACLOCKSETTING", "IWASETTCPIP",    "NVMINIT",     "REGIADJUSTMENT",
        "IWACLEANDEVELOPER", "IWATONERREFRESH", "IWADRUMREFRESH", "IWAIOTCHECK", "REBOOT",
    };
    // Commands not handled above and not in the guarded list are logged and dropped with no reply.
    if (std::find(std::begin(kGuarded), std::end(kGuarded), cmd) == std::end(kGuarded)) {
        printer_.Log("unknown command ignored: " + std::string(line.substr(0, 200)));
        return;
    }
    // While the panel is locked, guarded commands are only logged and get no reply.
    if (!ChangesAllowed(line)) return;

    if (cmd == "DEFAULT") {
        const auto kv = Assignment(rest);
        // A key the printer refuses is logged apart from keys that are unknown or fail to set.
        if (kv && printer_.Refuses(kv->key)) {
            printer_.Log("kept its value, refused: " + std::string(line));
        } else if (!kv || printer_.AnswersUnknown(kv->key) ||
                   !printer_.SetDefault(kv->key, kv->value)) {
            printer_.Log("ignored: " + std::string(line));
        }
    } else if (cmd == "IWACLOCKSETTING") {
        // One malformed word empties the field list, so SetClock receives nothing at all rather
        // than a partial set.
        std::vector<KeyValue> fields;
        for (std::size_t i = 2; i < words.size(); ++i) {
            auto kv = SplitKeyValue(words[i]);
            if (!kv) {
                fields.clear();
                break;
            }
            fields.push_back(*kv);
        }
        if (!printer_.SetClock(fields)) printer_.Log("ignored: " + std::string(line));
    } else if (cmd == "IWASETTCPIP") {
        // Each word is applied on its own; a bad word does not stop the others.
        for (std::size_t i = 2; i < words.size(); ++i) {
            auto kv = SplitKeyValue(words[i]);
            if (kv && printer_.Refuses(kv->key))
                printer_.Log("kept its value, refused: IWASETTCPIP " + std::string(words[i]));
            else if (!kv || !printer_.SetTcpIp(kv->key, kv->value))
                printer_.Log("ignored: " + std::string(words[i]));
        }
    } else if (cmd == "NVMINIT") {
        if (!printer_.NvmInit(arg)) printer_.Log("ignored: " + std::string(line));
    } else if (cmd == "REBOOT") {
        printer_.Reboot();
    } else if (cmd == "REGIADJUSTMENT") {
        // DIRECTION must be PROCESS or LATERAL, and that word is skipped in the loop. Offsets set
        // nothing: "DIRECTION=PROCESS ADJY=0xf7" only logs "REGIADJUSTMENT PROCESS ADJY=0xF7".
        // LATERAL with no offsets starts an automatic-correction maintenance, while PROCESS with
        // no offsets is ignored.
        const auto direction = WordValue(words, 2, "DIRECTION");
        const bool process = direction && EqualsNoCase(*direction, "PROCESS");
        const bool lateral = direction && EqualsNoCase(*direction, "LATERAL");
        std::string offsets;
        bool valid = process || lateral;
        std::size_t count = 0;
        for (std::size_t i = 2; valid && i < words.size(); ++i) {
            auto kv = SplitKeyValue(words[i]);
            if (!kv)
                valid = false;
            else if (EqualsNoCase(kv->key, "DIRECTION"))
                continue;
            else {
                const auto& names = process ? std::span<const std::string_view>(kProcessOffsets)
                                            : std::span<const std::string_view>(kLateralOffsets);
                const bool known = std::any_of(names.begin(), names.end(),
                                               [&](auto n) { return EqualsNoCase(n, kv->key); });
                const auto v = RegistrationOffset(kv->value);
                if (!known || !v)
                    valid = false;
                else
                    offsets += " " + UpperAscii(kv->key) + "=" + *v, ++count;
            }
        }
        if (!valid)
            printer_.Log("ignored: " + std::string(line));
        else if (count == 0 && lateral)
            printer_.StartMaintenance("REGIADJUSTMENT automatic correction",
                                      printer_.config().maintenance_ms);
        else if (count > 0)
            printer_.Log(std::string("REGIADJUSTMENT ") + (process ? "PROCESS" : "LATERAL") +
                         offsets);
        else
            printer_.Log("ignored: " + std::string(line));
    } else if (cmd == "IWACLEANDEVELOPER") {
        printer_.StartMaintenance("IWACLEANDEVELOPER", printer_.config().maintenance_ms);
    } else if (cmd == "IWATONERREFRESH") {
        const bool known = std::any_of(std::begin(kTonerColours), std::end(kTonerColours),
                                       [&](auto c) { return EqualsNoCase(c, arg); });
        if (known)
            printer_.StartMaintenance("IWATONERREFRESH " + UpperAscii(arg),
                                      printer_.config().maintenance_ms);
        else
            printer_.Log("ignored: " + std::string(line));
    } else if (cmd == "IWADRUMREFRESH") {
        printer_.StartMaintenance("IWADRUMREFRESH", printer_.config().maintenance_ms);
    } else if (cmd == "IWAIOTCHECK") {
        const auto function = WordValue(words, 2, "FUNCTION");
        // A missing FUNCTION becomes an empty string, which no known check matches.
        StartMachineCheck(line, function.value_or(""), out);
    }
}

void PjlSession::StartMachineCheck(std::string_view echo, std::string_view function,
                                   std::string& out) {
    const bool known = std::any_of(std::begin(kMachineChecks), std::end(kMachineChecks),
                                   [&](auto f) { return EqualsNoCase(f, function); });
    const auto& cfg = printer_.config();
    // The bound is checked before anything is queued, so pending_ never exceeds kMaxPending.
    if (!known || pending_.size() + cfg.iot_steps > kMaxPending) return Unknown(echo, out);
    // A non-zero answer ends the check at once (1 to 7: the check failed).
    if (printer_.iot_answer() != 0) return Reply(echo, std::to_string(printer_.iot_answer()), out);
    Reply(echo, "0", out);
    const std::string name = UpperAscii(function);
    printer_.StartMaintenance("IWAIOTCHECK FUNCTION=" + name, cfg.iot_steps * cfg.iot_step_ms);
    const auto now = SystemClock().NowMs();
    // With 3 steps of 1000 ms, blocks fall due at now+1000, +2000 and +3000; the last reports
    // DIAGSTATUS=1, the earlier ones 6.
    for (std::uint32_t step = 1; step <= cfg.iot_steps; ++step) {
        const bool last = step == cfg.iot_steps;
        const std::vector<std::string> body = {last ? "DIAGSTATUS=1" : "DIAGSTATUS=6",
                                               "FUNCTION=" + name};
        pending_.push_back({now + std::uint64_t(step) * cfg.iot_step_ms,
                            ReplyBlock("@PJL USTATUS IWADIAG", body)});
    }
}

void PjlSession::Advance(std::uint64_t now, std::string& out) {
    std::size_t done = 0;
    // Walks from the front and stops at the first entry not yet due. Every due entry is consumed
    // whatever is sent: under Silent it is dropped, and otherwise it is sent only when
    // TakeIotReport returns true.
    while (done < pending_.size() && pending_[done].due <= now) {
        if (printer_.fault() == Fault::Unknown)
            out += UnknownReply("@PJL USTATUS IWADIAG");
        else if (printer_.fault() != Fault::Silent && printer_.TakeIotReport())
            out += pending_[done].text;
        ++done;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
}

std::optional<std::uint64_t> PjlSession::NextDeadline() const {
    // Reports the front entry's due time, the entry that Advance checks first.
    if (pending_.empty()) return std::nullopt;
    return pending_.front().due;
}

}  // namespace ov::printersim
