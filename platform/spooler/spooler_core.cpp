/*
 * Serves spooler-style calls for queues, ports, jobs and change notifications from the Snapshot
 * that each call gets from Load. Open printer handles and change handles are shared_ptr objects in
 * two maps guarded by mutex_. The code copies what it needs out of the maps and releases mutex_
 * before it locks an object's own mutex. A printer handle holds at most one job: StartDocPrinterA
 * starts it, WritePrinter feeds it, and EndDocPrinter finishes it, while closing the handle aborts
 * it. Change handles keep the queue state they last saw; CheckForChanges compares that state with
 * a fresh snapshot and wakes the threads waiting in WaitForPrinterChange.
 */
#include "platform/spooler/spooler_core.h"

#include <algorithm>
#include <atomic>

#include "platform/clock/clock.h"
#include "platform/text/text.h"

namespace ov::spool::detail {

namespace {

// Starts at 1, and printer handles and change handles draw from the same counter, so no two
// handles of either kind share a value.
std::uint64_t NextHandleValue() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

bool HasControl(std::u16string_view s) {
    for (char16_t c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// The state of a queue as notifications compare it.
PrinterInfo2 Comparable(PrinterInfo2 q) {
    // Job counts change with every job. Zeroing them keeps a job that starts or ends from being
    // reported as a SetPrinter change.
    q.jobs = 0;
    return q;
}

}  // namespace

// Returns a pointer into this snapshot's queues, valid only while the snapshot lives, for the
// first case-insensitive match.
const PrinterInfo2* Snapshot::FindQueue(std::u16string_view name) const {
    for (const auto& q : queues)
        if (text::EqualsIgnoreCase(q.printer_name, name)) return &q;
    return nullptr;
}

// Returns a pointer into this snapshot's ports, valid only while the snapshot lives, for the first
// case-insensitive match.
const PortConfig* Snapshot::FindPort(std::u16string_view name) const {
    for (const auto& p : ports)
        if (text::EqualsIgnoreCase(p.name, name)) return &p;
    return nullptr;
}

// One open handle: a queue, or, with xcv set, a port opened through kXcvPortPrefix. It is shared
// so that a call that found it can finish after ClosePrinter has removed it from printers_.
struct SpoolerCore::PrinterObject {
    bool xcv = false;
    std::u16string name;  // the queue or port name as the spooler holds it
    std::uint32_t access = 0;

    std::mutex job_mutex;  // guards the fields below; held while a job call runs
    std::unique_ptr<OpenJob> job;
    // Once set, every later WritePrinter fails with this error, and EndDocPrinter aborts the job
    // instead of finishing it.
    std::uint32_t job_error = 0;  // first failure of the job's writes
};

// State of one change handle. seen is the queue as last compared, and pending collects filter bits
// until FindNextPrinterChangeNotification takes them.
struct SpoolerCore::Notification {
    std::u16string queue;
    std::uint32_t filter = 0;

    std::mutex mutex;  // guards the fields below
    std::condition_variable cv;
    PrinterInfo2 seen;
    std::uint32_t pending = 0;
    int missing = 0;  // consecutive checks that did not find the queue
    bool deleted = false;
    bool closed = false;
    int waiters = 0;  // threads in WaitForPrinterChange
};

// Takes both maps out under mutex_ and works on them after releasing it. Jobs still open are
// aborted. Notifications are marked closed and their waiters woken, so those waiters return
// kFailed.
SpoolerCore::~SpoolerCore() {
    std::map<std::uint64_t, std::shared_ptr<PrinterObject>> printers;
    std::map<std::uint64_t, std::shared_ptr<Notification>> notifications;
    {
        std::lock_guard lock(mutex_);
        printers.swap(printers_);
        notifications.swap(notifications_);
    }
    for (auto& [id, p] : printers) {
        std::lock_guard lock(p->job_mutex);
        if (p->job) p->job->Abort();
        p->job.reset();
    }
    for (auto& [id, n] : notifications) {
        std::lock_guard lock(n->mutex);
        n->closed = true;
        n->cv.notify_all();
    }
}

// Returns a shared reference, so the object outlives its map entry while a call uses it.
std::shared_ptr<SpoolerCore::PrinterObject> SpoolerCore::FindPrinter(PrinterHandle h) const {
    std::lock_guard lock(mutex_);
    auto it = printers_.find(h.value);
    return it == printers_.end() ? nullptr : it->second;
}

std::shared_ptr<SpoolerCore::Notification> SpoolerCore::FindNotification(ChangeHandle h) const {
    std::lock_guard lock(mutex_);
    auto it = notifications_.find(h.value);
    return it == notifications_.end() ? nullptr : it->second;
}

int SpoolerCore::OpenPrinterHandles() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(printers_.size());
}

SpoolerCore::ChangeNotificationCounts SpoolerCore::ChangeNotifications() const {
    // Copies the list under mutex_ and then locks each notification on its own, never holding
    // mutex_ at the same time; CheckForChanges follows the same order.
    std::vector<std::shared_ptr<Notification>> list;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, n] : notifications_)
            list.push_back(n);
    }
    ChangeNotificationCounts counts;
    for (const auto& n : list) {
        std::lock_guard lock(n->mutex);
        if (n->closed) continue;
        ++counts.open;
        counts.waiting += n->waiters;
    }
    counts.collected = changes_collected_.load();
    return counts;
}

