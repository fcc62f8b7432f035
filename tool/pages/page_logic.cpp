/*
 * Turns page state into decisions without touching a window: which control ids to enable, which
 * messages to post after a reply, what ExchangeRequest a query, apply or one-way command becomes,
 * and where the page is scrolled. The request builders join the slot-0 lines of a QueryTable into
 * command text, and ApplyRequest also carries the re-query text as its follow-up. PageScroll keeps
 * the content height, client height and position, and every position change goes through
 * SetPosition, so the position stays within 0..MaxPosition.
 */
#include "tool/pages/page_logic.h"

#include <algorithm>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/page_strings.h"
#include "tool/pages/reply_check.h"

namespace ov::pages {

namespace ids = res::vantrel;

// Enabling skips the apply buttons, so they stay as the edits left them; disabling returns every
// control id of the table, apply buttons included, in table order.
std::vector<int> ControlsToEnable(ControlTable table, bool enable) {
    std::vector<int> ids;
    for (const auto& c : table)
        if (!enable || !IsApplyButton(c.control_id)) ids.push_back(c.control_id);
    return ids;
}

bool IsApplyButton(int control_id) {
    return std::find(std::begin(kApplyButtons), std::end(kApplyButtons), control_id) !=
           std::end(kApplyButtons);
}

std::vector<PostedMessage> NotificationsAfterReply(std::u16string_view tag_before,
                                                   std::u16string_view tag_now,
                                                   std::u16string_view printer_options,
                                                   bool& tcpip_hidden) {
    std::vector<PostedMessage> out;
    if (!text::EqualsIgnoreCase(tag_before, tag_now))
        out.push_back({vantrel::VLM_UPDATE_STATUS_TEXT, 0});
    // Any occurrence of "IPV6" counts, matched case-sensitively; the flag makes a hide or show
    // post only when the state changes, not on every reply.
    const bool ipv6 = printer_options.find(u"IPV6") != std::u16string_view::npos;
    if (ipv6 && !tcpip_hidden) {
        tcpip_hidden = true;
        out.push_back({vantrel::VLM_HIDE_PAGE_ENTRY, ids::str::kTcpIpSettings});
    } else if (!ipv6 && tcpip_hidden) {
        tcpip_hidden = false;
        out.push_back({vantrel::VLM_SHOW_PAGE_ENTRY, ids::str::kTcpIpSettings});
    }
    return out;
}

link::ExchangeRequest QueryRequest(QueryTable table) {
    link::ExchangeRequest r;
    r.mode = link::ExchangeMode::kQuery;
    r.command = QueryCommandText(table);
    return r;
}

link::ExchangeRequest ApplyRequest(link::ReadinessClass readiness_class, int restart_now,
                                   std::uint32_t flags, QueryTable requery,
                                   std::u16string command) {
    link::ExchangeRequest r;
    r.mode = link::ExchangeMode::kApply;
    r.readiness_class = readiness_class;
    r.restart_now = restart_now;
    r.flags = flags;
    r.command = std::move(command);
    // The follow-up is the re-query text, built the same way as a query's command.
    r.follow_up = QueryCommandText(requery);
    return r;
}

link::ExchangeRequest OneWayRequest(std::u16string command) {
    link::ExchangeRequest r;
    r.mode = link::ExchangeMode::kOneWay;
    r.command = std::move(command);
    return r;
}

bool ApplyNeedsExchange(std::u16string_view command, bool restart_now) {
    return !command.empty() || restart_now;
}

void PageScroll::Init(int content_height, int client_height) {
    content_ = std::max(0, content_height);
    client_ = std::max(0, client_height);
    pos_ = 0;
}

// Example: content 500 and client 200 give 300; content shorter than the client gives 0, so
// nothing scrolls.
int PageScroll::MaxPosition() const {
    return std::max(0, content_ - client_);
}

int PageScroll::SetPosition(int p) {
    // Every position change passes here: with content 500, client 200 and position 295, a line
    // down asks for 305 and gets 300.
    pos_ = std::clamp(p, 0, MaxPosition());
    return pos_;
}

void PageScroll::Resize(int client_height) {
    client_ = std::max(0, client_height);
    // Re-clamping pulls the position back when the maximum shrank: with content 500, a client
    // growing from 200 to 400 takes position 300 to 100.
    SetPosition(pos_);
}

void PageScroll::SetContentHeight(int content_height) {
    content_ = std::max(0, content_height);
    SetPosition(pos_);
}

int PageScroll::Scroll(Request request, int thumb_position) {
    switch (request) {
        case Request::kLineUp:
            return SetPosition(pos_ - kLineStep);
        case Request::kLineDown:
            return SetPosition(pos_ + kLineStep);
        case Request::kPageUp:
            return SetPosition(pos_ - kPageStep);
        case Request::kPageDown:
            return SetPosition(pos_ + kPageStep);
        case Request::kTop:
            return SetPosition(0);
        case Request::kBottom:
            return SetPosition(MaxPosition());
        case Request::kThumb:
            return SetPosition(thumb_position);
    }
    return pos_;
}

int PageScroll::ShowRange(int top, int bottom) {
    if (top < pos_) return SetPosition(top);
    // Scrolls by the overshoot only: position 0, client 100 and a range ending at 130 give 30; a
    // range starting above the view is handled first and aligns its top.
    if (bottom > pos_ + client_) return SetPosition(pos_ + (bottom - (pos_ + client_)));
    return pos_;
}

std::optional<PageScroll::Request> PageScroll::RequestForKey(std::uint32_t virtual_key) {
    switch (virtual_key) {
        case 0x21:
            return Request::kPageUp;
        case 0x22:
            return Request::kPageDown;
        case 0x23:
            return Request::kBottom;
        case 0x24:
            return Request::kTop;
        default:
            return std::nullopt;
    }
}

std::optional<PageScroll::Request> PageScroll::RequestForWheel(int delta) {
    if (delta > 0) return Request::kLineUp;
    if (delta < 0) return Request::kLineDown;
    return std::nullopt;
}

}  // namespace ov::pages
