/*
 * Implements SpoolerCore entirely in memory, with queues, ports, jobs and injected failures that
 * its own methods set up, inspect or make fail. All of it sits in one State behind a single mutex,
 * and each open Job holds a shared_ptr to that State, so a job can record its end even after the
 * spooler is destroyed. Queue edits call CheckForChanges once the lock is released. No polling is
 * requested. Queue and port names are compared case-insensitively throughout.
 */
#include "platform/spooler/memory_spooler.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "platform/clock/clock.h"
#include "platform/sys/user.h"
#include "platform/text/text.h"

namespace ov::spool {

// Each member is read or changed only while `mutex` is held.
struct MemorySpooler::State {
    mutable std::mutex mutex;
    std::vector<PrinterInfo2> queues;
    std::vector<PortConfig> ports;
    // Names of queues for which MayAdminister answers false.
    std::vector<std::u16string> denied;
    // Error returned by InjectedFailure for each call; a call absent from the map gives 0.
    std::map<SpoolerCall, std::uint32_t> failures;
    // BeginJob fails with the paired error for a port of that name.
    std::vector<std::pair<std::u16string, std::uint32_t>> port_failures;
    std::vector<JobInfo1> jobs;
    // Finished jobs with their bytes, in the order they finished.
    std::vector<PrintedJob> printed;
    // Every queue passed to Store, in call order.
    std::vector<PrinterInfo2> set_calls;
    // Shared by AddJob and BeginJob, so ids never repeat within one spooler; the first is 1.
    std::uint32_t next_job_id = 1;

    // Caller holds the mutex. Returns the first queue whose name matches regardless of case, or
    // null.
    PrinterInfo2* FindQueue(std::u16string_view name) {
        for (auto& q : queues)
            if (text::EqualsIgnoreCase(q.printer_name, name)) return &q;
        return nullptr;
    }
    // Caller holds the mutex; an unknown id changes nothing.
    void RemoveJob(std::uint32_t id) {
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                                  [&](const JobInfo1& j) { return j.job_id == id; }),
                   jobs.end());
    }
};

class MemorySpooler::Job final : public detail::OpenJob {
  public:
    Job(std::shared_ptr<State> state, PrintedJob printed)
        : state_(std::move(state)), printed_(std::move(printed)) {}
    ~Job() override { Abort(); }

    // Bytes gather in this job's own PrintedJob, not in the shared State, so no lock is taken;
    // PrintedJobs shows them only after Finish.
    Status Write(const void* data, std::size_t size) override {
        printed_.data.append(static_cast<const char*>(data), size);
        return Status::Ok();
    }
    Status Finish() override {
        std::lock_guard lock(state_->mutex);
        // A second Finish, or a Finish after Abort, fails with kErrorInvalidHandle.
        if (done_) return Fail(kErrorInvalidHandle);
        done_ = true;
        // The job leaves the job list, and a copy of it with its data joins the printed list.
        state_->RemoveJob(printed_.id);
        state_->printed.push_back(printed_);
        return Status::Ok();
    }
    // Drops the job from the list without recording it as printed. The destructor calls it, so an
    // unfinished job simply disappears.
    void Abort() override {
        std::lock_guard lock(state_->mutex);
        if (done_) return;
        done_ = true;
        state_->RemoveJob(printed_.id);
    }

  private:
    std::shared_ptr<State> state_;
    PrintedJob printed_;
    bool done_ = false;
};

MemorySpooler::MemorySpooler() : state_(std::make_shared<State>()) {}
MemorySpooler::~MemorySpooler() = default;

void MemorySpooler::AddQueue(PrinterInfo2 queue) {
    {
        std::lock_guard lock(state_->mutex);
        // The job count is zeroed because Queue computes it from the job list. A queue whose name
        // matches an existing one replaces it in place.
        queue.jobs = 0;
        if (auto* q = state_->FindQueue(queue.printer_name)) {
            *q = std::move(queue);
        } else {
            state_->queues.push_back(std::move(queue));
        }
    }
    // Runs once the lock is released, so anything it calls can take the State mutex again.
    CheckForChanges();
}

