#pragma once
// MachineCheckPage: runs one of the printer's motor and clutch checks and
// shows the printer's running reports as they come, and plays how the part
// should sound. While a check runs the page marks the test as running, which
// keeps the main window on this page and open.

#include "tool/diag/diagnosis_page.h"
#include "tool/diag/machine_check.h"

namespace ov::diag {

class MachineCheckPage : public DiagnosisPage {
  public:
    explicit MachineCheckPage(link::LinkServices services);
    ~MachineCheckPage() override;

  protected:
    pages::ControlTable Controls() const override { return MachineCheckControls(); }
    void InitControls() override;
    bool ReplyComplete(const pages::ReplyList& list, pages::QueryTable table) const override;
    vantrel::ReplyAnswer StoreReply(const pages::ReplyList& list,
                                    pages::Verification& verify) override;
    void OnEdited(int control_id, int code) override;
    void OnExchangeDone(link::Outcome outcome) override;
    void OnWindowDestroyed() override;

  private:
    const MachineCheck* SelectedCheck() const;
    void PlaySound();
    void StartCheck();
    void SetResult(std::u16string_view text);
    std::u16string Result() const;
    void Warn(std::uint32_t text_id);

    bool running_ = false;
};

}  // namespace ov::diag
