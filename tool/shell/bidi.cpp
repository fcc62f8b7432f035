#include "tool/shell/bidi.h"

#include "platform/text/text.h"

namespace ov::shell {

void BidiSuspension::Suspend(std::u16string_view printer, std::u16string_view port) {
    auto queues = spooler_.EnumPrintersW(spool::kPrinterEnumLocal);
    if (!queues) return;
    for (const spool::PrinterInfo2& q : *queues) {
        if (!text::EqualsIgnoreCase(q.port_name, port) ||
            text::EqualsIgnoreCase(q.printer_name, printer))
            continue;
        auto opened = spooler_.OpenPrinterW(q.printer_name, spool::kPrinterAllAccess);
        if (!opened) continue;
        spool::ScopedPrinter handle(spooler_, *opened);
        // The queue as it is now, not as the list saw it a moment ago.
        auto info = spooler_.GetPrinterW(handle.get());
        if (!info || !(info->attributes & spool::kPrinterAttributeEnableBidi)) continue;
        info->attributes &= ~spool::kPrinterAttributeEnableBidi;
        if (spooler_.SetPrinterW(handle.get(), *info)) suspended_.push_back(q.printer_name);
    }
}

void BidiSuspension::Restore() {
    for (const std::u16string& name : suspended_) {
        auto opened = spooler_.OpenPrinterW(name, spool::kPrinterAllAccess);
        if (!opened) continue;
        spool::ScopedPrinter handle(spooler_, *opened);
        auto info = spooler_.GetPrinterW(handle.get());
        if (!info) continue;
        info->attributes |= spool::kPrinterAttributeEnableBidi;
        spooler_.SetPrinterW(handle.get(), *info);
    }
    suspended_.clear();
}

}  // namespace ov::shell
