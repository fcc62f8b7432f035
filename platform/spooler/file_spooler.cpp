/*
 * Implements the file-backed spooler's side of SpoolerCore. Load reads the queue configuration and
 * caches it by the file's stat identity, and Store changes one queue through UpdateSpoolerConfig.
 * BeginJob draws an id from the shared "jobid" counter, publishes an exclusively locked record in
 * the active folder, then opens the port sink. That flock is what marks a job live across
 * processes: ListJobRecords deletes any record it can lock shared. FileJob ties sink and record
 * together, so finishing or aborting a job also unlinks its record; the file ends by choosing the
 * process-wide default spooler.
 */
#include "platform/spooler/file_spooler.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/paths/paths.h"
#include "platform/spooler/cups_spooler.h"
#include "platform/sys/default_instance.h"
#include "platform/sys/user.h"
#include "platform/text/text.h"

namespace ov::spool {

namespace {

// Ids stay within 31 bits. NextJobId wraps to 1 once the last id reaches this value, so 0 is never
// handed out, and ListJobRecords drops records whose id is 0.
constexpr std::uint32_t kMaxJobId = 0x7FFFFFFF;

// Repeats flock only when a signal interrupts it (EINTR). Any other failure, including EWOULDBLOCK
// under LOCK_NB, returns nonzero with errno left for the caller.
int LockRetrying(int fd, int op) {
    int rc;
    do {
        rc = ::flock(fd, op);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Loops over partial writes until every byte is written. A zero-byte write or any error other than
// EINTR gives false, so a short file is reported instead of accepted.
bool WriteAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until end of file or error, stopping once at least `limit` bytes are held. The result can
// pass the limit by up to one buffer: a limit of 32 may return up to 4096 bytes.
std::string ReadSmall(int fd, std::size_t limit) {
    std::string out;
    char buf[4096];
    while (out.size() < limit) {
        const ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// A record text holds one "key=value" per line; values lose their control characters.
std::string RecordValue(std::u16string_view s) {
    // Control characters, newline included, become blanks. A document name holding a newline
    // therefore cannot add a line that ParseJobRecord would read as another key.
    std::u16string clean(s);
    for (auto& c : clean)
        if (c < 0x20 || c == 0x7F) c = u' ';
    return text::ToUtf8(clean);
}

std::uint64_t NowUnixMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

// gethostname gets one byte less than the zeroed buffer, so even a truncated name stays
// terminated. A failure or an empty name gives an empty machine name; otherwise the name is given
// a leading double backslash.
std::u16string MachineName() {
    char host[256] = {};
    if (::gethostname(host, sizeof(host) - 1) != 0 || !host[0]) return {};
    return u"\\\\" + text::FromUtf8(host);
}

// The next job id, shared by all processes through the "jobid" file.
Result<std::uint32_t> NextJobId(const std::filesystem::path& folder) {
    const auto path = folder / "jobid";
    // The exclusive flock serialises every process taking an id, so the read, the increment and
    // the rewrite act as one step; close releases the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(sys::ErrorFromErrno(errno));
    if (LockRetrying(fd, LOCK_EX) != 0) {
        ::close(fd);
        return Fail(sys::ErrorFromErrno(errno));
    }
    // Digits are read up to the first non-digit, so an empty or garbled file counts as 0 and gives
    // id 1. Accumulation stops once past kMaxJobId, so the value cannot overflow.
    const std::string text = ReadSmall(fd, 32);
    std::uint64_t last = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        last = last * 10 + static_cast<std::uint64_t>(c - '0');
        if (last > kMaxJobId) break;
    }
    // A file holding "41" gives 42. A file holding "2147483647" reaches kMaxJobId and wraps to 1;
    // an id reused this way while still live is caught later by link failing with EEXIST.
    const std::uint32_t next = (last >= kMaxJobId) ? 1 : static_cast<std::uint32_t>(last + 1);
    const std::string out = std::to_string(next) + "\n";
    // Rewrites from offset 0 and then truncates to the new length. After a wrap, "2147483647\n"
    // becomes "1\n" with no trailing digits left behind.
    bool ok = ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, out) &&
              ::ftruncate(fd, static_cast<off_t>(out.size())) == 0;
    ::close(fd);
    if (!ok) return Fail(sys::kErrorWriteFault);
    return next;
}

// The entry of a job in the active folder, held locked while the job lives.
class JobRecord {
  public:
    // Takes ownership of the descriptor holding the record's exclusive flock; as long as it stays
    // open, other processes see the job as live.
    JobRecord(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    // Unlinks before closing, so the name disappears while still locked. Closing first would free
    // the lock while the name exists, and a new record of the same id linked there could then be
    // removed by this unlink.
    ~JobRecord() {
        ::unlink(path_.c_str());
        ::close(fd_);
    }
    // A copy would unlink and close the same file twice.
    JobRecord(const JobRecord&) = delete;
    JobRecord& operator=(const JobRecord&) = delete;

  private:
    int fd_;
    std::filesystem::path path_;
};

// Private error value telling BeginJob to draw another id instead of failing; BeginJob never
// returns it to its caller.
constexpr std::uint32_t kRecordTaken = 0xFFFF0001;  // the id is in use: take another

// Writes the record under a hidden temporary name built from id and pid, locks it, then hard-links
// it to "<id>.job". link never replaces an existing name, which is what makes an id claim
// exclusive across processes.
Result<std::unique_ptr<JobRecord>> CreateJobRecord(const std::filesystem::path& active,
                                                   const JobInfo1& job) {
    if (!paths::EnsureDir(active)) return Fail(sys::kErrorPathNotFound);
    const auto temp =
        active / ("." + std::to_string(job.job_id) + "." + std::to_string(::getpid()) + ".tmp");
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(sys::ErrorFromErrno(errno));
    std::string text;
    text += "id=" + std::to_string(job.job_id) + "\n";
    text += "printer=" + RecordValue(job.printer_name) + "\n";
    text += "user=" + RecordValue(job.user_name) + "\n";
    text += "machine=" + RecordValue(job.machine_name) + "\n";
    text += "document=" + RecordValue(job.document) + "\n";
    text += "datatype=" + RecordValue(job.datatype) + "\n";
    text += "status=" + std::to_string(job.status) + "\n";
    text += "submitted=" + std::to_string(job.submitted_unix_ms) + "\n";
    const auto path = active / (std::to_string(job.job_id) + ".job");
    // Locked before it gets its visible name, so a reader never takes a live
    // record for one left over.
    if (LockRetrying(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, text)) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(sys::kErrorWriteFault);
    }
    const int linked = ::link(temp.c_str(), path.c_str());
    // errno is saved before the unlink below, which may overwrite it.
    const int link_error = errno;
    ::unlink(temp.c_str());
    if (linked != 0) {
        ::close(fd);
        // EEXIST: the id is taken; ENOENT: a reader removed the temporary file
        // before it was locked. Either way another id will do.
        if (link_error == EEXIST || link_error == ENOENT) return Fail(kRecordTaken);
        return Fail(sys::ErrorFromErrno(link_error));
    }
    // The descriptor was opened on the temporary name, but after the link it is the same file as
    // "<id>.job", so the lock now guards the visible record.
    return std::make_unique<JobRecord>(fd, path);
}

// Lines without '=' are skipped and unknown keys ignored. Keys missing from the text leave their
// fields as JobInfo1 default-constructs them.
JobInfo1 ParseJobRecord(const std::string& text) {
    JobInfo1 job;
    std::size_t start = 0;
    while (start < text.size()) {
        auto nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        const std::string line = text.substr(start, nl - start);
        start = nl + 1;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        // Reads leading digits and stops once the value passes 2^48-1, so it cannot overflow:
        // "status=12x" gives 12, "status=" gives 0. The id and status keep only the low 32 bits.
        auto number = [&] {
            std::uint64_t v = 0;
            for (char c : value) {
                if (c < '0' || c > '9') break;
                v = v * 10 + static_cast<std::uint64_t>(c - '0');
                if (v > 0xFFFFFFFFFFFFull) break;
            }
            return v;
        };
        if (key == "id")
            job.job_id = static_cast<std::uint32_t>(number());
        else if (key == "printer")
            job.printer_name = text::FromUtf8(value);
        else if (key == "user")
            job.user_name = text::FromUtf8(value);
        else if (key == "machine")
            job.machine_name = text::FromUtf8(value);
        else if (key == "document")
            job.document = text::FromUtf8(value);
        else if (key == "datatype")
            job.datatype = text::FromUtf8(value);
        else if (key == "status")
            job.status = static_cast<std::uint32_t>(number());
        else if (key == "submitted")
            job.submitted_unix_ms = number();
    }
    return job;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    // The name must be strictly longer than the suffix, so a file named just ".job" is not taken
    // for a record.
    return s.size() > suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The live jobs of the active folder; records left by ended processes are removed.
std::vector<JobInfo1> ListJobRecords(const std::filesystem::path& active) {
    std::vector<JobInfo1> jobs;
    DIR* dir = ::opendir(active.c_str());
    // A missing active folder just means no job has been started yet, so the list is empty, not an
    // error.
    if (!dir) return jobs;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        const bool record = EndsWith(name, ".job");
        // Only record and temporary names are examined; others, "." and ".." among them, are
        // skipped.
        if (!record && !EndsWith(name, ".tmp")) continue;
        const auto path = active / name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // A file removed between readdir and open, because its job ended, is skipped.
        if (fd < 0) continue;
        // A shared non-blocking lock succeeds only when no process holds the writer's exclusive
        // lock.
        if (LockRetrying(fd, LOCK_SH | LOCK_NB) == 0) {
            // Nobody holds it: its process has ended. A temporary file is only
            // removed when it is old, as its writer may be about to lock it.
            struct stat st {};
            // A temporary file last changed 61 seconds ago is removed; one changed 60 or fewer
            // seconds ago is kept.
            const bool old = ::fstat(fd, &st) == 0 && st.st_mtime + 60 < ::time(nullptr);
            if (record || old) ::unlink(path.c_str());
            ::close(fd);
            continue;
        }
        if (record) {
            // flock is advisory, so the record can be read while its writer holds the lock. Its
            // text is complete because it was written before the link gave it this name.
            JobInfo1 job = ParseJobRecord(ReadSmall(fd, 64 * 1024));
            if (job.job_id != 0) jobs.push_back(std::move(job));
        }
        ::close(fd);
    }
    ::closedir(dir);
    return jobs;
}

// A job on its way: the connection to the port and the record that lists it.
class FileJob final : public detail::OpenJob {
  public:
    FileJob(std::unique_ptr<detail::JobSink> sink, std::unique_ptr<JobRecord> record)
        : sink_(std::move(sink)), record_(std::move(record)) {}
    // A job dropped without Finish still has its sink aborted and its record removed.
    ~FileJob() override { Abort(); }

    Status Write(const void* data, std::size_t size) override {
        // After Finish or Abort the sink is null, so further writes fail with kErrorInvalidHandle.
        if (!sink_) return Fail(kErrorInvalidHandle);
        return sink_->Write(data, size);
    }
    Status Finish() override {
        if (!sink_) return Fail(kErrorInvalidHandle);
        // The record is released even when delivery fails, so the job leaves the list whatever the
        // outcome; the sink's status is what the caller gets.
        Status s = sink_->Finish();
        sink_.reset();
        record_.reset();
        return s;
    }
    // Safe to call again: a second Abort finds both pointers null and does nothing.
    void Abort() override {
        if (sink_) sink_->Abort();
        sink_.reset();
        record_.reset();
    }

  private:
    std::unique_ptr<detail::JobSink> sink_;
    std::unique_ptr<JobRecord> record_;
};

}  // namespace

FileSpooler::FileSpooler(std::filesystem::path folder, FileSpoolerOptions options,
                         std::shared_ptr<net::Resolver> resolver)
    : folder_(std::move(folder)), options_(options), resolver_(std::move(resolver)) {}

FileSpooler::~FileSpooler() = default;

std::filesystem::path FileSpooler::Folder() const {
    return folder_.empty() ? paths::SpoolerDir() : folder_;
}

// The configuration is stat'ed on each call and read again only when its device, inode, size,
// mtime or ctime differ from the cached ones.
Result<detail::Snapshot> FileSpooler::Load() {
    const auto folder = Folder();
    const auto path = SpoolerConfigPath(folder);
    FileIdentity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = static_cast<std::uint64_t>(st.st_size);
        id.mtime_ns =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        id.ctime_ns =
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    } else if (errno != ENOENT) {
        return Fail(sys::ErrorFromErrno(errno));
    }
    std::lock_guard lock(cache_mutex_);
    // The path is compared as well, because Folder() can change between calls when the folder
    // follows the environment.
    if (cached_identity_ && *cached_identity_ == id && cached_path_ == path) return cached_;
    detail::Snapshot snap;
    if (id.exists) {
        // The identity was taken before this read. If the file changes in between, the cache keeps
        // the older identity, and the next Load reads the file again.
        auto config = LoadSpoolerConfig(folder);
        if (!config) return Fail(config.error());
        snap.queues = config->Queues();
        snap.ports = config->Ports();
    }
    cached_path_ = path;
    cached_identity_ = id;
    cached_ = snap;
    return snap;
}

Status FileSpooler::Store(const PrinterInfo2& queue) {
    return UpdateSpoolerConfig(Folder(), [&](SpoolerConfig& config) -> Status {
        // A queue removed from the file since it was loaded is reported as deleted, not added
        // back.
        if (!config.FindQueue(queue.printer_name)) return Fail(kErrorPrinterDeleted);
        return config.SetQueue(queue);
    });
}

// The answer is the same for every queue: the folder must be writable, and printers.conf must be
// writable or not exist yet.
bool FileSpooler::MayAdminister(const PrinterInfo2&) {
    const auto folder = Folder();
    if (::access(folder.c_str(), W_OK) != 0) return false;
    const auto path = SpoolerConfigPath(folder);
    return ::access(path.c_str(), W_OK) == 0 || errno == ENOENT;
}

Result<std::vector<JobInfo1>> FileSpooler::Jobs() {
    // Never fails: an unreadable active folder yields an empty list.
    return ListJobRecords(Folder() / "active");
}

Result<detail::BegunJob> FileSpooler::BeginJob(const PrinterInfo2& queue, const PortConfig& port,
                                               const DocInfo1& doc) {
    const auto folder = Folder();
    if (!paths::EnsureDir(folder)) return Fail(sys::kErrorPathNotFound);
    JobInfo1 info;
    info.printer_name = queue.printer_name;
    info.user_name = sys::GetUserNameW();
    info.machine_name = MachineName();
    info.document = text::FromAnsi(doc.document_name);
    info.datatype = u"RAW";
    info.status = kJobStatusPrinting;
    info.submitted_unix_ms = NowUnixMs();

    std::unique_ptr<JobRecord> record;
    // At most 16 ids are tried. Each draw advances the shared counter, so an id that is taken
    // costs one id, and 16 collisions in a row end in kErrorWriteFault.
    for (int attempt = 0; attempt < 16 && !record; ++attempt) {
        auto id = NextJobId(folder);
        if (!id) return Fail(id.error());
        info.job_id = *id;
        auto created = CreateJobRecord(folder / "active", info);
        if (created) {
            record = std::move(*created);
        } else if (created.error() != kRecordTaken) {
            return Fail(created.error());
        }
    }
    if (!record) return Fail(sys::kErrorWriteFault);

    net::Resolver& resolver = resolver_ ? *resolver_ : net::DefaultResolver();
    // The record already exists, so the job is listed while its port is being reached. If the
    // connection fails, destroying `record` removes the job's file.
    auto sink = detail::OpenJobSink(port, folder, info.job_id, resolver, options_.delivery);
    if (!sink) return Fail(sink.error());  // the record goes with `record`
    return detail::BegunJob{info.job_id,
                            std::make_unique<FileJob>(std::move(*sink), std::move(record))};
}

// ---------------------------------------------------------------------------

namespace {

sys::DefaultInstance<Spooler>& Holder() {
    // Heap-allocated and never deleted, so the holder is not destroyed during static destruction.
    // The factory gives a CupsSpooler when CupsSpoolerSelected returns options, else a FileSpooler
    // on the default folder.
    static auto* holder = new sys::DefaultInstance<Spooler>([] {
        // The file-backed spooler unless this user chose the CUPS server.
        if (auto cups = CupsSpoolerSelected())
            return std::shared_ptr<Spooler>(std::make_shared<CupsSpooler>(*cups));
        return std::shared_ptr<Spooler>(std::make_shared<FileSpooler>());
    });
    return *holder;
}

}  // namespace

Spooler& DefaultSpooler() {
    return Holder().Get();
}

void SetDefaultSpooler(std::shared_ptr<Spooler> spooler) {
    Holder().Set(std::move(spooler));
}

}  // namespace ov::spool
