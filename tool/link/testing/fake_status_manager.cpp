/*
 * Emulates the status manager library in process for tests: C entry points, handed out by name
 * through Lookup, forward each call to the one registered FakeStatusManager, or return
 * OVSRM_NOT_CONNECTED when none is registered. Open and Close keep a list of sessions whose
 * addresses serve as handles. Get reads stored values or the current relay reply; Set runs the
 * write hook, then the scripted results and Relay; the other entries only record. Relay drives one
 * exchange state shared by all handles: start clears it, a request feeds the responder's chunks
 * into the queue, "GetResponse" moves the next chunk into the reply, and end closes it. Every
 * entry appends a Call under the one mutex.
 */
#include "tool/link/testing/fake_status_manager.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/text/text.h"

namespace ov::link::testing {

// A session keeps only the printer name given to Open; its heap address is the handle, so Get and
// Relay reach that printer's values through it.
struct FakeStatusManager::Session {
    std::u16string printer;
};

namespace {

// The registered fake is set by the constructor and cleared by the destructor; it is atomic so the
// entries can read it from any thread.
std::atomic<FakeStatusManager*> g_fake{nullptr};

// A null key or printer becomes an empty string; the A forms pass through text::FromAnsi so every
// recorded key is UTF-16.
std::u16string Wide(const char16_t* s) {
    return s ? std::u16string(s) : std::u16string();
}
std::u16string Narrow(const char* s) {
    return s ? text::FromAnsi(s) : std::u16string();
}

FakeStatusManager* Fake() {
    return g_fake.load();
}

// The C entry points, as the library exports them.
extern "C" {

// The two numeric options are ignored; both forms reach Open with their own entry name, so the
// call log tells W and A apart.
int FakeOpenManagerExW(const char16_t* printer, std::uint32_t, std::uint32_t, OVSRM_HANDLE* h) {
    auto* f = Fake();
    return f ? f->Open(Wide(printer), "OpenManagerExW", h) : OVSRM_NOT_CONNECTED;
}
int FakeOpenManagerExA(const char* printer, std::uint32_t, std::uint32_t, OVSRM_HANDLE* h) {
    auto* f = Fake();
    return f ? f->Open(Narrow(printer), "OpenManagerExA", h) : OVSRM_NOT_CONNECTED;
}
int FakeCloseManager(OVSRM_HANDLE h) {
    auto* f = Fake();
    return f ? f->Close(h) : OVSRM_NOT_CONNECTED;
}
int FakeGetPrinterStatusW(OVSRM_HANDLE h, const char16_t* key, void* buffer, std::uint32_t size,
                          std::uint32_t* needed) {
    auto* f = Fake();
    return f ? f->Get(h, "GetPrinterStatusW", Wide(key), buffer, size, needed)
             : OVSRM_NOT_CONNECTED;
}
int FakeGetPrinterStatusA(OVSRM_HANDLE h, const char* key, void* buffer, std::uint32_t size,
                          std::uint32_t* needed) {
    auto* f = Fake();
    return f ? f->Get(h, "GetPrinterStatusA", Narrow(key), buffer, size, needed)
             : OVSRM_NOT_CONNECTED;
}
int FakeGetPrinterStatusDirectA(OVSRM_HANDLE h, const char* key, void* buffer, std::uint32_t size,
                                std::uint32_t* needed) {
    auto* f = Fake();
    return f ? f->Get(h, "GetPrinterStatusDirectA", Narrow(key), buffer, size, needed)
             : OVSRM_NOT_CONNECTED;
}
int FakeSetPrinterStatusDirectW(OVSRM_HANDLE h, const char16_t* key, const void* data,
                                std::uint32_t size) {
    auto* f = Fake();
    return f ? f->Set(h, "SetPrinterStatusDirectW", Wide(key), data, size) : OVSRM_NOT_CONNECTED;
}
int FakeSetPrinterStatusDirectA(OVSRM_HANDLE h, const char* key, const void* data,
                                std::uint32_t size) {
    auto* f = Fake();
    return f ? f->Set(h, "SetPrinterStatusDirectA", Narrow(key), data, size) : OVSRM_NOT_CONNECTED;
}
// The request entries only check the handle and hand out an id; the request text is recorded and
// the other arguments are dropped.
int FakeSetReqPrinterStatusEventW(OVSRM_HANDLE h, const char16_t* request, const char16_t*,
                                  std::uint32_t, OVSRM_EVENT, std::uint32_t* id) {
    auto* f = Fake();
    return f ? f->Record(h, "SetReqPrinterStatusEventW", Wide(request), id) : OVSRM_NOT_CONNECTED;
}
int FakeSetReqPrinterStatusEventA(OVSRM_HANDLE h, const char* request, const char*, std::uint32_t,
                                  OVSRM_EVENT, std::uint32_t* id) {
    auto* f = Fake();
    return f ? f->Record(h, "SetReqPrinterStatusEventA", Narrow(request), id) : OVSRM_NOT_CONNECTED;
}
int FakeSetReqPrinterStatusMsgW(OVSRM_HANDLE h, const char16_t* request, const char16_t*,
                                std::uint32_t, OVSRM_HWND, std::uint32_t, std::uint32_t* id) {
    auto* f = Fake();
    return f ? f->Record(h, "SetReqPrinterStatusMsgW", Wide(request), id) : OVSRM_NOT_CONNECTED;
}
int FakeSetReqPrinterStatusMsgA(OVSRM_HANDLE h, const char* request, const char*, std::uint32_t,
                                OVSRM_HWND, std::uint32_t, std::uint32_t* id) {
    auto* f = Fake();
    return f ? f->Record(h, "SetReqPrinterStatusMsgA", Narrow(request), id) : OVSRM_NOT_CONNECTED;
}
// Records an empty key and asks for no id.
int FakeResSetPrinterStatus(OVSRM_HANDLE h, std::uint32_t, std::uint32_t*, std::uint32_t*) {
    auto* f = Fake();
    return f ? f->Record(h, "ResSetPrinterStatus", u"", nullptr) : OVSRM_NOT_CONNECTED;
}
int FakeSetNotificationMsgExW(OVSRM_HANDLE h, std::uint32_t, const char16_t* keys, OVSRM_HWND,
                              const std::uint32_t*, std::uint32_t* id) {
    auto* f = Fake();
    return f ? f->Record(h, "SetNotificationMsgExW", Wide(keys), id) : OVSRM_NOT_CONNECTED;
}
int FakeSetNotificationMsgExA(OVSRM_HANDLE h, std::uint32_t, const char* keys, OVSRM_HWND,
                              const std::uint32_t*, std::uint32_t* id) {
    auto* f = Fake();
    return f ? f->Record(h, "SetNotificationMsgExA", Narrow(keys), id) : OVSRM_NOT_CONNECTED;
}
int FakeSetNotificationMsgW(OVSRM_HANDLE h, const char16_t* key, OVSRM_HWND, std::uint32_t,
                            std::uint32_t* id) {
    auto* f = Fake();
    return f ? f->Record(h, "SetNotificationMsgW", Wide(key), id) : OVSRM_NOT_CONNECTED;
}
int FakeSetNotificationMsgA(OVSRM_HANDLE h, const char* key, OVSRM_HWND, std::uint32_t,
                            std::uint32_t* id) {
    auto* f = Fake();
    return f ? f->Record(h, "SetNotificationMsgA", Narrow(key), id) : OVSRM_NOT_CONNECTED;
}
int FakeKillNotificationMsg(OVSRM_HANDLE h, std::uint32_t) {
    auto* f = Fake();
    return f ? f->Record(h, "KillNotificationMsg", u"", nullptr) : OVSRM_NOT_CONNECTED;
}
int FakeUpdatePrinterStatusW(OVSRM_HANDLE h, const char16_t* key) {
    auto* f = Fake();
    return f ? f->Record(h, "UpdatePrinterStatusW", Wide(key), nullptr) : OVSRM_NOT_CONNECTED;
}
int FakeUpdatePrinterStatusA(OVSRM_HANDLE h, const char* key) {
    auto* f = Fake();
    return f ? f->Record(h, "UpdatePrinterStatusA", Narrow(key), nullptr) : OVSRM_NOT_CONNECTED;
}

}  // extern "C"

// Copies a function pointer's bits into a void*, the form a symbol lookup returns; the
// static_assert limits this to platforms where both have the same size.
template <class Fn>
void* AsSymbol(Fn fn) {
    void* p = nullptr;
    static_assert(sizeof fn == sizeof p);
    std::memcpy(&p, &fn, sizeof p);
    return p;
}

// The table is built on first use; an unknown name gives nullptr, as a missing export would.
void* EntryByName(const std::string& name) {
    static const std::map<std::string, void*> kEntries = {
        {"OpenManagerExW", AsSymbol(&FakeOpenManagerExW)},
        {"OpenManagerExA", AsSymbol(&FakeOpenManagerExA)},
        {"CloseManager", AsSymbol(&FakeCloseManager)},
        {"GetPrinterStatusW", AsSymbol(&FakeGetPrinterStatusW)},
        {"GetPrinterStatusA", AsSymbol(&FakeGetPrinterStatusA)},
        {"GetPrinterStatusDirectA", AsSymbol(&FakeGetPrinterStatusDirectA)},
        {"SetPrinterStatusDirectW", AsSymbol(&FakeSetPrinterStatusDirectW)},
        {"SetPrinterStatusDirectA", AsSymbol(&FakeSetPrinterStatusDirectA)},
        {"SetReqPrinterStatusEventW", AsSymbol(&FakeSetReqPrinterStatusEventW)},
        {"SetReqPrinterStatusEventA", AsSymbol(&FakeSetReqPrinterStatusEventA)},
        {"SetReqPrinterStatusMsgW", AsSymbol(&FakeSetReqPrinterStatusMsgW)},
        {"SetReqPrinterStatusMsgA", AsSymbol(&FakeSetReqPrinterStatusMsgA)},
        {"ResSetPrinterStatus", AsSymbol(&FakeResSetPrinterStatus)},
        {"SetNotificationMsgExW", AsSymbol(&FakeSetNotificationMsgExW)},
        {"SetNotificationMsgExA", AsSymbol(&FakeSetNotificationMsgExA)},
        {"SetNotificationMsgW", AsSymbol(&FakeSetNotificationMsgW)},
        {"SetNotificationMsgA", AsSymbol(&FakeSetNotificationMsgA)},
        {"KillNotificationMsg", AsSymbol(&FakeKillNotificationMsg)},
        {"UpdatePrinterStatusW", AsSymbol(&FakeUpdatePrinterStatusW)},
        {"UpdatePrinterStatusA", AsSymbol(&FakeUpdatePrinterStatusA)},
    };
    auto it = kEntries.find(name);
    return it == kEntries.end() ? nullptr : it->second;
}

// Null or zero-length data is recorded as no bytes, so a write of size 0 carries an empty vector.
std::vector<std::uint8_t> Bytes(const void* data, std::uint32_t size) {
    if (!data || size == 0) return {};
    const auto* p = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(p, p + size);
}

// UTF-16 text of a write that must carry its terminator; nothing when the
// byte count is odd or the last unit is not NUL.
std::optional<std::u16string> TerminatedText(const std::vector<std::uint8_t>& data) {
    // Example: 6 bytes give three UTF-16 units; if the third is NUL, the text is the first two
    // units.
    if (data.size() < 2 || data.size() % 2 != 0) return std::nullopt;
    std::u16string s(data.size() / 2, u'\0');
    std::memcpy(s.data(), data.data(), data.size());
    if (s.back() != u'\0') return std::nullopt;
    s.pop_back();
    return s;
}

// True only for four bytes 01 00 00 00, the little-endian 1 that the start and end keys must
// carry.
bool IsOne(const std::vector<std::uint8_t>& data) {
    return data.size() == 4 && data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 0;
}

}  // namespace

// Registers this object as the live fake, replacing any earlier one.
FakeStatusManager::FakeStatusManager() {
    g_fake.store(this);
}

// Lifts the hold so a Set waiting for a reply returns. It then unregisters only if this object is
// still the registered one, so destroying an older fake does not unregister a newer one.
FakeStatusManager::~FakeStatusManager() {
    HoldReplies(false);
    FakeStatusManager* self = this;
    g_fake.compare_exchange_strong(self, nullptr);
}

// The omitted names are copied under the lock, so the returned lookup never touches the fake's
// state, and a later OmitEntry does not change lookups already handed out. A null name gives
// nullptr.
vantrel::SymbolLookup FakeStatusManager::Lookup() const {
    std::set<std::string> omitted;
    {
        std::lock_guard lock(mu_);
        omitted = omitted_;
    }
    return [omitted](const char* name) -> void* {
        if (!name || omitted.count(name)) return nullptr;
        return EntryByName(name);
    };
}

void FakeStatusManager::OmitEntry(const std::string& name) {
    std::lock_guard lock(mu_);
    omitted_.insert(name);
}

void FakeStatusManager::SetOpenResult(int result) {
    std::lock_guard lock(mu_);
    open_result_ = result;
}

void FakeStatusManager::SetValue(const std::u16string& printer, const std::u16string& key,
                                 std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(mu_);
    // Creates the printer's map on first use and replaces any earlier value of the same key.
    values_[printer][key] = std::move(bytes);
}

std::optional<std::vector<std::uint8_t>> FakeStatusManager::Value(const std::u16string& printer,
                                                                  const std::u16string& key) const {
    std::lock_guard lock(mu_);
    auto p = values_.find(printer);
    if (p == values_.end()) return std::nullopt;
    auto v = p->second.find(key);
    if (v == p->second.end()) return std::nullopt;
    return v->second;
}

// Appends to results still queued, so scripts from several calls are used in order.
void FakeStatusManager::ScriptWriteResults(std::vector<int> results) {
    std::lock_guard lock(mu_);
    write_script_.insert(write_script_.end(), results.begin(), results.end());
}

void FakeStatusManager::ScriptReadResults(std::vector<int> results) {
    std::lock_guard lock(mu_);
    read_script_.insert(read_script_.end(), results.begin(), results.end());
}

void FakeStatusManager::SetResponder(Responder responder) {
    std::lock_guard lock(mu_);
    responder_ = std::move(responder);
}

void FakeStatusManager::SetWriteHook(WriteHook hook) {
    std::lock_guard lock(mu_);
    write_hook_ = std::move(hook);
}

// Notifies after releasing the lock, so a Set waiting on a held "GetResponse" wakes and finds the
// chunk.
void FakeStatusManager::QueueReply(std::string chunk) {
    {
        std::lock_guard lock(mu_);
        pending_.push_back(std::move(chunk));
    }
    replies_.notify_all();
}

void FakeStatusManager::HoldReplies(bool hold) {
    {
        std::lock_guard lock(mu_);
        hold_ = hold;
    }
    replies_.notify_all();
}

std::vector<FakeStatusManager::Call> FakeStatusManager::Calls() const {
    std::lock_guard lock(mu_);
    return calls_;
}

std::size_t FakeStatusManager::CountCalls(const std::string& entry) const {
    std::lock_guard lock(mu_);
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(),
                                                  [&](const Call& c) { return c.entry == entry; }));
}

