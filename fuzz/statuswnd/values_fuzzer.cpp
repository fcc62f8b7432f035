// Feeds arbitrary bytes to everything that decodes the printer status values:
// directly, in buffers of any length, and through the record as the status
// manager would hand them over, announced sizes that lie included.
//
// Input: one byte choosing the language and the colour flags, then for each
// value of kFed a 16-bit little-endian length and that many bytes (cut where
// the input ends), and for the queried values a 16-bit size the manager
// announces.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/status_record.h"
#include "platform/res/language.h"
#include "statuswnd/status_decoder.h"
#include "statuswnd/status_state.h"
#include "statuswnd/status_values.h"

namespace {

using ov::status::ValueId;
using Bytes = std::vector<std::uint8_t>;

constexpr std::array kFed = {
    ValueId::Port,
    ValueId::PrinterExtStatus,
    ValueId::SpoolerQueue,
    ValueId::PrintingJobInfo,
    ValueId::PrinterQueue,
    ValueId::PrinterBinConfig,
    ValueId::PrinterOptConfig,
    ValueId::CurrentStatus,
    ValueId::DualLM,
    ValueId::ErrNoPaper2,
    ValueId::ServiceTag,
    ValueId::ErrHWError,
    ValueId::ErrHWErrorDetail,
    ValueId::PrinterName,
};

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
    Bytes Take(std::size_t n) {
        n = std::min(n, size_ - pos_);
        Bytes out(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Serves the fed values; a value larger than the buffer it is asked into is
// refused as the real manager refuses it.
class Manager final : public ov::sw::StatusManager {
  public:
    std::map<std::u16string, Bytes> values;
    std::map<std::u16string, std::uint32_t> announced;

    int GetPrinterStatus(const char16_t* key, void* buffer, std::uint32_t size,
                         std::uint32_t* needed) override {
        const auto v = values.find(key);
        if (v == values.end()) return OVSRM_NO_VALUE_YET;
        if (buffer == nullptr) {
            const auto a = announced.find(key);
            *needed =
                a != announced.end() ? a->second : static_cast<std::uint32_t>(v->second.size());
            return OVSRM_BUFFER_TOO_SMALL;
        }
        *needed = static_cast<std::uint32_t>(v->second.size());
        if (v->second.size() > size) return OVSRM_BUFFER_TOO_SMALL;
        if (!v->second.empty()) std::memcpy(buffer, v->second.data(), v->second.size());
        return OVSRM_OK;
    }
    int SetNotificationMsgEx(std::uint32_t, const char16_t*, OVSRM_HWND, const std::uint32_t*,
                             std::uint32_t* registration) override {
        *registration = 1;
        return OVSRM_OK;
    }
    int KillNotificationMsg(std::uint32_t) override { return OVSRM_OK; }
    int SetReqPrinterStatusMsg(const char16_t*, const char16_t*, std::uint32_t, OVSRM_HWND,
                               std::uint32_t, std::uint32_t* request_id) override {
        *request_id = 1;
        return OVSRM_OK;
    }
    int ResSetPrinterStatus(std::uint32_t, std::uint32_t*, std::uint32_t*) override {
        return OVSRM_OK;
    }
};

class Mutex final : public ov::sw::NamedMutexApi {
  public:
    bool Open(std::u16string_view) override { return true; }
    bool TryTake() override { return true; }
    void Release() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t flags = in.Byte();
    const std::uint16_t lang = ov::res::kLanguages[(flags & 0xF) % ov::res::kLanguages.size()].id;
    const bool colour_out = (flags & 0x10) != 0;
    const bool consumable_low = (flags & 0x20) != 0;

    Manager manager;
    std::map<ValueId, Bytes> raw;
    for (ValueId id : kFed) {
        Bytes bytes = in.Take(in.U16());
        const auto& entry = ov::status::Entry(id);
        if (entry.size == 0) manager.announced[std::u16string(entry.name)] = in.U16();
        manager.values[std::u16string(entry.name)] = bytes;
        raw[id] = std::move(bytes);
    }

    // The decoders on the bytes as they came, of any length.
    const std::uint32_t own = ov::sw::CountQueueJobs(raw[ValueId::PrinterQueue], u"alice").own +
                              ov::sw::CountQueueJobs(raw[ValueId::SpoolerQueue], u"alice").own;
    const int index = ov::sw::ChooseStatusIndex(raw[ValueId::CurrentStatus], own);
    ov::sw::ConnectionStateOf(raw[ValueId::Port], raw[ValueId::PrinterExtStatus],
                              raw[ValueId::DualLM], raw[ValueId::CurrentStatus]);
    ov::sw::PrintingJobName(raw[ValueId::PrintingJobInfo]);
    ov::sw::ServiceTagText(raw[ValueId::ServiceTag]);
    ov::sw::PrinterNameText(raw[ValueId::PrinterName]);
    ov::status::BinConfig(raw[ValueId::PrinterBinConfig]);
    ov::status::OptConfig(raw[ValueId::PrinterOptConfig]);
    ov::sw::StatusTextInputs texts;
    texts.status_index = index;
    texts.hw_error = ov::status::ReadU32(raw[ValueId::ErrHWError], 0);
    texts.hw_error_detail = ov::status::ReadU32(raw[ValueId::ErrHWErrorDetail], 0);
    texts.no_paper = raw[ValueId::ErrNoPaper2];
    texts.colour_out = colour_out;
    texts.consumable_low = consumable_low;
    ov::sw::ComposeStatusTexts(texts, lang);
    ov::sw::Severity(index, ov::sw::ErrorCodeText(texts.hw_error));

    // The same through the record, which reads fixed-size values into
    // buffers of their catalogue sizes and the others as announced.
    Mutex mutex;
    ov::sw::StatusState state(manager, mutex, u"alice");
    state.FirstReads();
    state.UpdateJobCounters(ov::sw::QueueKind::kSpooler);
    state.UpdateJobCounters(ov::sw::QueueKind::kPrinter);
    state.UpdateJobCounters(ov::sw::QueueKind::kNone);
    state.EvaluateConnectionState();
    state.ComposeTexts(lang, colour_out, consumable_low);
    state.severity();
    ov::sw::PrintingJobName(state.record().Value(ValueId::PrintingJobInfo));
    ov::sw::ServiceTagText(state.record().Value(ValueId::ServiceTag));
    ov::status::BinConfig(state.record().Value(ValueId::PrinterBinConfig));
    state.record().RequestRefresh(1);
    state.record().RefreshCompleted();
    return 0;
}
