#pragma once
// The simpler pages of the Diagnosis tab:
//   - Chart Print (dlg::kChartPrintPage): six buttons, each printing one
//     diagnostic chart in the size of the paper in the trays;
//   - Environment Sensor Info (dlg::kEnvironmentSensorInfoPage): the
//     temperature and humidity inside the printer;
//   - Clean Developer (dlg::kCleanDeveloperPage) and Refresh Mode
//     (dlg::kRefreshModePage): one maintenance command per button, one way.

#include <cstdint>
#include <span>
#include <string_view>

#include "tool/diag/diagnosis_page.h"

namespace ov::diag {

// The charts of the Chart Print page.
std::span<const ChartEntry> ChartTable();

class ChartPrintPage : public DiagnosisPage {
  public:
    explicit ChartPrintPage(link::LinkServices services = {}, reg::Registry* registry = nullptr);

  protected:
    pages::ControlTable Controls() const override;
    void OnEdited(int control_id, int code) override;
};

// The request of the Get Environment Sensor Info button.
link::ExchangeRequest EnvironmentRequest();

class EnvironmentSensorPage : public DiagnosisPage {
  public:
    explicit EnvironmentSensorPage(link::LinkServices services = {});

  protected:
    pages::ControlTable Controls() const override;
    void OnEdited(int control_id, int code) override;
    bool ReplyComplete(const pages::ReplyList& list, pages::QueryTable table) const override;
    vantrel::ReplyAnswer StoreReply(const pages::ReplyList& list,
                                    pages::Verification& verify) override;
};

// One maintenance button: its command, readiness class and flags.
struct MaintenanceButton {
    int button;
    std::u16string_view command;
    link::ReadinessClass readiness_class;
    std::uint32_t flags;
};

// The one-way request of a maintenance button.
link::ExchangeRequest MaintenanceRequest(const MaintenanceButton& button);
std::span<const MaintenanceButton> CleanDeveloperButtons();
std::span<const MaintenanceButton> RefreshButtons();

class MaintenancePage : public DiagnosisPage {
  public:
    MaintenancePage(int dialog_id, pages::ControlTable controls,
                    std::span<const MaintenanceButton> buttons, link::LinkServices services);

  protected:
    pages::ControlTable Controls() const override { return controls_; }
    void OnEdited(int control_id, int code) override;

  private:
    pages::ControlTable controls_;
    std::span<const MaintenanceButton> buttons_;
};

class CleanDeveloperPage : public MaintenancePage {
  public:
    explicit CleanDeveloperPage(link::LinkServices services = {});
};

class RefreshModePage : public MaintenancePage {
  public:
    explicit RefreshModePage(link::LinkServices services = {});
};

}  // namespace ov::diag
