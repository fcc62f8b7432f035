#pragma once
// Texts held in the values of the printer status record. Each is read only
// within the bytes the status manager returned: a text without a terminator
// ends with its buffer or at its longest allowed length.

#include <cstddef>
#include <string>

#include "common/status_record.h"

namespace ov::sw {

inline constexpr std::size_t kMaxPrinterNameChars = 259;
inline constexpr std::size_t kMaxServiceTagChars = 31;

// `PrinterName`: the queue's name.
std::u16string PrinterNameText(status::Bytes printer_name);
// `PrintingJobInfo`: the name of the job being printed.
std::u16string PrintingJobName(status::Bytes printing_job_info);
// `ServiceTag`: the printer's service tag.
std::u16string ServiceTagText(status::Bytes service_tag);

}  // namespace ov::sw