Result<std::uint32_t> SpoolerCore::JobCount(std::u16string_view queue) {
    auto jobs = Jobs();
    if (!jobs) return Fail(jobs.error());
    // Counts the jobs whose printer name matches the queue, ignoring case.
    return static_cast<std::uint32_t>(std::count_if(jobs->begin(), jobs->end(), [&](const auto& j) {
        return text::EqualsIgnoreCase(j.printer_name, queue);
    }));
}

Result<std::vector<PrinterInfo2>> SpoolerCore::EnumPrintersW(std::uint32_t flags) {
    if (auto e = InjectedFailure(SpoolerCall::kEnumPrinters)) return Fail(e);
    std::vector<PrinterInfo2> out;
    // Flags that ask for neither local nor named printers get an empty list, not an error.
    if (!(flags & (kPrinterEnumLocal | kPrinterEnumName))) return out;
    auto snap = Load();
    if (!snap) return Fail(snap.error());
    auto jobs = Jobs();
    for (auto q : snap->queues) {
        // When the job list cannot be read, each queue keeps the job count its snapshot holds, and
        // the call still succeeds.
        if (jobs) {
            q.jobs = static_cast<std::uint32_t>(
                std::count_if(jobs->begin(), jobs->end(), [&](const auto& j) {
                    return text::EqualsIgnoreCase(j.printer_name, q.printer_name);
                }));
        }
        out.push_back(std::move(q));
    }
    return out;
}

Result<PrinterHandle> SpoolerCore::OpenPrinterW(std::u16string_view name, std::uint32_t access) {
    if (auto e = InjectedFailure(SpoolerCall::kOpenPrinter)) return Fail(e);
    if (name.empty()) return Fail(kErrorInvalidPrinterName);
    auto snap = Load();
    if (!snap) return Fail(snap.error());
    auto object = std::make_shared<PrinterObject>();
    // A request of 0 means use access. The stored value decides later whether SetPrinterW may
    // change the queue.
    object->access = access == 0 ? kPrinterAccessUse : access;
    // A name that starts with kXcvPortPrefix (ASCII case ignored) opens the port named by the rest
    // of it, with no administer check.
    if (text::StartsWithIgnoreAsciiCase(name, kXcvPortPrefix)) {
        const auto* port = snap->FindPort(name.substr(kXcvPortPrefix.size()));
        if (!port) return Fail(kErrorInvalidPrinterName);
        object->xcv = true;
        object->name = port->name;
    } else {
        const auto* queue = snap->FindQueue(name);
        if (!queue) return Fail(kErrorInvalidPrinterName);
        if ((access & kPrinterAccessAdminister) && !MayAdminister(*queue))
            return Fail(kErrorAccessDenied);
        // Keeps the spooler's spelling, so opening "office printer" gives a handle named "Office
        // Printer".
        object->name = queue->printer_name;
    }
    // The handle is registered only after every check has passed, so a failed open leaves nothing
    // behind.
    const PrinterHandle handle{NextHandleValue()};
    std::lock_guard lock(mutex_);
    printers_[handle.value] = std::move(object);
    return handle;
}

