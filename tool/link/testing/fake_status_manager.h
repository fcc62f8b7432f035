#pragma once
// An in-memory status manager with the entry semantics the Vantrel relies on,
// for tests: values by name with the -36 size protocol, the PJL relay
// (start, request, "GetResponse", "VLValue", "VLValue2", end), scripted busy
// answers and scripted printer replies. Every call is recorded.
//
// Its entries are plain C functions handed out by Lookup(), as a loaded
// library's would be; they reach the one live FakeStatusManager of the process
// (create one at a time). Handles opened through it stay valid until it is
// destroyed; a handle it does not know gives -3.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/ovsrm_api.h"
#include "tool/base/status_manager.h"

namespace ov::link::testing {

class FakeStatusManager {
  public:
    struct Call {
        std::string entry;   // entry name, e.g. "SetPrinterStatusDirectW"
        std::u16string key;  // key or printer name (A forms widened)
        std::uint32_t size = 0;
        std::vector<std::uint8_t> data;  // bytes written, for the Set entries
        bool null_buffer = false;        // for the Get entries
        int result = 0;
    };

    // Answers a request text (the framed request without its terminator) with
    // reply chunks in the ANSI code page; each "GetResponse" makes the next
    // chunk the value of "VLValue".
    using Responder = std::function<std::vector<std::string>(const std::u16string& request)>;

    FakeStatusManager();
    ~FakeStatusManager();
    FakeStatusManager(const FakeStatusManager&) = delete;
    FakeStatusManager& operator=(const FakeStatusManager&) = delete;

    // A lookup over the fake's entries, less those named by OmitEntry.
    vantrel::SymbolLookup Lookup() const;
    void OmitEntry(const std::string& name);

    // Result of OpenManagerExW/A (default 0).
    void SetOpenResult(int result);

    // Named values of one printer (raw bytes, as the service stores them).
    void SetValue(const std::u16string& printer, const std::u16string& key,
                  std::vector<std::uint8_t> bytes);
    std::optional<std::vector<std::uint8_t>> Value(const std::u16string& printer,
                                                   const std::u16string& key) const;

    // Results that the next relay writes (SetPrinterStatusDirectW/A) return
    // instead of being carried out, one per write, in order.
    void ScriptWriteResults(std::vector<int> results);
    // Results that the next reads of "VLValue" return instead of the value.
    void ScriptReadResults(std::vector<int> results);

    void SetResponder(Responder responder);
    // Runs before each relay write is carried out, on the writing thread and
    // outside the fake's lock, with the written key: a slow service.
    using WriteHook = std::function<void(const std::u16string& key)>;
    void SetWriteHook(WriteHook hook);
    // Chunks that the following "GetResponse"s deliver whatever was asked.
    void QueueReply(std::string chunk);
    // While held, a "GetResponse" that finds no chunk waits until one is
    // queued, the exchange ends or the hold is lifted, instead of answering
    // that nothing is there: a test can act while a long exchange is known
    // to be in the middle, whatever the clock. Lifted on destruction.
    void HoldReplies(bool hold);

    std::vector<Call> Calls() const;
    std::size_t CountCalls(const std::string& entry) const;
    void ClearCalls();
    // Framed requests received through "VantrelUstatusRead", terminator dropped.
    std::vector<std::u16string> Requests() const;
    // Texts received through "VLValue2" (W), terminator dropped.
    std::vector<std::u16string> OneWayTexts() const;
    // Byte blocks received through "VLValue2" (A).
    std::vector<std::vector<std::uint8_t>> OneWayBytes() const;
    bool ExchangeOpen() const;
    // Start keys of the exchanges opened, in order.
    std::vector<std::u16string> ExchangesOpened() const;
    std::size_t OpenHandles() const;

    // Entry implementations; public for the C entry points only.
    struct Session;
    int Open(const std::u16string& printer, const char* entry, OVSRM_HANDLE* handle);
    int Close(OVSRM_HANDLE handle);
    int Get(OVSRM_HANDLE handle, const char* entry, const std::u16string& key, void* buffer,
            std::uint32_t size, std::uint32_t* needed);
    int Set(OVSRM_HANDLE handle, const char* entry, const std::u16string& key, const void* data,
            std::uint32_t size);
    int Record(OVSRM_HANDLE handle, const char* entry, const std::u16string& key,
               std::uint32_t* out_id);

  private:
    Session* Find(OVSRM_HANDLE handle) const;
    int Relay(Session& s, const std::u16string& key, const std::vector<std::uint8_t>& data,
              bool wide);
    void Log(Call call);

    mutable std::mutex mu_;
    std::condition_variable replies_;
    bool hold_ = false;
    std::set<std::string> omitted_;
    int open_result_ = 0;
    std::map<std::u16string, std::map<std::u16string, std::vector<std::uint8_t>>> values_;
    std::deque<int> write_script_;
    std::deque<int> read_script_;
    Responder responder_;
    WriteHook write_hook_;
    std::deque<std::string> pending_;
    std::optional<std::string> reply_;  // current "VLValue"
    std::vector<Call> calls_;
    std::vector<std::u16string> requests_;
    std::vector<std::u16string> one_way_texts_;
    std::vector<std::vector<std::uint8_t>> one_way_bytes_;
    std::vector<std::u16string> exchanges_;
    bool exchange_open_ = false;
    std::vector<std::unique_ptr<Session>> sessions_;
    std::uint32_t next_id_ = 1;
};

}  // namespace ov::link::testing
