#pragma once
// PageHost: the panel under the main window's tabs (dlg::kPageHost). It shows
// the pages of the selected tab in its page list, creates the selected
// page's window and destroys the previous one, guards leaving a page with
// unsaved changes (or while a test runs), and shows the status line and the
// service tag.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "tool/base/printer_context.h"
#include "tool/shell/page_registry.h"
#include "tool/shell/ui_language.h"

namespace ov::shell {

// The printer picture sits this far below the page list.
inline constexpr int kPictureGap = 24;
// The room a row's text needs beside its width (the row's inner margins).
inline constexpr int kRowTextMargin = 12;
// The least space between the page list and the page's icon.
inline constexpr int kListIconGap = 6;

// A page object as the host sees it. The object lives as long as the main
// window; its window exists only while it is the current page.
class HostedPage {
  public:
    virtual ~HostedPage() = default;
    // Creates the page's window as a child of `parent` (destroying an earlier
    // one first); 0 on failure.
    virtual ui::HWND CreatePageWindow(ui::HWND parent, vantrel::PrinterContext& context,
                                      const UiLanguage& language) = 0;
    // The page reads the printer's data when shown.
    virtual bool reads_device_data() const = 0;
};

// Makes the page object of a dialog id; null leaves the page out.
using PageFactory = std::function<std::unique_ptr<HostedPage>(int dialog_id)>;

// A page that is not built yet: an empty page saying so.
class EmptyPage : public HostedPage {
  public:
    ui::HWND CreatePageWindow(ui::HWND parent, vantrel::PrinterContext& context,
                              const UiLanguage& language) override;
    bool reads_device_data() const override { return false; }
};

// The default factory: an EmptyPage for every page.
std::unique_ptr<HostedPage> MakeEmptyPage(int dialog_id);

class PageHost {
  public:
    PageHost(vantrel::PrinterContext& context, UiLanguage language,
             PageFactory factory = MakeEmptyPage);
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    // Page requested at start (dialog id); used by the next ShowTab.
    void SetInitialPage(int dialog_id) { initial_page_ = dialog_id; }
    // Creates the panel as a child of `parent`, showing the pages of `tab`.
    // 0 on failure.
    ui::HWND Create(ui::HWND parent, int tab);
    ui::HWND hwnd() const { return hwnd_; }

    // Fills the page list with the pages of `tab` and selects the row of the
    // initial page (or the first row).
    bool ShowTab(int tab);
    // Asks whether the current page may be left (the answer of LeaveGate).
    LeaveVerdict AskLeave();

    int tab() const { return tab_; }
    int current_page_id() const { return current_id_; }
    ui::HWND current_page_window() const { return current_window_; }
    const std::vector<PageRow>& rows() const { return rows_; }
    HostedPage* page(int dialog_id) const;

  private:
    ui::INT_PTR Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
    ui::INT_PTR OnListNotify(const ui::NMHDR& hdr);
    void SwitchTo(int dialog_id);
    void DestroyCurrentPage();
    void UpdateStatusText();
    void SelectRow(int index);
    // Places the service tag and the printer picture under the page list.
    void LayoutPicture();
    // Keeps the status line at the bottom and the page filling the area.
    void Layout(int width, int height);
    void PlaceCurrentPage();
    void FocusPage();

    vantrel::PrinterContext& context_;
    UiLanguage language_;
    std::map<int, std::unique_ptr<HostedPage>> registry_;
    ui::HWND hwnd_ = 0;
    ui::HWND list_ = 0;
    int template_list_width_ = 0;  // the list's width before any row widened it
    int tab_ = 0;
    std::vector<PageRow> rows_;
    int initial_page_ = 0;
    int current_id_ = 0;
    ui::HWND current_window_ = 0;
    LeaveGate gate_;
    bool filling_ = false;
    bool title_font_set_ = false;
    ui::ImagePtr picture_;
};

// The page title as shown: every "&" doubled so it is not an accelerator.
std::u16string PageTitleText(std::u16string_view text);

// Width and height of a PNG picture from its header; nothing when the bytes
// are not a PNG.
std::optional<ui::SIZE> PngSize(const std::vector<std::uint8_t>& bytes);

// The page title's font: the dialog font in bold, its height in pixels the
// dialog font's point size plus 11.
ui::FontSpec PageTitleFont(const ui::FontSpec& dialog_font);

}  // namespace ov::shell
