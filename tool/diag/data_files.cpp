// Finding the Diagnosis pages' data files and building the chart print
// request.

#include "tool/diag/data_files.h"

#include <filesystem>
#include <system_error>

#include "platform/text/text.h"
#include "tool/shell/vigilor_registry.h"

namespace ov::diag {

namespace {

// Folder values are read whole: the value's size is asked first, so a long
// folder is not cut short (and then wrongly reported missing).
std::optional<std::u16string> ReadFolderValue(reg::Registry& registry, reg::HKEY key,
                                              std::u16string_view name, DataFileError* error) {
    reg::DWORD type = 0;
    reg::DWORD bytes = 0;
    if (registry.RegQueryValueExW(key, name, &type, nullptr, &bytes) != reg::ERROR_SUCCESS ||
        type != reg::REG_SZ) {
        *error = DataFileError::kNoValue;
        return std::nullopt;
    }
    // A value longer than any path cannot name a file; the text is not read.
    if (bytes / sizeof(char16_t) > kMaxDataPathBytes + 1) {
        *error = DataFileError::kTooLong;
        return std::nullopt;
    }
    std::u16string folder;
    if (reg::QueryString(registry, key, name, bytes + sizeof(char16_t), &folder) !=
            reg::ERROR_SUCCESS ||
        folder.empty()) {
        *error = DataFileError::kNoValue;
        return std::nullopt;
    }
    return folder;
}

}  // namespace

DataFileResult FindDataFile(reg::Registry& registry, std::u16string_view model_key,
                            std::u16string_view value_name, std::u16string_view file_name) {
    DataFileResult result;
    reg::UniqueKey key;
    if (reg::OpenKey(registry, reg::HKEY_LOCAL_MACHINE, shell::ModelKeyPath(model_key),
                     reg::KEY_READ, &key) != reg::ERROR_SUCCESS) {
        result.error = DataFileError::kNoKey;
        return result;
    }
    auto folder = ReadFolderValue(registry, key.get(), value_name, &result.error);
    if (!folder) return result;
    const std::u16string path = *folder + std::u16string(file_name);
    const std::string native = text::ToUtf8(path);
    if (native.size() > kMaxDataPathBytes) {
        result.error = DataFileError::kTooLong;
        return result;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(native), ec) || ec) {
        result.error = DataFileError::kNoFile;
        return result;
    }
    result.path = path;
    return result;
}

std::optional<link::ExchangeRequest> ChartPrintRequest(reg::Registry& registry,
                                                       std::u16string_view model_key,
                                                       const ChartEntry& chart,
                                                       std::u16string_view job_title) {
    if (!FindDataFile(registry, model_key, kChartPathValue, chart.a4_file).path)
        return std::nullopt;
    const auto letter = FindDataFile(registry, model_key, kChartPathValue, chart.letter_file).path;
    if (!letter) return std::nullopt;
    // The folder of the Letter file as found, then the pattern.
    const std::size_t slash = letter->find_last_of(u"/\\");
    const std::u16string folder =
        slash == std::u16string::npos ? std::u16string() : letter->substr(0, slash + 1);
    link::ExchangeRequest request;
    request.mode = link::ExchangeMode::kSendFile;
    request.readiness_class = link::ReadinessClass::kAnyState;
    request.restart_now = 0;
    request.flags = kChartFlags;
    request.command = folder + std::u16string(chart.pattern);
    request.follow_up = std::u16string(job_title);
    return request;
}

}  // namespace ov::diag
