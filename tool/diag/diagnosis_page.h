#pragma once
// DiagnosisPage: the base of the Diagnosis tab's pages. Each page reads the
// printer's device information when it is shown (the service tag), disables
// its controls when that read fails, and has the main window update its
// status text when the service tag changed. The pages add their own buttons
// and replies on top of it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"
#include "tool/diag/data_files.h"
#include "tool/link/exchange_types.h"
#include "tool/pages/settings_page.h"

namespace ov::diag {

// The device-information query of every diagnosis page: INFO IWADEVICE and
// its "SERVICETAG=" line.
pages::QueryTable DeviceInfoQuery();

// Takes the service tag from the INFO IWADEVICE entries of `list` (the text
// after "SERVICETAG=" up to the line end). True when one was there.
bool TakeServiceTag(const pages::ReplyList& list, vantrel::PrinterContext& context);

class DiagnosisPage : public pages::SettingsPage {
  public:
    // `registry` holds the data file folders; the process's registry by
    // default.
    DiagnosisPage(int dialog_id, link::LinkServices services, reg::Registry* registry = nullptr);

  protected:
    pages::QueryTable Query() const override { return DeviceInfoQuery(); }
    // Keeps the service tag; pages with replies of their own extend it.
    vantrel::ReplyAnswer StoreReply(const pages::ReplyList& list,
                                    pages::Verification& verify) override;

    const link::LinkServices& services() const { return services_; }
    // The served printer's driver (model) key, under which the Vigilor
    // service keeps the folders of its data files.
    std::u16string_view ModelKey() const;

    // The path of a data file (FindDataFile under ModelKey); when it is not
    // there, the warning "Cannot find file." titled "Vantrel" and nothing.
    std::optional<std::u16string> LocateDataFile(std::u16string_view value_name,
                                                 std::u16string_view file_name);
    // The warning "Cannot find file." titled "Vantrel".
    void ShowFileMissing();
    // Prints `chart` through the spooler under its job title: both its files
    // must be there, else the warning and nothing is sent (kNotRun).
    link::ExchangeResult PrintChart(const ChartEntry& chart);

  private:
    reg::Registry& registry() const;

    link::LinkServices services_;
    reg::Registry* registry_;
};

}  // namespace ov::diag
