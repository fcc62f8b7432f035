#pragma once
// A status manager and a polling mutex kept in memory, and builders of status
// values in their byte layouts, for the tests of the Status Window's record.

#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/status_record.h"
#include "statuswnd/status_manager.h"

namespace ov::sw::testing {

using ByteVector = std::vector<std::uint8_t>;

// The values of one printer, served the way the status manager serves them.
class FakeStatusManager final : public StatusManager {
  public:
    struct Read {
        std::u16string key;
        bool with_buffer;
        std::uint32_t size;
    };
    struct Registration {
        std::uint32_t count;
        std::u16string keys;
        OVSRM_HWND window;
        std::vector<std::uint32_t> messages;
    };
    struct Request {
        std::u16string name;
        std::u16string keys;
        std::uint32_t keys_bytes;
        OVSRM_HWND window;
        std::uint32_t message;
    };
    struct Finish {
        std::uint32_t request_id;
        const std::uint32_t* reserved1;
        const std::uint32_t* reserved2;
        std::uint32_t reserved_value;
    };

    // The bytes of each value; a value not here has not been read from the
    // printer yet.
    std::map<std::u16string, ByteVector> values;
    // Results of the next reads with a buffer, used up one per read before
    // the value is served. A failing read scribbles over the buffer.
    std::map<std::u16string, std::deque<int>> failures;
    // Size announced for a value when asked without a buffer (default: its size).
    std::map<std::u16string, std::uint32_t> announced;

    int registration_result = OVSRM_OK;
    int request_result = OVSRM_OK;
    std::uint32_t next_registration = 500;
    std::uint32_t next_request = 77;

    std::vector<Read> reads;
    std::vector<Registration> registrations;
    std::vector<std::uint32_t> cancelled;
    std::vector<Request> requests;
    std::vector<Finish> finishes;

    void Set(status::ValueId id, ByteVector bytes) {
        values[std::u16string(status::Entry(id).name)] = std::move(bytes);
    }
    void FailNext(status::ValueId id, std::initializer_list<int> results) {
        auto& q = failures[std::u16string(status::Entry(id).name)];
        q.insert(q.end(), results);
    }
    // Names of the values read with a buffer, in order.
    std::vector<std::u16string> BufferReads() const {
        std::vector<std::u16string> out;
        for (const Read& r : reads)
            if (r.with_buffer) out.push_back(r.key);
        return out;
    }

    int GetPrinterStatus(const char16_t* key, void* buffer, std::uint32_t size,
                         std::uint32_t* needed) override {
        const std::u16string name(key);
        reads.push_back({name, buffer != nullptr, size});
        const auto value = values.find(name);
        if (buffer == nullptr) {
            const auto a = announced.find(name);
            *needed = a != announced.end()    ? a->second
                      : value != values.end() ? static_cast<std::uint32_t>(value->second.size())
                                              : 0;
            return OVSRM_BUFFER_TOO_SMALL;
        }
        auto& queue = failures[name];
        if (!queue.empty()) {
            const int result = queue.front();
            queue.pop_front();
            std::memset(buffer, 0xEE, size);
            return result;
        }
        if (value == values.end()) return OVSRM_NO_VALUE_YET;
        *needed = static_cast<std::uint32_t>(value->second.size());
        if (value->second.size() > size) return OVSRM_BUFFER_TOO_SMALL;
        std::memcpy(buffer, value->second.data(), value->second.size());
        return OVSRM_OK;
    }

    int SetNotificationMsgEx(std::uint32_t count, const char16_t* keys, OVSRM_HWND window,
                             const std::uint32_t* messages, std::uint32_t* registration) override {
        registrations.push_back({count, keys, window, {messages, messages + count}});
        if (registration_result != OVSRM_OK) return registration_result;
        *registration = next_registration++;
        return OVSRM_OK;
    }

    int KillNotificationMsg(std::uint32_t registration) override {
        cancelled.push_back(registration);
        return OVSRM_OK;
    }

    int SetReqPrinterStatusMsg(const char16_t* request, const char16_t* keys,
                               std::uint32_t keys_bytes, OVSRM_HWND window, std::uint32_t message,
                               std::uint32_t* request_id) override {
        requests.push_back({request, keys, keys_bytes, window, message});
        if (request_result != OVSRM_OK) return request_result;
        *request_id = next_request;
        return OVSRM_OK;
    }

    int ResSetPrinterStatus(std::uint32_t request_id, std::uint32_t* reserved1,
                            std::uint32_t* reserved2) override {
        finishes.push_back({request_id, reserved1, reserved2, reserved1 ? *reserved1 : 0xFFFFFFFF});
        return OVSRM_OK;
    }
};

// The polling mutex as one process sees it; `held_elsewhere` stands for
// another status client that owns it.
class FakeMutex final : public NamedMutexApi {
  public:
    bool can_open = true;
    bool held_elsewhere = false;
    std::vector<std::u16string> opened;
    int takes = 0;
    int releases = 0;

    bool Open(std::u16string_view name) override {
        opened.emplace_back(name);
        return can_open;
    }
    bool TryTake() override {
        if (opened.empty() || !can_open || held_elsewhere) return false;
        ++takes;
        return true;
    }
    void Release() override { ++releases; }
    int held() const { return takes - releases; }
};

// ------------------------------------------------------------------ values

inline ByteVector U32(std::uint32_t v) {
    ByteVector out;
    status::PutU32(out, 0, v);
    return out;
}

// `CurrentStatus` from its six words.
inline ByteVector Words(std::uint32_t w1, std::uint32_t w2, std::uint32_t w3, std::uint32_t w4,
                        std::uint32_t w5, std::uint32_t w6) {
    ByteVector out(24, 0);
    const std::uint32_t w[] = {w1, w2, w3, w4, w5, w6};
    for (std::size_t i = 0; i < 6; ++i)
        status::PutU32(out, 4 * i, w[i]);
    return out;
}

// `Port`: four bytes the system does not read, then the port name.
inline ByteVector Port(std::u16string_view name) {
    ByteVector out(516, 0);
    status::PutWide(out, 4, name, 256);
    return out;
}

// A queue value with one job record per owner; `claimed` overrides the count.
inline ByteVector Queue(std::initializer_list<std::u16string_view> owners,
                        std::int64_t claimed = -1) {
    ByteVector out(4 + owners.size() * status::kJobRecordSize, 0);
    status::PutU32(out, 0,
                   claimed >= 0 ? static_cast<std::uint32_t>(claimed)
                                : static_cast<std::uint32_t>(owners.size()));
    std::size_t i = 0;
    for (std::u16string_view owner : owners)
        status::PutWide(out, 4 + i++ * status::kJobRecordSize + status::kJobOwnerOffset, owner,
                        status::kJobOwnerChars);
    return out;
}

// `ErrHWError` from its chain and link numbers.
inline ByteVector HwError(std::uint32_t chain, std::uint32_t link) {
    return U32((chain << 16) | link);
}

// `ErrNoPaper2`.
inline ByteVector NoPaper(std::uint16_t tray, std::uint16_t size, std::uint8_t type,
                          std::uint8_t feed_flags) {
    ByteVector out(8, 0);
    status::PutU16(out, 0, tray);
    status::PutU16(out, 2, size);
    out[4] = type;
    out[6] = feed_flags;
    return out;
}

}  // namespace ov::sw::testing
