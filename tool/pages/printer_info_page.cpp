#include "tool/pages/printer_info_page.h"

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"

namespace ov::pages {

namespace ids = res::vantrel;

namespace {

constexpr ControlEntry kControls[] = {{ids::ctl::kPrinterInfoList, kNoCaption, false}};

// The labels in list order; every value cell starts as "--".
constexpr shell::LabelRow kRows[] = {
    {ids::str::kServiceTagNumber, ids::str::kNoValue},
    {ids::str::kExpressServiceCode, ids::str::kNoValue},
    {ids::str::kPrinterSerialNumber, ids::str::kNoValue},
    {ids::str::kPrinterType, ids::str::kNoValue},
    {ids::str::kAssetTagNumber, ids::str::kNoValue},
    {ids::str::kMemoryCapacity, ids::str::kNoValue},
    {ids::str::kProcessorSpeed, ids::str::kNoValue},
    {ids::str::kFirmwareVersion, ids::str::kNoValue},
    {ids::str::kNetworkFirmwareVersion, ids::str::kNoValue},
    {ids::str::kMcuFirmwareVersion, ids::str::kNoValue},
    {ids::str::kColorPrintingSpeed, ids::str::kNoValue},
    {ids::str::kMonochromePrintingSpeed, ids::str::kNoValue},
};

// Column 0 is half the list's width plus this, column 1 half minus it.
constexpr int kLabelColumnShift = 20;
// Space kept below the list.
constexpr int kBottomMargin = 8;

}  // namespace

PrinterInfoPage::PrinterInfoPage(link::LinkServices services)
    : SettingsPage(ids::dlg::kPrinterInfoPage, services) {}

PrinterInfoPage::~PrinterInfoPage() = default;

ControlTable PrinterInfoPage::Controls() const {
    return kControls;
}

void PrinterInfoPage::InitControls() {
    list_ = std::make_unique<shell::LinkListControl>(language());
    if (!list_->Attach(Item(ids::ctl::kPrinterInfoList))) {
        list_.reset();
        return;
    }
    list_->FillTwoColumns(kRows, -1, -1, -kLabelColumnShift);
}

void PrinterInfoPage::ShowValues() {
    if (!list_) return;
    // The rows already hold "--" or an empty text for missing values. The
    // list is drawn again once all of them are in, never half filled.
    ui::listview::SetRedraw(list_->hwnd(), false);
    for (const auto& row : PrinterInfoRows(values_, context(), strings()))
        list_->SetValue(row.label_id, row.value, true);
    ui::listview::SetRedraw(list_->hwnd(), true);
}

vantrel::ReplyAnswer PrinterInfoPage::StoreReply(const ReplyList& list, Verification&) {
    posts_.clear();
    return HandlePrinterInfoReply(&list, values_, context(), strings(), posts_);
}

std::vector<PostedMessage> PrinterInfoPage::Notifications(std::u16string_view, const ReplyList&) {
    return std::move(posts_);
}

int PrinterInfoPage::ContentHeight() const {
    const ui::HWND list = Item(ids::ctl::kPrinterInfoList);
    ui::RECT rc{};
    if (!list || !ui::GetWindowRect(list, &rc)) return SettingsPage::ContentHeight();
    ui::MapWindowRect(0, hwnd(), &rc);
    return rc.bottom + kBottomMargin;
}

}  // namespace ov::pages
