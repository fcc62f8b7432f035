// DiagnosisPage: the device-information read shared by the Diagnosis pages.

#include "tool/diag/diagnosis_page.h"

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/reply_check.h"
#include "tool/pages/value_page.h"
#include "tool/shell/vigilor_registry.h"

namespace ov::diag {

namespace {

// A single query record: the INFO IWADEVICE command and "SERVICETAG=" as the reply line to take.
// IsWellFormed checks it at compile time.
constexpr pages::QueryRecord kDeviceInfo[] = {
    {{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
};
static_assert(pages::IsWellFormed(kDeviceInfo));

}  // namespace

pages::QueryTable DeviceInfoQuery() {
    return kDeviceInfo;
}

bool TakeServiceTag(const pages::ReplyList& list, vantrel::PrinterContext& context) {
    bool taken = false;
    for (const pages::ReplyEntry& entry : list) {
        // Only the device entry: the options are not part of this read.
        if (!text::EqualsIgnoreAsciiCase(entry.key, kDeviceInfo[0].Query())) continue;
        pages::TakePrinterFacts(entry, context);
        taken = true;
    }
    return taken;
}

DiagnosisPage::DiagnosisPage(int dialog_id, link::LinkServices services, reg::Registry* registry)
    : SettingsPage(dialog_id, services), services_(std::move(services)), registry_(registry) {}

vantrel::ReplyAnswer DiagnosisPage::StoreReply(const pages::ReplyList& list,
                                               pages::Verification& verify) {
    (void)verify;
    // `verify` is unused because the device read has nothing to verify. The reply is accepted even
    // when no service tag was found, so a missing tag does not fail the read.
    TakeServiceTag(list, context());
    return vantrel::ReplyAnswer::kAccepted;
}

std::u16string_view DiagnosisPage::ModelKey() const {
    // Without a chosen printer the Vantrel serves the default model.
    if (services_.driver_name.empty()) return shell::kDefaultModelKey;
    return services_.driver_name;
}

reg::Registry& DiagnosisPage::registry() const {
    // A null registry, the constructor's default, falls back to the process's registry on each
    // call.
    return registry_ ? *registry_ : reg::DefaultRegistry();
}

void DiagnosisPage::ShowFileMissing() {
    // The text is the main window's "Cannot find file." (also used for help).
    ShowMessage(res::vantrel::str::kHelpMissing, res::vantrel::str::kVantrelCaption,
                ui::MB_OK | ui::MB_ICONWARNING);
}

std::optional<std::u16string> DiagnosisPage::LocateDataFile(std::u16string_view value_name,
                                                            std::u16string_view file_name) {
    auto found = FindDataFile(registry(), ModelKey(), value_name, file_name);
    // found.error is not used: every kind of failure shows the same warning.
    if (!found.path) ShowFileMissing();
    return found.path;
}

link::ExchangeResult DiagnosisPage::PrintChart(const ChartEntry& chart) {
    const std::u16string title = language().LoadString(chart.title);
    const auto request = ChartPrintRequest(registry(), ModelKey(), chart, title);
    // Null when either chart file is missing. The warning is shown here and no exchange starts,
    // which is why the result is kNotRun rather than an engine result.
    if (!request) {
        ShowFileMissing();
        return link::ExchangeResult::kNotRun;
    }
    return Exchange(*request);
}

}  // namespace ov::diag