void FakeStatusManager::ClearCalls() {
    std::lock_guard lock(mu_);
    calls_.clear();
}

std::vector<std::u16string> FakeStatusManager::Requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

std::vector<std::u16string> FakeStatusManager::OneWayTexts() const {
    std::lock_guard lock(mu_);
    return one_way_texts_;
}

std::vector<std::vector<std::uint8_t>> FakeStatusManager::OneWayBytes() const {
    std::lock_guard lock(mu_);
    return one_way_bytes_;
}

bool FakeStatusManager::ExchangeOpen() const {
    std::lock_guard lock(mu_);
    return exchange_open_;
}

std::vector<std::u16string> FakeStatusManager::ExchangesOpened() const {
    std::lock_guard lock(mu_);
    return exchanges_;
}

std::size_t FakeStatusManager::OpenHandles() const {
    std::lock_guard lock(mu_);
    return sessions_.size();
}

// The caller holds mu_. Each session's address is compared with the handle, so a closed or unknown
// handle gives nullptr.
FakeStatusManager::Session* FakeStatusManager::Find(OVSRM_HANDLE handle) const {
    for (const auto& s : sessions_)
        if (s.get() == handle) return s.get();
    return nullptr;
}

void FakeStatusManager::Log(Call call) {
    calls_.push_back(std::move(call));
}

