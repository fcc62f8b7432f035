/*
 * Keeps the status window's per-value byte buffers, its change-notification registration and its
 * one outstanding refresh request, all on top of a StatusManager and the shared polling mutex.
 * Read fills values_ and sets read_, which Value, KnownValue and HasBuffer then report.
 * RegisterNotifications cancels any earlier registration before making a new one. RequestRefresh
 * takes the mutex and sets refresh_pending_; only RefreshCompleted or the destructor gives the
 * mutex back, so a request and its completion must pair up on the owning thread.
 */
#include "statuswnd/printer_record.h"

namespace ov::sw {
namespace {

// The value id is used directly as the index into values_ and read_, both sized
// status::kValueCount.
std::size_t Slot(status::ValueId id) {
    return static_cast<std::size_t>(id);
}

// Joins names in catalogue order with ';' between them, never leading or trailing. With the flag
// set, entries without refresh_member are skipped: names A, B, C with only B and C as members give
// "B;C".
std::u16string JoinNames(bool refresh_members_only) {
    std::u16string keys;
    for (const auto& e : status::kCatalogue) {
        if (refresh_members_only && !e.refresh_member) continue;
        if (!keys.empty()) keys += u';';
        keys += e.name;
    }
    return keys;
}

}  // namespace

std::u16string NotificationKeys() {
    return JoinNames(false);
}

std::u16string RefreshKeys() {
    return JoinNames(true);
}

PrinterStatusRecord::PrinterStatusRecord(StatusManager& manager, NamedMutexApi& polling_mutex)
    : manager_(manager), mutex_(polling_mutex) {}

PrinterStatusRecord::~PrinterStatusRecord() {
    // A request the service never completed would otherwise keep every other
    // client of the session from refreshing for as long as this thread lives.
    if (refresh_pending_) mutex_.Release();
}

int PrinterStatusRecord::Read(status::ValueId id) {
    const status::CatalogueEntry& entry = status::Entry(id);
    const std::u16string name(entry.name);
    auto& value = values_[Slot(id)];
    int result = OVSRM_FAILED;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::uint32_t size = entry.size;
        // A catalogue size of 0 means the manager sizes the value; if that query fails, needed
        // stays 0 and the read goes on with a null buffer of size 0.
        if (size == 0) {
            std::uint32_t needed = 0;
            manager_.GetPrinterStatus(name.c_str(), nullptr, 0, &needed);
            size = needed;
        }
        // The value still gets an empty buffer so that HasBuffer holds afterwards; the second
        // attempt queries the size again.
        if (size > kMaxQueriedSize) {
            if (!value) value.emplace();
            result = kReadOutOfMemory;
            continue;
        }
        std::vector<std::uint8_t> buffer(size, 0);
        // Only a value with no buffer yet gets zeros here, so a failed read keeps the contents of
        // an earlier successful one.
        if (!value) value.emplace(size, 0);
        std::uint32_t needed = 0;
        result =
            manager_.GetPrinterStatus(name.c_str(), size ? buffer.data() : nullptr, size, &needed);
        if (result == OVSRM_OK) {
            // Only a success replaces the buffer and sets read_, so KnownValue stays empty until
            // some read has succeeded.
            value = std::move(buffer);
            read_[Slot(id)] = true;
            return result;
        }
    }
    return result;
}

status::Bytes PrinterStatusRecord::Value(status::ValueId id) const {
    const auto& value = values_[Slot(id)];
    if (!value) return {};
    return status::Bytes(value->data(), value->size());
}

status::Bytes PrinterStatusRecord::KnownValue(status::ValueId id) const {
    return read_[Slot(id)] ? Value(id) : status::Bytes();
}

bool PrinterStatusRecord::HasBuffer(status::ValueId id) const {
    return values_[Slot(id)].has_value();
}

void PrinterStatusRecord::GiveZeroBufferIfNone(status::ValueId id) {
    auto& value = values_[Slot(id)];
    if (!value) value.emplace(status::Entry(id).size, 0);
}

void PrinterStatusRecord::RegisterNotifications(OVSRM_HWND window) {
    const std::u16string keys = NotificationKeys();
    // messages[i] lines up with the i-th name in NotificationKeys because both walk kCatalogue in
    // index order.
    std::array<std::uint32_t, status::kValueCount> messages{};
    for (std::size_t i = 0; i < messages.size(); ++i)
        messages[i] = status::kCatalogue[i].message;
    // Cancelling first means a rejected registration leaves the window with none rather than with
    // the old one.
    CancelNotifications();
    std::uint32_t registration = 0;
    // Only a registration the manager accepted is kept, so that a later
    // cancellation never names somebody else's.
    if (manager_.SetNotificationMsgEx(static_cast<std::uint32_t>(messages.size()), keys.c_str(),
                                      window, messages.data(), &registration) == OVSRM_OK) {
        registered_ = true;
        registration_ = registration;
    }
}

void PrinterStatusRecord::CancelNotifications() {
    if (!registered_) return;
    manager_.KillNotificationMsg(registration_);
    registered_ = false;
    registration_ = 0;
}

int PrinterStatusRecord::RequestRefresh(OVSRM_HWND window) {
    // The mutex is recursive for its owner: taking it again while a request
    // is pending would leave it held once too often after the completion.
    if (refresh_pending_) return 0;
    // The mutex is opened once and kept open; a failed open is tried again on the next request.
    if (!mutex_open_) {
        mutex_open_ = mutex_.Open(kPollingMutexName);
        if (!mutex_open_) return 0;
    }
    // Another client holds it, or it cannot be taken: nothing is asked and 0 is returned.
    if (!mutex_.TryTake()) return 0;

    const std::u16string keys = RefreshKeys();
    // The byte count covers the terminating null: 2 bytes per UTF-16 unit plus 2, so "A;B" (3
    // units) gives 8.
    const auto keys_bytes = static_cast<std::uint32_t>(2 * keys.size() + 2);
    refresh_pending_ = true;
    std::uint32_t request = 0;
    const int result =
        manager_.SetReqPrinterStatusMsg(srm::kRefreshRequest, keys.c_str(), keys_bytes, window,
                                        status::kRefreshCompletedMessage, &request);
    // On a rejected request the pending flag and the mutex are undone at once, since no completion
    // message will come to release them.
    if (result != OVSRM_OK) {
        refresh_pending_ = false;
        mutex_.Release();
        return result;
    }
    request_ = request;
    return result;
}

std::array<std::uint32_t, 3> PrinterStatusRecord::RefreshCompleted() {
    // Without a pending request this only returns the re-read messages; the request and the mutex
    // are left untouched.
    if (refresh_pending_) {
        std::uint32_t zero = 0;
        manager_.ResSetPrinterStatus(request_, &zero, &zero);
        request_ = 0;
        refresh_pending_ = false;
        mutex_.Release();
    }
    return kRereadMessages;
}

}  // namespace ov::sw
