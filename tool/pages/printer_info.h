#pragma once
// The Printer Information page's logic: its two INFO queries, the reply
// handling that stores the printer's identity and the facts other pages rely
// on (service tag, AutoPowerOff, PrinterOptions, NewFirmware), and the twelve
// rows of text the page shows.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tool/base/printer_context.h"
#include "tool/pages/page_logic.h"
#include "tool/pages/page_strings.h"
#include "tool/pages/reply_check.h"
#include "tool/pages/tables.h"

namespace ov::pages {

// The two queries: INFO IWADEVICE with its twelve markers, INFO IWAOPTIONS.
QueryTable PrinterInfoQuery();

// Index of each page value.
enum PrinterInfoField : std::size_t {
    kExpressCode,
    kSerialNumber,
    kPrinterType,  // already the display text
    kAssetTag,
    kMemory,
    kProcessorSpeed,
    kFirmware,
    kNetworkFirmware,
    kMcuFirmware,
    kColorSpeed,
    kMonoSpeed,
    kPrinterInfoFieldCount
};

struct PrinterInfoValues {
    std::array<std::u16string, kPrinterInfoFieldCount> fields;
    bool data_acquired = false;
};

// One row of the list: the label's text id and the value cell's text.
struct PrinterInfoRow {
    std::uint32_t label_id;
    std::u16string value;
    bool operator==(const PrinterInfoRow&) const = default;
};

// Handles VLM_PJL_REPLY: 1 for a null list, -1 while incomplete, else 0
// after storing the values and the printer facts in `context`. `posts`
// receives what the page posts to the main window.
vantrel::ReplyAnswer HandlePrinterInfoReply(const ReplyList* list, PrinterInfoValues& values,
                                            vantrel::PrinterContext& context,
                                            const StringSource& strings,
                                            std::vector<PostedMessage>& posts);

// A failed or cancelled read: every value is emptied and DataAcquired
// cleared; the printer facts in the context stay.
void ClearPrinterInfo(PrinterInfoValues& values);

// The rows as shown: units after non-empty values; an empty value shows as
// "" once data was acquired, otherwise as "--".
std::vector<PrinterInfoRow> PrinterInfoRows(const PrinterInfoValues& values,
                                            const vantrel::PrinterContext& context,
                                            const StringSource& strings);

}  // namespace ov::pages
