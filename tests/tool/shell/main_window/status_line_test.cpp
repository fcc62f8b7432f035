/*
 * Tests how ComputeStatusText picks the status-line text from the status manager's values. It
 * reads PrinterExtStatus, FWStatus and CurrentStatus through a StatusValueReader.
 * StatusCodeForWords maps the six CurrentStatus words to a status code, and StatusTextForCode maps
 * that code to a text id. The firmware status and a copy of the words are stored in the
 * PrinterContext. ErrSupplies is read only for toner conditions, and the queue state from
 * QueueWorksOffline turns an otherwise ready record into Offline, or into Unknown when it cannot
 * be read.
 */
#include "tool/shell/status_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "resources/vantrel_ids.h"
#include "tool/base/printer_context.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

// Status values as the status manager would deliver them.
class FakeReader : public StatusValueReader {
  public:
    std::map<std::u16string, std::vector<std::uint8_t>> values;
    bool is_connected = true;
    std::optional<bool> offline = false;
    int err_supplies_reads = 0;

    // Returns the number of bytes copied, capped at the caller's buffer. It returns nullopt both
    // when disconnected and for an absent name, so a missing value and a lost connection look the
    // same to the caller.
    std::optional<std::uint32_t> Read(std::u16string_view name,
                                      std::span<std::uint8_t> buffer) override {
        if (!is_connected) return std::nullopt;
        // Counted before the lookup, so attempts on an absent value are counted too.
        if (name == u"ErrSupplies") ++err_supplies_reads;
        auto it = values.find(std::u16string(name));
        if (it == values.end()) return std::nullopt;
        auto n = std::min(buffer.size(), it->second.size());
        std::memcpy(buffer.data(), it->second.data(), n);
        return static_cast<std::uint32_t>(n);
    }
    bool connected() const override { return is_connected; }
    std::optional<bool> QueueWorksOffline() override { return offline; }

    // Stores the six words as 24 raw bytes in host order, the layout that ComputeStatusText reads
    // back as CurrentStatus.
    void SetWords(std::array<std::uint32_t, 6> w) {
        std::vector<std::uint8_t> bytes(24);
        std::memcpy(bytes.data(), w.data(), 24);
        values[u"CurrentStatus"] = bytes;
    }
};

FakeReader CompleteRecord(std::array<std::uint32_t, 6> words) {
    FakeReader r;
    // 0x07 is the PrinterExtStatus value that counts as complete; the next test shows that 0x03,
    // or fewer than four bytes, gives Unknown.
    r.values[u"PrinterExtStatus"] = {0x07, 0, 0, 0};
    // These bytes become firmware status 0x1234, as checked later.
    r.values[u"FWStatus"] = {0x34, 0x12, 0, 0};
    r.SetWords(words);
    return r;
}

TEST(StatusLine, RecordStatesGiveTheirTexts) {
    struct Case {
        const char* what;
        // Case names count words from 1 while the array counts from 0, so "word 6" is words[5] and
        // "word 4" is words[3].
        std::array<std::uint32_t, 6> words;
        std::vector<std::uint8_t> supplies;  // empty: not delivered
        std::optional<bool> offline;
        int text;
    } cases[] = {
        {"power off wins over row 1", {0, 0x100, 0, 0, 0, 0}, {}, false, ids::str::kStatusPowerOff},
        {"unknown record state", {0, 0x10000, 0, 0, 0, 0}, {}, false, ids::str::kStatusUnknown},
        {"no toner, no supply code",
         {0, 0, 0x4000, 0, 0, 0},
         {0, 0, 0, 0},
         false,
         ids::str::kStatusError},
        {"no toner, supplies missing", {0, 0, 0x4000, 0, 0, 0}, {}, false, ids::str::kStatusError},
        {"no toner by supply code",
         {0, 0, 0x4000, 0, 0, 0},
         {0, 2, 0, 0},
         false,
         ids::str::kStatusOutOfToner},
        {"toner low with code 17",
         {0, 0, 0x2, 0, 0, 0},
         {17, 0, 0, 0},
         false,
         ids::str::kStatusTonerLow},
        {"pause over warming up", {0, 0, 0x10, 0, 0, 0x2}, {}, false, ids::str::kStatusPause},
        {"pause does not hide a jam",
         {0, 0, 0x10000, 0, 0, 0x2},
         {},
         false,
         ids::str::kStatusPaperJam},
        {"pause from word 6 alone", {0, 0, 0, 0, 0, 0x2}, {}, false, ids::str::kStatusPause},
        {"pause from word 4", {0, 0, 0, 0x1, 0, 0}, {}, false, ids::str::kStatusPause},
        {"row 33 is an error", {0, 0, 0x08000000, 0, 0, 0}, {}, false, ids::str::kStatusError},
        {"first matching row decides",
         {0, 0, 0x8000 | 0x10000, 0, 0, 0},
         {},
         false,
         ids::str::kStatusCoverOpen},
        {"cover open", {0, 0, 0x8000, 0, 0, 0}, {}, false, ids::str::kStatusCoverOpen},
        {"initializing", {0, 0, 0x20, 0, 0, 0}, {}, false, ids::str::kStatusInitializing},
        {"ready", {0, 0, 0, 0, 0, 0}, {}, false, ids::str::kStatusReady},
        {"offline in the spooler", {0, 0, 0, 0, 0, 0}, {}, true, ids::str::kStatusOffline},
        {"queue cannot be read", {0, 0, 0, 0, 0, 0}, {}, std::nullopt, ids::str::kStatusUnknown},
    };
    for (const auto& c : cases) {
        auto r = CompleteRecord(c.words);
        // An empty supplies vector leaves ErrSupplies absent, so Read returns nullopt. The
        // toner-empty case then gives Error, the same as a supply code of 0, and only a second
        // byte of 2 gives Out Of Toner.
        if (!c.supplies.empty()) r.values[u"ErrSupplies"] = c.supplies;
        r.offline = c.offline;
        vantrel::PrinterContext ctx;
        // A fresh context per case keeps one case's stored copies from reaching the next.
        EXPECT_EQ(ComputeStatusText(r, ctx), c.text) << c.what;
    }
}