// A null handle or an empty printer overrides the configured result with OVSRM_BAD_ARGUMENT. A
// failed open still sets *handle to null when it can, and every attempt is logged with the printer
// as its key.
int FakeStatusManager::Open(const std::u16string& printer, const char* entry,
                            OVSRM_HANDLE* handle) {
    std::lock_guard lock(mu_);
    int result = open_result_;
    if (!handle || printer.empty()) result = OVSRM_BAD_ARGUMENT;
    if (result == OVSRM_OK) {
        sessions_.push_back(std::make_unique<Session>(Session{printer}));
        *handle = sessions_.back().get();
    } else if (handle) {
        *handle = nullptr;
    }
    Log(Call{entry, printer, 0, {}, false, result});
    return result;
}

// Closing an unknown or already closed handle gives OVSRM_BAD_ARGUMENT and leaves the sessions
// unchanged.
int FakeStatusManager::Close(OVSRM_HANDLE handle) {
    std::lock_guard lock(mu_);
    auto it = std::find_if(sessions_.begin(), sessions_.end(),
                           [&](const auto& s) { return s.get() == handle; });
    const int result = it == sessions_.end() ? OVSRM_BAD_ARGUMENT : OVSRM_OK;
    if (it != sessions_.end()) sessions_.erase(it);
    Log(Call{"CloseManager", u"", 0, {}, false, result});
    return result;
}

