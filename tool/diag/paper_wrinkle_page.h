#pragma once
// PaperWrinkleCheckPage: prints a test page from Tray 1 with the chosen paper
// size, type (or its rear-side variant) and colour mode, jam recovery off.

#include "tool/diag/diagnosis_page.h"
#include "tool/diag/paper_wrinkle.h"

namespace ov::diag {

class PaperWrinkleCheckPage : public DiagnosisPage {
  public:
    explicit PaperWrinkleCheckPage(link::LinkServices services);

  protected:
    pages::ControlTable Controls() const override { return PaperWrinkleControls(); }
    void InitControls() override;
    void OnEdited(int control_id, int code) override;

  private:
    void ApplyRearSideRule();
    void Start();
};

}  // namespace ov::diag