Status SpoolerCore::ClosePrinter(PrinterHandle printer) {
    std::shared_ptr<PrinterObject> object;
    {
        std::lock_guard lock(mutex_);
        auto it = printers_.find(printer.value);
        if (it == printers_.end()) return Fail(kErrorInvalidHandle);
        object = std::move(it->second);
        // Erased first, so no new call can find the handle. A call that already holds the object
        // finishes, and the abort below waits for it through job_mutex.
        printers_.erase(it);
    }
    std::lock_guard lock(object->job_mutex);
    if (object->job) object->job->Abort();
    object->job.reset();
    return Status::Ok();
}

Result<PrinterInfo2> SpoolerCore::GetPrinterW(PrinterHandle printer) {
    if (auto e = InjectedFailure(SpoolerCall::kGetPrinter)) return Fail(e);
    auto object = FindPrinter(printer);
    if (!object || object->xcv) return Fail(kErrorInvalidHandle);
    auto snap = Load();
    if (!snap) return Fail(snap.error());
    const auto* queue = snap->FindQueue(object->name);
    // A handle can outlive its queue, since the name is looked up afresh on every call.
    if (!queue) return Fail(kErrorPrinterDeleted);
    PrinterInfo2 info = *queue;
    // When the job list cannot be read, the snapshot's job count stays.
    if (auto jobs = JobCount(info.printer_name)) info.jobs = *jobs;
    return info;
}

Status SpoolerCore::SetPrinterW(PrinterHandle printer, const PrinterInfo2& info) {
    if (auto e = InjectedFailure(SpoolerCall::kSetPrinter)) return Fail(e);
    auto object = FindPrinter(printer);
    if (!object || object->xcv) return Fail(kErrorInvalidHandle);
    if (!(object->access & kPrinterAccessAdminister)) return Fail(kErrorAccessDenied);
    auto snap = Load();
    if (!snap) return Fail(snap.error());
    const auto* current = snap->FindQueue(object->name);
    if (!current) return Fail(kErrorPrinterDeleted);
    // An empty name keeps the current one. Any other name must match it ignoring case, because
    // renaming is refused.
    if (!info.printer_name.empty() &&
        !text::EqualsIgnoreCase(info.printer_name, current->printer_name))
        return Fail(kErrorNotSupported);
    for (const auto* t :
         {&info.driver_name, &info.port_name, &info.comment, &info.location, &info.share_name})
        if (HasControl(*t)) return Fail(kErrorInvalidParameter);
    // Values written back as read are accepted even when the queue's own
    // settings are not usable; only a change must name something that exists.
    if (!text::EqualsIgnoreCase(info.port_name, current->port_name) &&
        !snap->FindPort(info.port_name))
        return Fail(kErrorUnknownPort);
    if (info.driver_name != current->driver_name && info.driver_name.empty())
        return Fail(kErrorUnknownPrinterDriver);

    // The caller cannot set the server name, the spelling of the name, the status or the job
    // count; these come from the current queue or are reset.
    PrinterInfo2 next = info;
    next.server_name.clear();
    next.printer_name = current->printer_name;
    next.status = current->status;
    next.jobs = 0;
    Status stored = Store(next);
    // Runs at once, so change handles on this queue in this process see the new state without
    // waiting for a poll. It runs and Store's result is returned whether or not Store succeeded.
    CheckForChanges();
    return stored;
}