int FakeStatusManager::Get(OVSRM_HANDLE handle, const char* entry, const std::u16string& key,
                           void* buffer, std::uint32_t size, std::uint32_t* needed) {
    std::lock_guard lock(mu_);
    // null_buffer records whether the caller only asked for the size.
    Call call{entry, key, size, {}, buffer == nullptr, OVSRM_OK};
    auto finish = [&](int result) {
        call.result = result;
        Log(call);
        return result;
    };
    Session* s = Find(handle);
    if (!s || !needed) return finish(OVSRM_BAD_ARGUMENT);

    std::vector<std::uint8_t> value;
    // A "VLValue" read uses up one scripted result first; a scripted OK falls through to the real
    // reply. For example, scripting {busy, OK} makes the first read return busy and the second
    // read return the reply.
    if (key == u"VLValue") {
        if (!read_script_.empty()) {
            const int scripted = read_script_.front();
            read_script_.pop_front();
            if (scripted != OVSRM_OK) return finish(scripted);
        }
        // With no reply, either before any "GetResponse" or after one that found no chunk, the
        // read gives OVSRM_NO_VALUE_YET.
        if (!reply_) return finish(OVSRM_NO_VALUE_YET);
        value.assign(reply_->begin(), reply_->end());
        // Example: a reply "OK" becomes the three bytes 'O', 'K', 0, so *needed is 3.
        value.push_back(0);  // 8-bit text with its terminator
    } else {
        auto p = values_.find(s->printer);
        if (p == values_.end()) return finish(OVSRM_NO_VALUE_YET);
        auto v = p->second.find(key);
        if (v == p->second.end()) return finish(OVSRM_NO_VALUE_YET);
        value = v->second;
    }
    *needed = static_cast<std::uint32_t>(value.size());
    // Size protocol: with no buffer or too small a buffer, *needed already holds the value's size
    // and OVSRM_BUFFER_TOO_SMALL is returned, so the caller can ask again with that size.
    if (!buffer || size < value.size()) return finish(OVSRM_BUFFER_TOO_SMALL);
    if (!value.empty()) std::memcpy(buffer, value.data(), value.size());
    return finish(OVSRM_OK);
}

