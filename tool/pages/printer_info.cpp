/*
 * Reads the printer's identity from two INFO replies and turns it into the twelve rows of the
 * Printer Information list. HandlePrinterInfoReply waits until IsReplyComplete accepts the reply.
 * It then copies the device fields into PrinterInfoValues, stores the printer facts (service tag,
 * auto power off, options, new-firmware flag) in the shared PrinterContext, and computes the posts
 * for the main window. PrinterInfoRows later formats the stored fields with units and "--"
 * placeholders, and ClearPrinterInfo resets the values after a failed read.
 */
#include "tool/pages/printer_info.h"

#include "resources/vantrel_ids.h"
#include "tool/pages/combo.h"

namespace ov::pages {

namespace ids = res::vantrel;

namespace {

constexpr std::u16string_view kDeviceQuery = u"@PJL INFO IWADEVICE\r\n";
constexpr std::u16string_view kOptionsQuery = u"@PJL INFO IWAOPTIONS\r\n";

constexpr QueryRecord kQuery[] = {
    {{kDeviceQuery, u"SERVICETAG=", u"EXPCODE=", u"SERIALNUM=", u"PRINTERTYPE=", u"ASSETNUM=",
      u"TOTALMEMORY=", u"PROCESSER=", u"FWVER=", u"NICVER=", u"MCUVER=", u"COLORSPEED=",
      u"MONOSPEED="}},
    {{kOptionsQuery, kOptionsQuery}},
};

// These are the raw printer-type values that MapToDisplay turns into display text; the count 2
// passed there matches these two entries.
constexpr ValueEntry kPrinterTypes[] = {{ids::str::kColorLaser, u"COLOR"},
                                        {ids::str::kMonochromeLaser, u"MONO"}};

// The page value of each field, in field order.
constexpr std::u16string_view kFieldKeys[kPrinterInfoFieldCount] = {
    u"EXPCODE=", u"SERIALNUM=", u"PRINTERTYPE=", u"ASSETNUM=",   u"TOTALMEMORY=", u"PROCESSER=",
    u"FWVER=",   u"NICVER=",    u"MCUVER=",      u"COLORSPEED=", u"MONOSPEED="};

std::u16string TrimLineEnds(std::u16string s) {
    while (!s.empty() && (s.back() == u'\r' || s.back() == u'\n'))
        s.pop_back();
    return s;
}

// Case folding here is ASCII only: only a-z are raised, so any other letters must match exactly.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

}  // namespace

QueryTable PrinterInfoQuery() {
    return kQuery;
}

vantrel::ReplyAnswer HandlePrinterInfoReply(const ReplyList* list, PrinterInfoValues& values,
                                            vantrel::PrinterContext& context,
                                            const StringSource& strings,
                                            std::vector<PostedMessage>& posts) {
    if (!list) return vantrel::ReplyAnswer::kNothingToDo;
    // The tag is taken before the completeness check and before any store, so it is the previous
    // read's tag that NotificationsAfterReply compares against.
    const std::u16string tag_before = context.service_tag;
    // An incomplete reply returns before anything is written, so the values and the context keep
    // their earlier contents until the whole reply is in.
    if (!IsReplyComplete(*list, kQuery)) return vantrel::ReplyAnswer::kIncomplete;

    // Every entry is scanned with a case-insensitive key match; if a key appears twice, the later
    // entry's fields overwrite the earlier ones.
    for (const auto& entry : *list) {
        if (EqualsIgnoreCase(entry.key, kDeviceQuery)) {
            const std::u16string& body = entry.value;
            context.auto_power_off = ExtractField(body, u"AUTOPOWEROFF=");
            context.service_tag = ExtractField(body, u"SERVICETAG=");
            for (std::size_t f = 0; f < kPrinterInfoFieldCount; ++f)
                values.fields[f] = ExtractField(body, kFieldKeys[f]);
            // The raw printer type is replaced by its display text, so fields[kPrinterType] no
            // longer holds the printer's own value.
            values.fields[kPrinterType] =
                MapToDisplay(values.fields[kPrinterType], kPrinterTypes, 2, strings);
        } else if (EqualsIgnoreCase(entry.key, kOptionsQuery)) {
            context.printer_options = entry.value;
        }
    }
    const auto& fw = values.fields[kFirmware];
    // An empty firmware field gives false without comparing; otherwise the 12-digit date must not
    // be older than kAutoOffSwitchFirmware.
    context.new_firmware.store(!fw.empty() && IsNewFirmware(fw));
    values.data_acquired = true;

    // The hidden flag is copied out, updated by NotificationsAfterReply and stored back, so it
    // changes only when a hide or show is posted.
    bool hidden = context.tcpip_page_hidden.load();
    posts =
        NotificationsAfterReply(tag_before, context.service_tag, context.printer_options, hidden);
    context.tcpip_page_hidden.store(hidden);
    return vantrel::ReplyAnswer::kAccepted;
}

void ClearPrinterInfo(PrinterInfoValues& values) {
    values.data_acquired = false;
    for (auto& f : values.fields)
        f.clear();
}

std::vector<PrinterInfoRow> PrinterInfoRows(const PrinterInfoValues& values,
                                            const vantrel::PrinterContext& context,
                                            const StringSource& strings) {
    // Example: memory "256" with unit kMBytes becomes "256", a space and the unit text; an empty
    // value gives "" after a successful read and the kNoValue text before one.
    auto cell = [&](std::u16string v, std::uint32_t unit) {
        if (v.empty())
            return values.data_acquired ? std::u16string() : strings.Text(ids::str::kNoValue);
        if (unit) v += u" " + strings.Text(unit);
        return v;
    };
    const auto& f = values.fields;
    return {
        // After a failed read every cell reads "--", the kept service tag too.
        {ids::str::kServiceTagNumber,
         cell(values.data_acquired ? TrimLineEnds(context.service_tag) : u"", 0)},
        {ids::str::kExpressServiceCode, cell(f[kExpressCode], 0)},
        {ids::str::kPrinterSerialNumber, cell(f[kSerialNumber], 0)},
        {ids::str::kPrinterType, cell(f[kPrinterType], 0)},
        {ids::str::kAssetTagNumber, cell(f[kAssetTag], 0)},
        {ids::str::kMemoryCapacity, cell(f[kMemory], ids::str::kMBytes)},
        {ids::str::kProcessorSpeed, cell(f[kProcessorSpeed], ids::str::kMHertz)},
        {ids::str::kFirmwareVersion, cell(f[kFirmware], 0)},
        {ids::str::kNetworkFirmwareVersion, cell(f[kNetworkFirmware], 0)},
        {ids::str::kMcuFirmwareVersion, cell(f[kMcuFirmware], 0)},
        {ids::str::kColorPrintingSpeed, cell(f[kColorSpeed], ids::str::kPagesPerMinute)},
        {ids::str::kMonochromePrintingSpeed, cell(f[kMonoSpeed], ids::str::kPagesPerMinute)},
    };
}

}  // namespace ov::pages
