/*
 * Sends one block of bytes to a printer as a single spooler document. Send opens the printer,
 * starts a document under an 8-bit name, writes every byte in one WritePrinter call and ends the
 * document. The destructor closes whatever printer Send opened. SpoolBytes wraps one SpoolJob, so
 * the printer is closed by the time it returns.
 */
#include "tool/link/spool_job.h"

#include <limits>

#include "platform/text/text.h"

namespace ov::link {

// Closes only a handle that Send stored; a job never sent, or one whose open failed, holds 0 and
// closes nothing.
SpoolJob::~SpoolJob() {
    if (handle_) spooler_.ClosePrinter(handle_);
}

bool SpoolJob::Send(std::u16string_view printer, std::u16string_view doc_name,
                    std::span<const std::uint8_t> bytes) {
    // After a Send that opened a printer, handle_ is set and any further Send on the same object
    // fails.
    if (handle_ || printer.size() > kMaxPrinterChars) return false;
    // WritePrinter takes a 32-bit count, so a larger block is refused before any printer is
    // opened.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    const std::u16string name(printer);
    Spooler::Handle h = 0;
    if (!spooler_.OpenPrinterW(name.c_str(), &h)) h = 0;
    handle_ = h;

    std::string doc = text::ToAnsi(doc_name);
    if (doc.size() > kMaxDocNameBytes) doc.resize(kMaxDocNameBytes);
    Spooler::DocInfo1A info;
    info.doc_name = doc.c_str();
    if (spooler_.StartDocPrinterA(handle_, info) == 0) return false;

    const auto count = static_cast<std::uint32_t>(bytes.size());
    std::uint32_t written = 0;
    const bool ok = spooler_.WritePrinter(handle_, bytes.data(), count, &written);
    // EndDocPrinter runs even when the write failed, so the document started above is always
    // ended.
    const bool ended = spooler_.EndDocPrinter(handle_);
    // A short write, or a job the spooler could not complete, is a failed
    // job, not a printed one.
    return ok && written == count && ended;
}

bool SpoolBytes(Spooler& spooler, std::u16string_view printer, std::u16string_view doc_name,
                std::span<const std::uint8_t> bytes) {
    SpoolJob job(spooler);
    return job.Send(printer, doc_name, bytes);
}

}  // namespace ov::link