int FakeStatusManager::Set(OVSRM_HANDLE handle, const char* entry, const std::u16string& key,
                           const void* data, std::uint32_t size) {
    // The hook is copied under the lock and called outside it, so a hook may sleep or call back
    // into the fake without blocking on mu_.
    WriteHook hook;
    {
        std::lock_guard lock(mu_);
        hook = write_hook_;
    }
    if (hook) hook(key);
    std::unique_lock lock(mu_);
    Call call{entry, key, size, Bytes(data, size), false, OVSRM_OK};
    // A "GetResponse" read waits here, before the script or the relay, while the hold is on, no
    // chunk is queued and an exchange is open. The wait releases mu_, so QueueReply, HoldReplies
    // and other entries can run meanwhile.
    if (key == srm::kExchangeRead) {
        constexpr std::u16string_view word = srm::kGetResponse;
        const bool get_response = call.data.size() == word.size() * 2 &&
                                  std::memcmp(call.data.data(), word.data(), word.size() * 2) == 0;
        if (get_response)
            replies_.wait(lock, [&] { return !hold_ || !pending_.empty() || !exchange_open_; });
    }
    Session* s = Find(handle);
    int result = OVSRM_OK;
    if (!s) {
        result = OVSRM_BAD_ARGUMENT;
    } else if (!write_script_.empty()) {
        result = write_script_.front();
        write_script_.pop_front();
        if (result == OVSRM_OK)
            result = Relay(*s, key, call.data, std::string_view(entry).ends_with('W'));
    } else {
        result = Relay(*s, key, call.data, std::string_view(entry).ends_with('W'));
    }
    call.result = result;
    Log(std::move(call));
    return result;
}