TEST(StatusLine, IncompleteRecordOrNoConnectionIsUnknown) {
    auto r = CompleteRecord({0, 0, 0x8000, 0, 0, 0});
    vantrel::PrinterContext ctx;
    r.values[u"PrinterExtStatus"] = {0x07, 0};  // short read
    EXPECT_EQ(ComputeStatusText(r, ctx), ids::str::kStatusUnknown);
    // Bit 0x04 is cleared here; all of 0x07 must be set for the record to count.
    r.values[u"PrinterExtStatus"] = {0x03, 0, 0, 0};  // one bit missing
    EXPECT_EQ(ComputeStatusText(r, ctx), ids::str::kStatusUnknown);
    r.values.erase(u"PrinterExtStatus");
    EXPECT_EQ(ComputeStatusText(r, ctx), ids::str::kStatusUnknown);
    auto off = CompleteRecord({});
    off.is_connected = false;
    // With no connection every Read fails, so even an all-zero record gives Unknown rather than
    // Ready.
    EXPECT_EQ(ComputeStatusText(off, ctx), ids::str::kStatusUnknown);
}

TEST(StatusLine, StoresStatusCopyAndFirmwareStatus) {
    auto r = CompleteRecord({1, 2, 0x8000, 4, 5, 6});
    vantrel::PrinterContext ctx;
    EXPECT_EQ(ComputeStatusText(r, ctx), ids::str::kStatusCoverOpen);
    EXPECT_EQ(ctx.firmware_status.load(), 0x1234u);
    std::array<std::uint32_t, 6> copy{};
    for (std::size_t i = 0; i < 6; ++i)
        copy[i] = ctx.status_copy[i].load();
    // The fifth word is stored as 0 although 5 was delivered; the other words are copied as given.
    EXPECT_EQ(copy, (std::array<std::uint32_t, 6>{1, 2, 0x8000, 4, 0, 6}));
    // "ErrSupplies" is read only for toner conditions.
    EXPECT_EQ(r.err_supplies_reads, 0);
}

TEST(StatusLine, ShortCurrentStatusLeavesMissingWordsZero) {
    auto r = CompleteRecord({});
    // Eight bytes fill only the first two words. Bytes 0x00 and 0x01 at offsets 4 and 5 make
    // words[1] equal 0x100, the same power-off bit as the first case, and the other words stay 0.
    r.values[u"CurrentStatus"] = {0, 0, 0, 0, 0x00, 0x01, 0, 0};  // words 1 and 2 only
    vantrel::PrinterContext ctx;
    EXPECT_EQ(ComputeStatusText(r, ctx), ids::str::kStatusPowerOff);
}

TEST(StatusLine, EveryCodeOfTheBitTableHasAText) {
    for (int word = 0; word < 6; ++word)
        for (int bit = 0; bit < 32; ++bit) {
            std::array<std::uint32_t, 6> w{};
            // Sets exactly one of the 192 bits at a time.
            w[static_cast<std::size_t>(word)] = 1u << bit;
            if (auto code = StatusCodeForWords(w)) {
                int text = StatusTextForCode(*code);
                // Relies on the status text ids forming one range from Ready to Error, so every
                // mapped code must land inside it.
                EXPECT_GE(text, ids::str::kStatusReady) << word << " " << bit;
                EXPECT_LE(text, ids::str::kStatusError) << word << " " << bit;
            }
        }
    // A code with no text maps to 0.
    EXPECT_EQ(StatusTextForCode(0x4000000), 0);
}

}  // namespace
}  // namespace ov::shell