Result<DriverInfo1> SpoolerCore::GetPrinterDriverW(PrinterHandle printer) {
    if (auto e = InjectedFailure(SpoolerCall::kGetPrinterDriver)) return Fail(e);
    auto object = FindPrinter(printer);
    if (!object || object->xcv) return Fail(kErrorInvalidHandle);
    auto snap = Load();
    if (!snap) return Fail(snap.error());
    const auto* queue = snap->FindQueue(object->name);
    if (!queue) return Fail(kErrorPrinterDeleted);
    // Only the driver's name is known here; an empty name is reported as an unknown driver.
    if (queue->driver_name.empty()) return Fail(kErrorUnknownPrinterDriver);
    return DriverInfo1{queue->driver_name};
}

Result<std::vector<PortInfo2>> SpoolerCore::EnumPortsW() {
    if (auto e = InjectedFailure(SpoolerCall::kEnumPorts)) return Fail(e);
    auto snap = Load();
    if (!snap) return Fail(snap.error());
    std::vector<PortInfo2> out;
    out.reserve(snap->ports.size());
    for (const auto& p : snap->ports)
        out.push_back(p.Info());
    return out;
}

Result<std::u16string> SpoolerCore::XcvDataW(PrinterHandle xcv, std::u16string_view data_name) {
    if (auto e = InjectedFailure(SpoolerCall::kXcvData)) return Fail(e);
    auto object = FindPrinter(xcv);
    if (!object || !object->xcv) return Fail(kErrorInvalidHandle);
    // Only these two data names are answered.
    if (data_name != u"IPAddress" && data_name != u"PortNumber")
        return Fail(kErrorInvalidParameter);
    auto snap = Load();
    if (!snap) return Fail(snap.error());
    const auto* port = snap->FindPort(object->name);
    // The port may have been removed after the handle was opened.
    if (!port) return Fail(kErrorInvalidHandle);
    if (port->transport != PortTransport::kTcp) return Fail(kErrorNotSupported);
    // The port number as decimal text: 9100 gives u"9100".
    if (data_name == u"PortNumber") return text::FromUtf8(std::to_string(port->raw_port));
    return port->host;
}

Result<std::vector<JobInfo1>> SpoolerCore::EnumJobsW(PrinterHandle printer, std::uint32_t first_job,
                                                     std::uint32_t count) {
    if (auto e = InjectedFailure(SpoolerCall::kEnumJobs)) return Fail(e);
    auto object = FindPrinter(printer);
    if (!object || object->xcv) return Fail(kErrorInvalidHandle);
    auto jobs = Jobs();
    if (!jobs) return Fail(jobs.error());
    std::vector<JobInfo1> mine;
    for (auto& j : *jobs)
        if (text::EqualsIgnoreCase(j.printer_name, object->name)) mine.push_back(std::move(j));
    // Sorted by job id, so positions follow the order in which ids were handed out.
    std::sort(mine.begin(), mine.end(),
              [](const JobInfo1& a, const JobInfo1& b) { return a.job_id < b.job_id; });
    std::vector<JobInfo1> out;
    // first_job is a zero-based index and position is one-based within all of the queue's jobs.
    // With five jobs, first_job 2 and count 2 return the third and fourth jobs, at positions 3 and
    // 4; a first_job past the end gives an empty list.
    for (std::size_t i = first_job; i < mine.size() && out.size() < count; ++i) {
        mine[i].position = static_cast<std::uint32_t>(i + 1);
        out.push_back(std::move(mine[i]));
    }
    return out;
}

