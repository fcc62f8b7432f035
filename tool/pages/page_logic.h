#pragma once
// The parts of a settings page's behaviour that do not depend on a window:
// which controls to enable, which notifications to post after a reply, when
// Apply asks for an exchange, what a query sends, and the page's scrolling.
// The window glue applies these decisions to real controls.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_types.h"
#include "tool/pages/tables.h"

namespace ov::pages {

// The controls that EnableControls acts on: enabling leaves the apply
// buttons 50-53 alone (they follow the edits), disabling takes every control.
std::vector<int> ControlsToEnable(ControlTable table, bool enable);

// The apply buttons, in the order SetApplyButtons visits them.
inline constexpr int kApplyButtons[] = {
    res::vantrel::ctl::kApplyButton, res::vantrel::ctl::kSecondApplyButton,
    res::vantrel::ctl::kRestartButton, res::vantrel::ctl::kSecondRestartButton};
bool IsApplyButton(int control_id);

// A message a page posts to the main window after a reply.
struct PostedMessage {
    std::uint32_t message;
    std::uint32_t wparam;
    bool operator==(const PostedMessage&) const = default;
};

// After a reply: VLM_UPDATE_STATUS_TEXT when the service tag changed
// (ignoring case); VLM_HIDE_PAGE_ENTRY (str::kTcpIpSettings) when the options
// now contain "IPV6" and the TCP/IP entry was shown, VLM_SHOW_PAGE_ENTRY
// (str::kTcpIpSettings) when they do not and it was hidden. `tcpip_hidden` follows the entry.
std::vector<PostedMessage> NotificationsAfterReply(std::u16string_view tag_before,
                                                   std::u16string_view tag_now,
                                                   std::u16string_view printer_options,
                                                   bool& tcpip_hidden);

// StartQuery: a query with the slot-0 lines of the table.
link::ExchangeRequest QueryRequest(QueryTable table);
// StartApply: an apply with the commands and the re-query table's lines.
link::ExchangeRequest ApplyRequest(link::ReadinessClass readiness_class, int restart_now,
                                   std::uint32_t flags, QueryTable requery, std::u16string command);
// One-way command (reports, charts).
link::ExchangeRequest OneWayRequest(std::u16string command);

// Apply asks for an exchange only when there is something to send or a
// restart was asked for; otherwise it just disables the apply buttons.
bool ApplyNeedsExchange(std::u16string_view command, bool restart_now);

// The page's vertical scrolling: range 0..content height, a page of the
// client height, line step 10 and page step 15 pixels, never past an end.
class PageScroll {
  public:
    static constexpr int kLineStep = 10;
    static constexpr int kPageStep = 15;

    enum class Request { kLineUp, kLineDown, kPageUp, kPageDown, kTop, kBottom, kThumb };

    // At initialisation: range from the page's full height, position 0.
    void Init(int content_height, int client_height);
    // The client area changed size; when it grew, the content scrolls back so
    // that no empty space shows below it.
    void Resize(int client_height);
    // The page's full height changed (a page that adds or removes rows); the
    // content scrolls back when it got shorter than what shows below it.
    void SetContentHeight(int content_height);
    int ContentHeight() const { return content_; }
    // Applies a request; returns the new position.
    int Scroll(Request request, int thumb_position = 0);
    // Scrolls just enough to show [top, bottom) (content coordinates).
    int ShowRange(int top, int bottom);

    int Position() const { return pos_; }
    int MaxPosition() const;

    // VLM_SCROLL_KEY: Page Up, Page Down, End, Home map to a request; other
    // keys to none.
    static std::optional<Request> RequestForKey(std::uint32_t virtual_key);
    // Mouse wheel: one line up for a positive delta, down for a negative one.
    static std::optional<Request> RequestForWheel(int delta);

  private:
    int SetPosition(int p);

    int content_ = 0;
    int client_ = 0;
    int pos_ = 0;
};

}  // namespace ov::pages