bool MemorySpooler::UpdateQueue(const PrinterInfo2& queue) {
    {
        std::lock_guard lock(state_->mutex);
        auto* q = state_->FindQueue(queue.printer_name);
        if (!q) return false;
        // The stored spelling of the name is kept, so an update naming the queue in other case
        // does not rename it. An unknown name returns false without a change check.
        const std::u16string name = q->printer_name;
        *q = queue;
        q->printer_name = name;
        q->jobs = 0;
    }
    CheckForChanges();
    return true;
}

bool MemorySpooler::RemoveQueue(std::u16string_view name) {
    {
        std::lock_guard lock(state_->mutex);
        auto it = std::find_if(state_->queues.begin(), state_->queues.end(), [&](const auto& q) {
            return text::EqualsIgnoreCase(q.printer_name, name);
        });
        if (it == state_->queues.end()) return false;
        // Jobs listed for the removed queue stay in the job list.
        state_->queues.erase(it);
    }
    CheckForChanges();
    return true;
}

std::optional<PrinterInfo2> MemorySpooler::Queue(std::u16string_view name) const {
    std::lock_guard lock(state_->mutex);
    auto* q = state_->FindQueue(name);
    if (!q) return std::nullopt;
    PrinterInfo2 info = *q;
    // The count is taken from the live job list, matching the queue name regardless of case.
    info.jobs = static_cast<std::uint32_t>(
        std::count_if(state_->jobs.begin(), state_->jobs.end(), [&](const JobInfo1& j) {
            return text::EqualsIgnoreCase(j.printer_name, info.printer_name);
        }));
    return info;
}

void MemorySpooler::AddTcpPort(std::u16string name, std::u16string address) {
    PortConfig p;
    p.name = std::move(name);
    p.transport = PortTransport::kTcp;
    p.host = std::move(address);
    AddPort(std::move(p));
}

void MemorySpooler::AddLocalPort(std::u16string name, std::u16string monitor) {
    PortConfig p;
    p.name = std::move(name);
    p.transport = PortTransport::kLocal;
    p.monitor = std::move(monitor);
    AddPort(std::move(p));
}

void MemorySpooler::AddPort(PortConfig port) {
    std::lock_guard lock(state_->mutex);
    // A port whose name matches is replaced in its place, keeping the order. Port changes trigger
    // no change check.
    for (auto& p : state_->ports) {
        if (text::EqualsIgnoreCase(p.name, port.name)) {
            p = std::move(port);
            return;
        }
    }
    state_->ports.push_back(std::move(port));
}

bool MemorySpooler::RemovePort(std::u16string_view name) {
    std::lock_guard lock(state_->mutex);
    auto it = std::find_if(state_->ports.begin(), state_->ports.end(),
                           [&](const auto& p) { return text::EqualsIgnoreCase(p.name, name); });
    if (it == state_->ports.end()) return false;
    state_->ports.erase(it);
    return true;
}

void MemorySpooler::DenyAdministration(std::u16string_view queue, bool deny) {
    std::lock_guard lock(state_->mutex);
    auto& d = state_->denied;
    // Existing entries are removed first, so repeated denials keep one entry, and deny=false only
    // clears it.
    d.erase(std::remove_if(d.begin(), d.end(),
                           [&](const auto& n) { return text::EqualsIgnoreCase(n, queue); }),
            d.end());
    if (deny) d.emplace_back(queue);
}

void MemorySpooler::FailCall(SpoolerCall call, std::uint32_t error) {
    std::lock_guard lock(state_->mutex);
    // Error 0 removes the injected failure for that call.
    if (error) {
        state_->failures[call] = error;
    } else {
        state_->failures.erase(call);
    }
}

