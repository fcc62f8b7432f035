/*
 * Forwards the print job's spooler calls to the platform spooler, turning its results into the
 * flags, counts and zero handles that the Spooler interface reports.
 */
#include "tool/link/platform_spooler.h"

namespace ov::link {

bool PlatformSpooler::OpenPrinterW(const char16_t* name, Handle* handle) {
    *handle = 0;
    if (!name) return false;
    auto r = spooler_.OpenPrinterW(name);
    if (!r) return false;
    *handle = static_cast<Handle>(r.value().value);
    return true;
}

std::uint32_t PlatformSpooler::StartDocPrinterA(Handle handle, const DocInfo1A& info) {
    // A document directed to an output file is refused with 0; null names are sent as empty
    // strings.
    if (!handle || info.output_file) return 0;
    spool::DocInfo1 doc;
    doc.document_name = info.doc_name ? info.doc_name : "";
    doc.datatype = info.datatype ? info.datatype : "";
    auto r = spooler_.StartDocPrinterA(Platform(handle), doc);
    return r ? r.value() : 0;
}

bool PlatformSpooler::WritePrinter(Handle handle, const void* data, std::uint32_t count,
                                   std::uint32_t* written) {
    *written = 0;
    if (!handle) return false;
    auto r = spooler_.WritePrinter(Platform(handle), data, count);
    if (!r) return false;
    *written = r.value();
    return true;
}

bool PlatformSpooler::EndDocPrinter(Handle handle) {
    // A zero handle fails without reaching the platform spooler.
    return handle && spooler_.EndDocPrinter(Platform(handle)).ok();
}

bool PlatformSpooler::ClosePrinter(Handle handle) {
    return handle && spooler_.ClosePrinter(Platform(handle)).ok();
}

}  // namespace ov::link
