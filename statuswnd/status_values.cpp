/*
 * Turns three status record buffers into text, bounding each read by a fixed maximum or, for the
 * job name, by the buffer size.
 */
#include "statuswnd/status_values.h"

namespace ov::sw {

std::u16string PrinterNameText(status::Bytes printer_name) {
    return status::ReadWide(printer_name, 0, kMaxPrinterNameChars);
}

std::u16string PrintingJobName(status::Bytes printing_job_info) {
    // Dividing by 2 turns the byte count into char16_t units, dropping any odd trailing byte.
    return status::ReadWide(printing_job_info, 0, printing_job_info.size() / 2);
}

std::u16string ServiceTagText(status::Bytes service_tag) {
    return status::ReadWide(service_tag, 0, kMaxServiceTagChars);
}

}  // namespace ov::sw