void MemorySpooler::FailPort(std::u16string_view port, std::uint32_t error) {
    std::lock_guard lock(state_->mutex);
    auto& f = state_->port_failures;
    f.erase(std::remove_if(f.begin(), f.end(),
                           [&](const auto& e) { return text::EqualsIgnoreCase(e.first, port); }),
            f.end());
    // Error 0 only clears the port's failure.
    if (error) f.emplace_back(std::u16string(port), error);
}

std::uint32_t MemorySpooler::AddJob(std::u16string_view queue, JobInfo1 job) {
    std::lock_guard lock(state_->mutex);
    // Takes the next shared id and overwrites the printer name with `queue`. Whether that queue
    // exists is not checked.
    job.job_id = state_->next_job_id++;
    job.printer_name = std::u16string(queue);
    state_->jobs.push_back(std::move(job));
    return state_->jobs.back().job_id;
}

bool MemorySpooler::RemoveJob(std::uint32_t id) {
    std::lock_guard lock(state_->mutex);
    const auto before = state_->jobs.size();
    state_->RemoveJob(id);
    // True only when a job with that id was removed.
    return state_->jobs.size() != before;
}

std::vector<MemorySpooler::PrintedJob> MemorySpooler::PrintedJobs() const {
    std::lock_guard lock(state_->mutex);
    return state_->printed;
}

std::vector<PrinterInfo2> MemorySpooler::SetPrinterCalls() const {
    std::lock_guard lock(state_->mutex);
    return state_->set_calls;
}

Result<detail::Snapshot> MemorySpooler::Load() {
    std::lock_guard lock(state_->mutex);
    // Copies under the lock, so the caller gets a consistent pair of lists.
    return detail::Snapshot{state_->queues, state_->ports};
}

Status MemorySpooler::Store(const PrinterInfo2& queue) {
    std::lock_guard lock(state_->mutex);
    auto* q = state_->FindQueue(queue.printer_name);
    if (!q) return Fail(kErrorPrinterDeleted);
    *q = queue;
    state_->set_calls.push_back(queue);
    return Status::Ok();
}

bool MemorySpooler::MayAdminister(const PrinterInfo2& queue) {
    std::lock_guard lock(state_->mutex);
    for (const auto& n : state_->denied)
        if (text::EqualsIgnoreCase(n, queue.printer_name)) return false;
    return true;
}

Result<std::vector<JobInfo1>> MemorySpooler::Jobs() {
    std::lock_guard lock(state_->mutex);
    return state_->jobs;
}

Result<detail::BegunJob> MemorySpooler::BeginJob(const PrinterInfo2& queue, const PortConfig& port,
                                                 const DocInfo1& doc) {
    std::lock_guard lock(state_->mutex);
    // Port failures are checked first, so a failing port creates no job and uses no id.
    for (const auto& [name, error] : state_->port_failures)
        if (text::EqualsIgnoreCase(name, port.name)) return Fail(error);
    JobInfo1 info;
    info.job_id = state_->next_job_id++;
    info.printer_name = queue.printer_name;
    info.user_name = sys::GetUserNameW();
    info.document = text::FromAnsi(doc.document_name);
    info.datatype = u"RAW";
    info.status = kJobStatusPrinting;
    info.submitted_unix_ms =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    // The job is listed with printing status as soon as it begins; its machine name is left unset.
    state_->jobs.push_back(info);

    PrintedJob printed;
    printed.id = info.job_id;
    printed.printer_name = queue.printer_name;
    printed.port_name = port.name;
    printed.document_name = doc.document_name;
    printed.datatype = doc.datatype;
    return detail::BegunJob{info.job_id, std::make_unique<Job>(state_, std::move(printed))};
}

std::uint32_t MemorySpooler::InjectedFailure(SpoolerCall call) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->failures.find(call);
    // 0 means no failure is injected for that call.
    return it == state_->failures.end() ? 0 : it->second;
}

std::uint32_t MemorySpooler::PollIntervalMs() const {
    // Asks for no polling; changes are announced by the queue editing methods through
    // CheckForChanges.
    return kInfinite;
}

}  // namespace ov::spool