// Called with mu_ held. A start key accepts only the value 1 and begins a fresh exchange with no
// queued chunks and no reply; a start while an exchange is open just begins it again.
int FakeStatusManager::Relay(Session& s, const std::u16string& key,
                             const std::vector<std::uint8_t>& data, bool wide) {
    if (key == srm::kStartExchangeMc || key == srm::kStartExchangeSend) {
        if (!IsOne(data)) return OVSRM_BAD_ARGUMENT;
        exchange_open_ = true;
        exchanges_.push_back(key);
        pending_.clear();
        reply_.reset();
        return OVSRM_OK;
    }
    // Ending also drops chunks not yet fetched, so they never leak into the next exchange.
    if (key == srm::kExchangeEnd) {
        if (!IsOne(data)) return OVSRM_BAD_ARGUMENT;
        exchange_open_ = false;
        pending_.clear();
        reply_.reset();
        return OVSRM_OK;
    }
    if (key == srm::kExchangeRead) {
        // Requests and "GetResponse" are refused with OVSRM_NO_EXCHANGE outside an exchange.
        if (!exchange_open_) return OVSRM_NO_EXCHANGE;
        constexpr std::u16string_view word = srm::kGetResponse;
        if (data.size() == word.size() * 2 &&
            std::memcmp(data.data(), word.data(), data.size()) == 0) {
            // With no chunk queued, the reply is cleared, so the next "VLValue" read gives
            // OVSRM_NO_VALUE_YET.
            if (pending_.empty()) {
                reply_.reset();
            } else {
                reply_ = std::move(pending_.front());
                pending_.pop_front();
            }
            return OVSRM_OK;
        }
        // Any other write is a request and must be terminated UTF-16 text. The responder's chunks
        // join the queue after any chunks already queued by QueueReply.
        auto request = TerminatedText(data);
        if (!request) return OVSRM_BAD_ARGUMENT;
        requests_.push_back(*request);
        if (responder_)
            for (auto& chunk : responder_(*request))
                pending_.push_back(std::move(chunk));
        return OVSRM_OK;
    }
    // Wide one-way writes are kept as text without their terminator; 8-bit ones are kept as raw
    // bytes.
    if (key == srm::kOneWayValue) {
        if (wide) {
            auto t = TerminatedText(data);
            if (!t) return OVSRM_BAD_ARGUMENT;
            one_way_texts_.push_back(*t);
        } else {
            one_way_bytes_.push_back(data);
        }
        return OVSRM_OK;
    }
    // Any other key is stored as a named value of the session's printer, in the same store that
    // SetValue and Get use.
    values_[s.printer][key] = data;
    return OVSRM_OK;
}

int FakeStatusManager::Record(OVSRM_HANDLE handle, const char* entry, const std::u16string& key,
                              std::uint32_t* out_id) {
    std::lock_guard lock(mu_);
    const int result = Find(handle) ? OVSRM_OK : OVSRM_BAD_ARGUMENT;
    // Ids count up from 1 across all handles and entries that ask for one; a call with an unknown
    // handle gets no id.
    if (result == OVSRM_OK && out_id) *out_id = next_id_++;
    Log(Call{entry, key, 0, {}, false, result});
    return result;
}

}  // namespace ov::link::testing
