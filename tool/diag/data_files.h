#pragma once
// The data files the Vigilor service installs for the Diagnosis pages (the
// charts to print and the sounds of the machine check), and the chart print
// request. Their folders are values of the served model's key:
//
//   HKLM SOFTWARE\Orvo\Vigilor\Printers\<driver>   "CHARTPATH", "WAVPATH"
//
// Each value is a folder ending in a path separator; a file name is appended
// to it directly, and the file must exist.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"
#include "tool/link/exchange_types.h"

namespace ov::diag {

inline constexpr std::u16string_view kChartPathValue = u"CHARTPATH";
inline constexpr std::u16string_view kWavPathValue = u"WAVPATH";

// The longest path of a data file, in UTF-8 bytes (the system's path limit
// without the terminator). A longer folder value finds no file.
inline constexpr std::size_t kMaxDataPathBytes = 4095;

// The chart print request: a print file through the spooler, its size chosen
// from the first tray holding Letter or A4 paper.
inline constexpr std::uint32_t kChartFlags = link::kFlagSpoolFile | link::kFlagChoosePaperSize;
static_assert(kChartFlags == 0x4040000);

// Why a data file was not found.
enum class DataFileError {
    kNoKey,    // the model key cannot be opened
    kNoValue,  // the value is missing, empty or not a text
    kTooLong,  // the folder and the file name exceed kMaxDataPathBytes
    kNoFile,   // no regular file at that path
};

struct DataFileResult {
    std::optional<std::u16string> path;
    DataFileError error = DataFileError::kNoFile;
};

// The path of data file `file_name` of folder value `value_name` under the
// model key `model_key`: the whole value (of any length) followed by the
// file name.
DataFileResult FindDataFile(reg::Registry& registry, std::u16string_view model_key,
                            std::u16string_view value_name, std::u16string_view file_name);

// One chart: its button, caption, the file name pattern with "%s" for the
// paper ("A4" or "LT") and its job title.
struct ChartEntry {
    int button;
    std::uint32_t caption;
    std::u16string_view pattern;
    std::u16string_view a4_file;
    std::u16string_view letter_file;
    std::uint32_t title;
};

// The print request of a chart: both files of the chart must exist, else
// nothing (the page shows "Cannot find file." and sends nothing). The command
// is the folder of the Letter file followed by the pattern, the follow-up the
// job title.
std::optional<link::ExchangeRequest> ChartPrintRequest(reg::Registry& registry,
                                                       std::u16string_view model_key,
                                                       const ChartEntry& chart,
                                                       std::u16string_view job_title);

}  // namespace ov::diag