Result<ChangeHandle> SpoolerCore::FindFirstPrinterChangeNotification(PrinterHandle printer,
                                                                     std::uint32_t filter) {
    if (auto e = InjectedFailure(SpoolerCall::kFindFirstChange)) return Fail(e);
    auto object = FindPrinter(printer);
    if (!object || object->xcv) return Fail(kErrorInvalidHandle);
    // Only set-printer and delete-printer changes are watched. Other bits are dropped, and a
    // filter with none of these two is refused.
    filter &= kPrinterChangeSetPrinter | kPrinterChangeDeletePrinter;
    if (!filter) return Fail(kErrorInvalidParameter);
    auto snap = Load();
    if (!snap) return Fail(snap.error());
    const auto* queue = snap->FindQueue(object->name);
    if (!queue) return Fail(kErrorPrinterDeleted);
    auto n = std::make_shared<Notification>();
    n->queue = queue->printer_name;
    n->filter = filter;
    // The starting state is the queue as it is now, so only later changes signal.
    n->seen = Comparable(*queue);
    const ChangeHandle handle{NextHandleValue()};
    std::lock_guard lock(mutex_);
    notifications_[handle.value] = std::move(n);
    return handle;
}

void SpoolerCore::CheckForChanges() {
    std::vector<std::shared_ptr<Notification>> list;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, n] : notifications_)
            list.push_back(n);
    }
    if (list.empty()) return;
    auto snap = Load();
    if (!snap) return;  // nothing can be concluded from a state that cannot be read
    for (const auto& n : list) {
        std::lock_guard lock(n->mutex);
        // A deleted queue is not checked again, so a queue made again under the same name does not
        // bring the handle back.
        if (n->closed || n->deleted) continue;
        const auto* queue = snap->FindQueue(n->queue);
        if (!queue) {
            // With ConfirmDeletion, a queue must be missing on two checks in a row: the first miss
            // sets missing to 1 and waits, and the second sets it to 2 and marks the deletion.
            // Without ConfirmDeletion, one miss is enough.
            if (ConfirmDeletion() && ++n->missing < 2) continue;
            n->deleted = true;
            // A deletion the filter does not include still ends checking, but signals nothing.
            n->pending |= n->filter & kPrinterChangeDeletePrinter;
        } else {
            n->missing = 0;
            PrinterInfo2 now = Comparable(*queue);
            if (now != n->seen) {
                n->seen = std::move(now);
                n->pending |= n->filter & kPrinterChangeSetPrinter;
            }
        }
        if (n->pending) n->cv.notify_all();
    }
}

WaitResult SpoolerCore::WaitForPrinterChange(ChangeHandle change, std::uint32_t ms) {
    auto n = FindNotification(change);
    if (!n) return WaitResult::kFailed;
    const Clock& clock = SystemClock();
    const std::uint64_t start = clock.NowMs();
    const std::uint32_t poll = PollIntervalMs();
    for (;;) {
        // Runs before n->mutex is locked, because it takes that mutex itself. With an infinite
        // poll interval no check is made here, and the wait depends on CheckForChanges running
        // elsewhere, as it does in SetPrinterW.
        if (poll != kInfinite) CheckForChanges();
        std::unique_lock lock(n->mutex);
        if (n->closed) return WaitResult::kFailed;
        if (n->pending) return WaitResult::kSignalled;
        // Each round waits at most one poll interval, and less when the timeout is nearer: with ms
        // 1000, poll 250 and 900 ms elapsed, the last slice is 100 ms.
        std::uint32_t slice = poll;
        if (ms != kInfinite) {
            const std::uint64_t elapsed = clock.NowMs() - start;
            if (elapsed >= ms) return WaitResult::kTimeout;
            slice = std::min<std::uint64_t>(slice, ms - elapsed);
        }
        // Counted so that ChangeNotifications can report waiting threads. The lock is released at
        // the end of each round, before the next check.
        ++n->waiters;
        clock.WaitFor(n->cv, lock, slice, [&] { return n->closed || n->pending != 0; });
        --n->waiters;
    }
}

Result<std::uint32_t> SpoolerCore::FindNextPrinterChangeNotification(ChangeHandle change) {
    if (auto e = InjectedFailure(SpoolerCall::kFindNextChange)) return Fail(e);
    auto n = FindNotification(change);
    if (!n) return Fail(kErrorInvalidHandle);
    std::lock_guard lock(n->mutex);
    // Taking the bits clears them, so each change is reported once; only collections that carried
    // bits are counted.
    const std::uint32_t changes = n->pending;
    n->pending = 0;
    if (changes) ++changes_collected_;
    return changes;
}

Status SpoolerCore::FindClosePrinterChangeNotification(ChangeHandle change) {
    std::shared_ptr<Notification> n;
    {
        std::lock_guard lock(mutex_);
        auto it = notifications_.find(change.value);
        if (it == notifications_.end()) return Fail(kErrorInvalidHandle);
        n = std::move(it->second);
        notifications_.erase(it);
    }
    std::lock_guard lock(n->mutex);
    // Waiters see closed and return kFailed, and later waits fail because the handle is no longer
    // in the map.
    n->closed = true;
    n->cv.notify_all();
    return Status::Ok();
}

Result<std::uint32_t> SpoolerCore::StartDocPrinterA(PrinterHandle printer, const DocInfo1& doc) {
    if (auto e = InjectedFailure(SpoolerCall::kStartDoc)) return Fail(e);
    auto object = FindPrinter(printer);
    if (!object || object->xcv) return Fail(kErrorInvalidHandle);
    // Accepts an empty datatype or "RAW" in any ASCII case; any other datatype is refused.
    if (!doc.datatype.empty() && !text::EqualsIgnoreAsciiCase(text::FromAnsi(doc.datatype), u"RAW"))
        return Fail(kErrorInvalidDatatype);
    // Held through Load and BeginJob, so a second StartDoc on the same handle waits and then fails
    // with kErrorInvalidPrinterState instead of starting a second job.
    std::lock_guard job_lock(object->job_mutex);
    if (object->job) return Fail(kErrorInvalidPrinterState);
    auto snap = Load();
    if (!snap) return Fail(snap.error());
    const auto* queue = snap->FindQueue(object->name);
    if (!queue) return Fail(kErrorPrinterDeleted);
    // The port comes from the queue's settings at the moment the job starts.
    const auto* port = snap->FindPort(queue->port_name);
    if (!port) return Fail(kErrorUnknownPort);
    auto begun = BeginJob(*queue, *port, doc);
    if (!begun) return Fail(begun.error());
    object->job = std::move(begun->job);
    object->job_error = 0;
    return begun->id;
}

Result<std::uint32_t> SpoolerCore::WritePrinter(PrinterHandle printer, const void* data,
                                                std::uint32_t size) {
    auto object = FindPrinter(printer);
    if (!object || object->xcv) return Fail(kErrorInvalidHandle);
    // A null buffer is accepted only with size 0.
    if (!data && size) return Fail(kErrorInvalidParameter);
    std::lock_guard job_lock(object->job_mutex);
    if (!object->job) return Fail(kErrorSplNoStartDoc);
    // The first failure is sticky: every write after it returns the same error without touching
    // the job.
    if (object->job_error) return Fail(object->job_error);
    std::uint32_t injected = InjectedFailure(SpoolerCall::kWritePrinter);
    Status written = injected ? Status(Fail(injected)) : object->job->Write(data, size);
    if (!written) {
        object->job_error = written.error();
        return Fail(written.error());
    }
    // Success always reports the whole size as written.
    return size;
}

Status SpoolerCore::EndDocPrinter(PrinterHandle printer) {
    auto object = FindPrinter(printer);
    if (!object || object->xcv) return Fail(kErrorInvalidHandle);
    std::lock_guard job_lock(object->job_mutex);
    if (!object->job) return Fail(kErrorSplNoStartDoc);
    // Moved out first, so the handle can start a new job whatever happens below.
    auto job = std::move(object->job);
    if (std::uint32_t e =
            object->job_error ? object->job_error : InjectedFailure(SpoolerCall::kEndDoc)) {
        // A job that had a failed write, or an injected failure, is aborted rather than finished,
        // and that error is returned.
        job->Abort();
        return Fail(e);
    }
    return job->Finish();
}

}  // namespace ov::spool::detail
